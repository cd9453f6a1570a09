// The seven result tables: their schema, listing, insertion with the reversal of
// the samples, blobs, count, deletion, and their failures.
#include "database/RecordingReporter.h"
#include "database/TestDb.h"

#include "database/CKytDatabase_SQLite.h"
#include "results/CKytAstrandDataCtrl.h"
#include "results/CKytCustomDataCtrl.h"
#include "results/CKytManualDataCtrl.h"
#include "results/CKytPWCDataCtrl.h"
#include "results/CKytRampDataCtrl.h"
#include "results/CKytWHODataCtrl.h"
#include "results/CKytYMCADataCtrl.h"

#include "core/DayNumber.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The seconds rise 1, 2, 3, so any reversal shows through Seconds().
std::vector<TestParams::TestData> ThreeSamples()
{
    return {{1, 100, 50, 0, 60}, {2, 101, 50, 0, 61}, {3, 102, 55, 0, 60}};
}

std::vector<int32_t> Seconds(const std::vector<TestParams::TestData> &samples)
{
    std::vector<int32_t> out;
    for (const auto &s : samples)
        out.push_back(s.Second);
    return out;
}

// How one kind is driven: ramp tests are written by other programs only.
template <typename Ctrl, typename Rec>
struct Kind
{
    // This is the table name that TableName() must return and that the SQL below queries.
    const char *table;
    const char *schema; // as SQLite keeps it: without the closing semicolon
    int newRowMisc;     // a test saved as the test screen saves it: MiscFlag 1, Misc 0
    // Most kinds insert through InsertTest. Ramp rows are written with raw SQL, as another program
    // would write them.
    std::function<bool(Ctrl &, Rec &)> insert;
    // This lists one person's tests. The custom and ramp controls also take the protocol list that
    // their tests point into.
    std::function<bool(Ctrl &, CKytPerson *, TestCache<Rec> &)> list;
};

class ResultTablesTest : public ::testing::Test
{
protected:
    // Each test gets a new database file in its own temporary folder. The three persons have IDs
    // 1, 2 and 3, and m_nobody never gets a row.
    void SetUp() override
    {
        m_path = m_dir.File("kyt.s3db").toStdString();
        ASSERT_TRUE(m_db.Open(m_path));
        m_a.SetID(1);
        m_b.SetID(2);
        m_nobody.SetID(3);
    }

    // Scalar and Exec each open their own connection on the same file. This lets a test read raw
    // column values, or change the tables, beside m_db.
    std::string Scalar(const std::string &sql)
    {
        RawConnection raw(m_path);
        return raw.Scalar(sql);
    }
    int Exec(const std::string &sql)
    {
        RawConnection raw(m_path);
        return raw.Exec(sql);
    }

    template <typename Ctrl, typename Rec>
    void Exercise(const Kind<Ctrl, Rec> &kind);

    RecordingReporter m_reporter;
    TempDir m_dir;
    std::string m_path;
    CKytDatabase_SQLite m_db{"Kyt Database v.3.0"};
    CKytPerson m_a{nullptr};
    CKytPerson m_b{nullptr};
    CKytPerson m_nobody{nullptr};
};

// This runs one kind end to end: name and schema, three inserts, listing, the empty person,
// deletion, and finally no messages to the reporter.
template <typename Ctrl, typename Rec>
void ResultTablesTest::Exercise(const Kind<Ctrl, Rec> &kind)
{
    SCOPED_TRACE(kind.table);
    const std::string table = kind.table;
    Ctrl ctrl(&m_db);
    EXPECT_EQ(ctrl.TableName(), table);
    // The schema is compared with SQLite's stored text exactly, so any change to column order,
    // type or spacing fails here.
    EXPECT_EQ(Scalar("SELECT sql FROM sqlite_master WHERE name = '" + table + "'"), kind.schema);
    EXPECT_EQ(ctrl.Count(), 0);

    // A Created of 0.0 is treated as not set and is stamped with the current time when inserted,
    // as checked below. Any other value is kept as it was.
    auto make = [&](CKytPerson *person, const char *name, double created) {
        Rec test(person);
        test.SetName(QString::fromUtf8(name));
        test.SetSupervisor(QStringLiteral("Dr. Ölz"));
        test.SetCreated(created);
        test.SetPersonWeight(75.5);
        test.SetMaxHeartRate(190);
        test.SetMiscFlag(1);
        test.SetData(ThreeSamples());
        return test;
    };
    Rec first = make(&m_a, "b", 0.0);
    Rec second = make(&m_a, "a", 44000.25);
    Rec other = make(&m_b, "", 44001.0);
    // This is taken before the inserts, so the stamp on `first` must be no earlier than this.
    const double before = DayNumber::Now();
    ASSERT_TRUE(kind.insert(ctrl, first));
    ASSERT_TRUE(kind.insert(ctrl, second));
    ASSERT_TRUE(kind.insert(ctrl, other));
    // IDs are handed out 1, 2, 3 in insertion order on an empty table.
    EXPECT_EQ(first.GetID(), 1);
    EXPECT_EQ(second.GetID(), 2);
    EXPECT_EQ(other.GetID(), 3);
    EXPECT_GE(first.GetCreated(), before);
    EXPECT_EQ(second.GetCreated(), 44000.25);
    EXPECT_EQ(ctrl.Count(), 3);
    // With MiscFlag 1, the Astrand, WHO and YMCA tables store 1 in Misc, while the other kinds
    // store 0.
    EXPECT_EQ(Scalar("SELECT Misc FROM " + table + " WHERE ID = 1"), std::to_string(kind.newRowMisc));
    EXPECT_EQ(Scalar("SELECT PersonID || '/' || typeof(AdditionalInfo) || '/' || AdditionalInfo FROM " + table
                     + " WHERE ID = 3"),
              "2/text/"); // an empty text is stored as one, not as NULL

    // The cache is keyed by person pointer, and each entry holds that person's tests.
    TestCache<Rec> cache;
    ASSERT_TRUE(kind.list(ctrl, &m_a, cache));
    ASSERT_EQ(cache.count(&m_a), 1u);
    EXPECT_EQ(cache.count(&m_b), 0u);
    const std::vector<Rec> &listed = cache[&m_a];
    ASSERT_EQ(listed.size(), 2u);
    // Listing orders by Name, so "a" (ID 2) comes before "b" (ID 1).
    EXPECT_EQ(listed[0].GetID(), 2); // by Name
    EXPECT_EQ(listed[1].GetID(), 1);
    EXPECT_EQ(listed[0].GetPerson(), &m_a);
    EXPECT_EQ(listed[0].GetName(), "a");
    EXPECT_EQ(listed[0].GetSupervisor(), QStringLiteral("Dr. Ölz"));
    EXPECT_EQ(listed[0].GetCreated(), 44000.25);
    EXPECT_EQ(listed[1].GetCreated(), first.GetCreated());
    EXPECT_EQ(listed[0].GetPersonWeight(), 75.5);
    EXPECT_EQ(listed[0].GetMaxHeartRate(), 190);
    // GetTests leaves the samples empty; LoadBlobs fetches them.
    EXPECT_TRUE(listed[0].GetData().empty()); // blobs only on request

    // A person without rows gets no entry; an entry is replaced only by rows.
    ASSERT_TRUE(kind.list(ctrl, &m_nobody, cache));
    EXPECT_EQ(cache.count(&m_nobody), 0u);

    // Deleting an ID with no row still returns true, and only the real deletion lowers the count.
    ASSERT_TRUE(ctrl.Delete(first));
    Rec missing(&m_a);
    missing.SetID(99);
    EXPECT_TRUE(ctrl.Delete(missing));
    EXPECT_EQ(ctrl.Count(), 2);
    // Listing again replaces m_a's entry with the single remaining row instead of appending to it.
    ASSERT_TRUE(kind.list(ctrl, &m_a, cache));
    ASSERT_EQ(cache[&m_a].size(), 1u);
    EXPECT_EQ(cache[&m_a][0].GetID(), 2);
    EXPECT_TRUE(m_reporter.Messages.isEmpty()) << m_reporter.Messages.join('\n').toStdString();
}

} // namespace

TEST_F(ResultTablesTest, AllSevenKindsCreateInsertListCountDelete)
{
    // Every kind except ramp inserts with reversal on.
    auto insertAs = [](auto &ctrl, auto &test) { return ctrl.InsertTest(test, true); };
    auto listPlain = [](auto &ctrl, CKytPerson *p, auto &cache) { return ctrl.GetTests(p, cache); };
    // Both lists stay empty, so no custom or ramp test finds a protocol here.
    std::vector<CKytCustomProtocol> protocols;
    std::vector<CKytRampProtocol> ramps;

    Exercise(Kind<CKytAstrandDataCtrl, CKytAstrand>{
        "Torvan551AstrandTests",
        "CREATE TABLE Torvan551AstrandTests ( ID integer primary key not null, PersonID integer, Created double, "
        "Name varchar(50), Supervisor varchar(50), AdditionalInfo text, PersonWeight double, MaxHeartRate integer, "
        "Workload integer, AcceptedHr integer, Misc integer, BorgOn boolean, WorkloadInfo blob, BorgScale blob, "
        "Data blob )",
        1, insertAs, listPlain});
    Exercise(Kind<CKytPWCDataCtrl, CKytPWC>{
        "Torvan551PWCTests",
        "CREATE TABLE Torvan551PWCTests ( ID integer primary key not null, PersonID integer, Created double, Name "
        "varchar(50), Supervisor varchar(50), AdditionalInfo text, PersonWeight double, MaxHeartRate integer, "
        "HRLimit integer, StartWatt integer, IncreaseWatt integer, TimePeriod integer, Misc integer, BorgOn "
        "boolean, BorgScale blob, Data blob )",
        0, insertAs, listPlain});
    Exercise(Kind<CKytCustomDataCtrl, CKytCustom>{
        "Torvan551CustomTests",
        "CREATE TABLE Torvan551CustomTests ( ID integer primary key not null, PersonID integer, Created double, "
        "Name varchar(50), Supervisor varchar(50), AdditionalInfo text, PersonWeight double, MaxHeartRate integer, "
        "ProtocolID integer, KCal integer, Misc integer, BorgOn boolean, BorgScale blob, Data blob )",
        0, insertAs, [&](CKytCustomDataCtrl &c, CKytPerson *p, TestCache<CKytCustom> &cache) {
            return c.GetTests(p, cache, protocols);
        }});
    Exercise(Kind<CKytManualDataCtrl, CKytManual>{
        "Torvan551ManualTests",
        "CREATE TABLE Torvan551ManualTests ( ID integer primary key not null, PersonID integer, Created double, "
        "Name varchar(50), Supervisor varchar(50), AdditionalInfo text, PersonWeight double, MaxHeartRate integer, "
        "Distance integer, KCal integer, Mode integer, Misc integer, BorgOn integer, WorkloadInfo blob, BorgScale "
        "blob, Data blob )",
        0, insertAs, listPlain});
    Exercise(Kind<CKytWHODataCtrl, CKytWHO>{
        "Torvan551WHOTests",
        "CREATE TABLE Torvan551WHOTests ( ID integer primary key not null, PersonID integer, Created double, Name "
        "varchar(50), Supervisor varchar(50), AdditionalInfo text, PersonWeight double, MaxHeartRate integer, "
        "Power1 integer, Power2 integer, Power3 integer, Rate1 integer, Rate2 integer, Rate3 integer, Misc "
        "integer, BorgOn boolean, BorgScale blob, Data blob )",
        1, insertAs, listPlain});
    Exercise(Kind<CKytYMCADataCtrl, CKytYMCA>{
        "Torvan551YMCATests",
        "CREATE TABLE Torvan551YMCATests ( ID integer primary key not null, PersonID integer, Created double, Name "
        "varchar(50), Supervisor varchar(50), AdditionalInfo text, PersonWeight double, MaxHeartRate integer, "
        "Passed3 boolean, Workload2 integer, Workload3 integer, Rate1 integer, Rate2 integer, Rate3 integer, Misc "
        "integer, BorgOn boolean, BorgScale blob, Data blob )",
        1, insertAs, listPlain});
    // Ramp rows come from another program, as it would write them.
    Exercise(Kind<CKytRampDataCtrl, CKytRamp>{
        "Torvan551RampTests",
        "CREATE TABLE Torvan551RampTests ( ID integer primary key not null, PersonID integer, Created double, Name "
        "varchar(50), Supervisor varchar(50), AdditionalInfo text, PersonWeight double, MaxHeartRate integer, "
        "Power1 integer, Power2 integer, Power3 integer, Rate1 integer, Rate2 integer, Rate3 integer, ProtocolID "
        "integer, Misc integer, IsManual boolean, BorgOn boolean, BorgScale blob, Data blob )",
        0,
        [&](CKytRampDataCtrl &, CKytRamp &t) {
            // This does what InsertTest does for the other kinds: it takes the next ID from m_db
            // and stamps Created when it is 0. AdditionalInfo is written as '' so the "2/text/"
            // check holds. Misc is fixed at 0 to match newRowMisc, and MiscFlag goes into
            // IsManual.
            t.SetID(m_db.NextId("Torvan551RampTests"));
            if (t.GetCreated() == 0.0)
                t.SetCreated(DayNumber::Now());
            sqlite3_stmt *st = nullptr;
            RawConnection raw(m_path);
            sqlite3_prepare_v2(raw.Handle(),
                               "INSERT INTO Torvan551RampTests (ID, PersonID, Created, Name, Supervisor, "
                               "AdditionalInfo, PersonWeight, MaxHeartRate, Misc, IsManual) VALUES "
                               "(?, ?, ?, ?, ?, '', ?, ?, 0, ?)",
                               -1, &st, nullptr);
            const QByteArray name = t.GetName().toUtf8();
            const QByteArray supervisor = t.GetSupervisor().toUtf8();
            sqlite3_bind_int(st, 1, t.GetID());
            sqlite3_bind_int(st, 2, t.GetPerson()->ID);
            sqlite3_bind_double(st, 3, t.GetCreated());
            // SQLITE_TRANSIENT makes SQLite copy the text when binding.
            sqlite3_bind_text(st, 4, name.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 5, supervisor.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(st, 6, t.GetPersonWeight());
            sqlite3_bind_int(st, 7, t.GetMaxHeartRate());
            sqlite3_bind_int(st, 8, t.GetMiscFlag());
            // The insert succeeded only if the step returns SQLITE_DONE. The statement is
            // finalized either way.
            const bool ok = sqlite3_step(st) == SQLITE_DONE;
            sqlite3_finalize(st);
            return ok;
        },
        [&](CKytRampDataCtrl &c, CKytPerson *p, TestCache<CKytRamp> &cache) { return c.GetTests(p, cache, ramps); }});
}

// Insert with reversal turns the caller's own sample vector around in place. Loading keeps the
// stored order, so a loaded copy equals the reversed record.
TEST_F(ResultTablesTest, SavingReversesSamplesAndLoadingKeepsTheStoredOrder)
{
    CKytAstrandDataCtrl ctrl(&m_db);
    CKytAstrand test(&m_a);
    test.SetData(ThreeSamples());
    test.SetWorkloadInfo({300, 450});
    ASSERT_TRUE(ctrl.InsertTest(test, true));
    EXPECT_EQ(Seconds(test.GetData()), std::vector<int32_t>({3, 2, 1})); // the caller's record too
    EXPECT_EQ(test.GetWorkloadInfo(), std::vector<int32_t>({300, 450}));

    // Three samples of 20 bytes each make 60 bytes, and the sample with second 3 is stored first.
    EXPECT_EQ(Scalar("SELECT length(Data) FROM Torvan551AstrandTests"), "60");
    EXPECT_EQ(Scalar("SELECT hex(Data) FROM Torvan551AstrandTests"),
              "03000000660000003700000000000000"
              "3C000000"
              "020000006500000032000000000000003D000000"
              "010000006400000032000000000000003C000000");
    EXPECT_EQ(Scalar("SELECT hex(WorkloadInfo) FROM Torvan551AstrandTests"), "2C010000C2010000");
    // An empty Borg scale is stored as NULL, not as an empty blob.
    EXPECT_EQ(Scalar("SELECT typeof(BorgScale) FROM Torvan551AstrandTests"), "null");

    TestCache<CKytAstrand> cache;
    ASSERT_TRUE(ctrl.GetTests(&m_a, cache));
    CKytAstrand copy = cache[&m_a].at(0);
    ASSERT_TRUE(ctrl.LoadBlobs(copy));
    EXPECT_EQ(Seconds(copy.GetData()), std::vector<int32_t>({3, 2, 1}));
    EXPECT_EQ(copy.GetData(), test.GetData());
    EXPECT_EQ(copy.GetWorkloadInfo(), std::vector<int32_t>({300, 450}));
    EXPECT_TRUE(copy.GetBorgScale().empty());
    // A second LoadBlobs appends the same three samples again, giving six.
    ASSERT_TRUE(ctrl.LoadBlobs(copy)); // appends
    EXPECT_EQ(copy.GetData().size(), 6u);

    // Without the reversal the order stays as given.
    CKytAstrand plain(&m_a);
    plain.SetData(ThreeSamples());
    // With reversal off, the record keeps its order, and the stored blob starts with second 1.
    ASSERT_TRUE(ctrl.InsertTest(plain, false));
    EXPECT_EQ(Seconds(plain.GetData()), std::vector<int32_t>({1, 2, 3}));
    EXPECT_EQ(Scalar("SELECT substr(hex(Data), 1, 8) FROM Torvan551AstrandTests WHERE ID = 2"), "01000000");

    // No samples at all: NULL, and nothing loaded.
    CKytAstrand empty(&m_a);
    // A test with no samples, workloads or Borg values stores NULL in all three blobs. Loading it
    // succeeds and leaves the samples empty.
    ASSERT_TRUE(ctrl.InsertTest(empty, true));
    EXPECT_EQ(Scalar("SELECT typeof(Data) || typeof(WorkloadInfo) || typeof(BorgScale) FROM Torvan551AstrandTests "
                     "WHERE ID = 3"),
              "nullnullnull");
    CKytAstrand emptyCopy(&m_a);
    emptyCopy.SetID(3);
    ASSERT_TRUE(ctrl.LoadBlobs(emptyCopy));
    EXPECT_TRUE(emptyCopy.GetData().empty());
}

TEST_F(ResultTablesTest, BlobsWrittenByOthersLoadWholeElements)
{
    // Blobs of lengths that are not whole elements, and Borg values beside any BorgOn value, must
    // load as whole elements only.
    CKytPWCDataCtrl pwc(&m_db);
    CKytAstrandDataCtrl astrand(&m_db);
    // 30 bytes: one sample; 19 bytes: none; a Borg blob beside BorgOn 0.
    ASSERT_EQ(Exec("INSERT INTO Torvan551PWCTests (ID, PersonID, BorgOn, BorgScale, Data) VALUES "
                   "(1, 1, 0, x'0100000002000000', zeroblob(30)), (2, 1, 1, x'0100000002000000', zeroblob(19)), "
                   "(3, 1, 2, x'05000000FF', x'')"),
              SQLITE_OK);
    ASSERT_EQ(Exec("INSERT INTO Torvan551AstrandTests (ID, PersonID, BorgOn, BorgScale, Data) VALUES "
                   "(1, 1, 0, x'0100000002000000', NULL)"),
              SQLITE_OK);

    TestCache<CKytPWC> cache;
    ASSERT_TRUE(pwc.GetTests(&m_a, cache));
    std::vector<CKytPWC> &tests = cache[&m_a];
    ASSERT_EQ(tests.size(), 3u);
    struct Case
    {
        size_t samples;
        std::vector<int32_t> borg;
    };
    // Row 1 has 30 bytes, which give one sample; its BorgOn is 0, so its Borg values are skipped.
    // Row 2 has 19 bytes, which give no sample. Row 3's 5 Borg bytes give the single value 5,
    // because BorgOn 2 counts as on in the PWC table.
    const Case expected[] = {{1, {}}, {0, {1, 2}}, {0, {5}}}; // BorgOn 2 counts as on
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(pwc.LoadBlobs(tests[i]));
        EXPECT_EQ(tests[i].GetData().size(), expected[i].samples);
        EXPECT_EQ(tests[i].GetBorgScale(), expected[i].borg);
    }
    // The Astrand table loads the Borg values whatever BorgOn says.
    CKytAstrand a(&m_a);
    a.SetID(1);
    ASSERT_TRUE(astrand.LoadBlobs(a));
    EXPECT_EQ(a.GetBorgScale(), std::vector<int32_t>({1, 2}));
    EXPECT_FALSE(a.GetBorgOn());
    // No row: unchanged, and true.
    CKytAstrand none(&m_a);
    none.SetID(42);
    EXPECT_TRUE(astrand.LoadBlobs(none));
    EXPECT_TRUE(none.GetData().empty());
}

TEST_F(ResultTablesTest, EachKindsOwnColumnsRoundTrip)
{
    {
        // The Astrand table stores MiscFlag and not Misc, so Misc comes back as 0.
        CKytAstrandDataCtrl ctrl(&m_db);
        CKytAstrand t(&m_a);
        t.SetWorkload(900);
        t.SetAcceptedHr(141);
        t.SetMisc(5); // not stored: the Astrand table keeps MiscFlag
        t.SetMiscFlag(1);
        t.SetBorgOn(true);
        t.SetBorgScale({11, 13});
        ASSERT_TRUE(ctrl.InsertTest(t, true));
        TestCache<CKytAstrand> cache;
        ASSERT_TRUE(ctrl.GetTests(&m_a, cache));
        const CKytAstrand &r = cache[&m_a].at(0);
        EXPECT_EQ(r.GetWorkload(), 900);
        EXPECT_EQ(r.GetAcceptedHr(), 141);
        EXPECT_EQ(r.GetMiscFlag(), 1);
        EXPECT_EQ(r.GetMisc(), 0);
        EXPECT_TRUE(r.GetBorgOn());
    }
    {
        CKytPWCDataCtrl ctrl(&m_db);
        CKytPWC t(&m_a);
        t.SetHRLimit(150.9f);
        t.SetStartWatt(50.0f);
        t.SetIncreaseWatt(-25.7f);
        t.SetTimePeriod(120);
        t.SetMisc(4);
        t.SetMiscFlag(1);
        ASSERT_TRUE(ctrl.InsertTest(t, true));
        // Float settings are stored as integers cut toward zero: 150.9 becomes 150 and -25.7
        // becomes -25. In the PWC table, Misc is stored, MiscFlag is not, and BorgOn defaults to
        // 0.
        EXPECT_EQ(Scalar("SELECT HRLimit || ',' || StartWatt || ',' || IncreaseWatt || ',' || TimePeriod || ',' || "
                         "Misc || ',' || BorgOn FROM Torvan551PWCTests"),
                  "150,50,-25,120,4,0");
        TestCache<CKytPWC> cache;
        ASSERT_TRUE(ctrl.GetTests(&m_a, cache));
        const CKytPWC &r = cache[&m_a].at(0);
        EXPECT_EQ(r.GetHRLimit(), 150.0f);
        EXPECT_EQ(r.GetIncreaseWatt(), -25.0f);
        EXPECT_EQ(r.GetTimePeriod(), 120);
        EXPECT_EQ(r.GetMisc(), 4);
        EXPECT_EQ(r.GetMiscFlag(), 0);
    }
    {
        CKytWHODataCtrl ctrl(&m_db);
        CKytWHO t(&m_a);
        t.SetPower1(87.9f);
        t.SetPower2(100.0f);
        t.SetPower3(-0.5f);
        t.SetRate1(100);
        t.SetRate2(120);
        t.SetRate3(140);
        t.SetMiscFlag(1);
        ASSERT_TRUE(ctrl.InsertTest(t, true));
        // The powers are cut toward zero too: 87.9 becomes 87 and -0.5 becomes 0.
        EXPECT_EQ(Scalar("SELECT Power1 || ',' || Power2 || ',' || Power3 FROM Torvan551WHOTests"), "87,100,0");
        TestCache<CKytWHO> cache;
        ASSERT_TRUE(ctrl.GetTests(&m_a, cache));
        const CKytWHO &r = cache[&m_a].at(0);
        EXPECT_EQ(r.GetPower1(), 87.0f);
        EXPECT_EQ(r.GetRate3(), 140);
        EXPECT_EQ(r.GetMiscFlag(), 1);
    }
    {
        CKytYMCADataCtrl ctrl(&m_db);
        CKytYMCA t(&m_a);
        t.SetPassed3(true);
        t.SetWorkload1(300.0f); // not stored
        t.SetWorkload2(450.0f);
        t.SetWorkload3(600.9f);
        t.SetRate1(100);
        t.SetRate2(120);
        t.SetRate3(135);
        ASSERT_TRUE(ctrl.InsertTest(t, true));
        // The raw rows have Passed3 values of 2 and 0, which read as true and false. The inserted
        // test lists first.
        ASSERT_EQ(Exec("INSERT INTO Torvan551YMCATests (ID, PersonID, Name, Passed3) VALUES (2, 1, 'z', 2), "
                       "(3, 1, 'zz', 0)"),
                  SQLITE_OK);
        TestCache<CKytYMCA> cache;
        ASSERT_TRUE(ctrl.GetTests(&m_a, cache));
        const std::vector<CKytYMCA> &r = cache[&m_a];
        ASSERT_EQ(r.size(), 3u);
        EXPECT_TRUE(r[0].GetPassed3());
        // Workload1 has no column, so it comes back as 0.
        EXPECT_EQ(r[0].GetWorkload1(), 0.0f);
        EXPECT_EQ(r[0].GetWorkload3(), 600.0f);
        EXPECT_EQ(r[0].GetRate3(), 135);
        EXPECT_TRUE(r[1].GetPassed3());
        EXPECT_FALSE(r[2].GetPassed3());
    }
    {
        CKytManualDataCtrl ctrl(&m_db);
        CKytManual t(&m_a);
        t.SetDistance(5400);
        t.SetKCal(210);
        t.SetMode(3);
        t.SetMisc(0);
        t.SetMiscFlag(1);
        t.SetWorkloadInfo({15, 16});
        ASSERT_TRUE(ctrl.InsertTest(t, true));
        ASSERT_EQ(Exec("UPDATE Torvan551ManualTests SET BorgOn = 2"), SQLITE_OK);
        // Misc is "0", followed by the unreversed workloads 15 and 16, written as 0F000000 and
        // 10000000.
        EXPECT_EQ(Scalar("SELECT Misc || hex(WorkloadInfo) FROM Torvan551ManualTests"), "00F00000010000000");
        TestCache<CKytManual> cache;
        ASSERT_TRUE(ctrl.GetTests(&m_a, cache));
        const CKytManual &r = cache[&m_a].at(0);
        EXPECT_EQ(r.GetDistance(), 5400);
        EXPECT_EQ(r.GetKCal(), 210);
        EXPECT_EQ(r.GetMode(), 3);
        EXPECT_TRUE(r.GetBorgOn());
        // After the direct update, BorgOn 2 reads as true. Listing does not load WorkloadInfo.
        EXPECT_TRUE(r.GetWorkloadInfo().empty());
    }
    EXPECT_TRUE(m_reporter.Messages.isEmpty()) << m_reporter.Messages.join('\n').toStdString();
}

TEST_F(ResultTablesTest, CustomAndRampTestsPointIntoTheProtocolLists)
{
    CKytCustomDataCtrl custom(&m_db);
    // The first protocol with a matching ID wins, so protocols[2] is never chosen.
    std::vector<CKytCustomProtocol> protocols(3);
    protocols[0].SetID(7);
    protocols[1].SetID(8);
    protocols[2].SetID(7); // a second 7: the first wins
    CKytCustom withProtocol(&m_a);
    withProtocol.SetName(QStringLiteral("a"));
    withProtocol.SetProtocol(&protocols[0]);
    withProtocol.SetKCal(33);
    ASSERT_TRUE(custom.InsertTest(withProtocol, true));
    CKytCustom without(&m_a); // an import may leave it without one
    without.SetName(QStringLiteral("b"));
    ASSERT_TRUE(custom.InsertTest(without, true));
    ASSERT_EQ(Exec("INSERT INTO Torvan551CustomTests (ID, PersonID, Name, ProtocolID) VALUES (3, 1, 'c', 99), "
                   "(4, 1, 'd', 0)"),
              SQLITE_OK);
    // The test saved without a protocol stores NULL, which differs from a stored 0.
    EXPECT_EQ(Scalar("SELECT group_concat(ifnull(ProtocolID, 'NULL')) FROM Torvan551CustomTests"), "7,NULL,99,0");

    // The list is final before GetTests, because the pointers it hands out point into this vector.
    // A NULL ProtocolID and the unmatched 99 give nullptr, while a stored 0 matches this protocol.
    protocols.emplace_back(); // an ID of 0 must not catch a test stored without a protocol
    protocols.back().SetID(0);
    TestCache<CKytCustom> cache;
    ASSERT_TRUE(custom.GetTests(&m_a, cache, protocols));
    const std::vector<CKytCustom> &listed = cache[&m_a];
    ASSERT_EQ(listed.size(), 4u);
    EXPECT_EQ(listed[0].GetProtocol(), &protocols[0]);
    EXPECT_EQ(listed[0].GetKCal(), 33);
    EXPECT_EQ(listed[1].GetProtocol(), nullptr);
    EXPECT_EQ(listed[2].GetProtocol(), nullptr);
    EXPECT_EQ(listed[3].GetProtocol(), &protocols[3]);

    CKytRampDataCtrl ramp(&m_db);
    std::vector<CKytRampProtocol> ramps(2);
    ramps[0].SetID(4);
    ramps[1].SetID(5);
    // Row 1 points at protocol 5, which is ramps[1], and stores IsManual 1. Row 2 points at
    // protocol 6, which is not in the list, so it gets no protocol.
    ASSERT_EQ(Exec("INSERT INTO Torvan551RampTests (ID, PersonID, Name, MaxHeartRate, Power1, Power2, Power3, Rate1, "
                   "Rate2, Rate3, ProtocolID, Misc, IsManual, BorgOn) VALUES "
                   "(1, 1, 'a', 180, 100, 150, 200, 110, 130, 150, 5, 3, 1, 1), "
                   "(2, 1, 'b', 170, 0, 0, 0, 0, 0, 0, 6, 0, 0, 0)"),
              SQLITE_OK);
    TestCache<CKytRamp> rampCache;
    ASSERT_TRUE(ramp.GetTests(&m_a, rampCache, ramps));
    std::vector<CKytRamp> &r = rampCache[&m_a];
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].GetProtocol(), &ramps[1]);
    EXPECT_EQ(r[0].GetPower3(), 200.0f);
    EXPECT_EQ(r[0].GetRate2(), 130);
    EXPECT_EQ(r[0].GetMisc(), 3);
    // IsManual comes back as MiscFlag.
    EXPECT_EQ(r[0].GetMiscFlag(), 1);
    EXPECT_TRUE(r[0].GetBorgOn());
    EXPECT_EQ(r[1].GetProtocol(), nullptr);

    r[0].SetMaxHeartRate(185);
    // Update writes the changed MaxHeartRate back to its own row. Updating an ID with no row
    // returns true and changes nothing.
    ASSERT_TRUE(ramp.Update(r[0]));
    EXPECT_EQ(Scalar("SELECT group_concat(MaxHeartRate) FROM Torvan551RampTests"), "185,170");
    CKytRamp ghost(&m_a);
    ghost.SetID(50);
    EXPECT_TRUE(ramp.Update(ghost));
    EXPECT_EQ(Scalar("SELECT group_concat(MaxHeartRate) FROM Torvan551RampTests"), "185,170");
    EXPECT_TRUE(m_reporter.Messages.isEmpty()) << m_reporter.Messages.join('\n').toStdString();
}

TEST_F(ResultTablesTest, AFailedInsertStoresNothingAndSaysSo)
{
    CKytWHODataCtrl ctrl(&m_db);
    CKytWHO first(&m_a);
    ASSERT_TRUE(ctrl.InsertTest(first, true));

    // No person: false, nothing stored; the samples still end newest first.
    CKytWHO orphan;
    orphan.SetData(ThreeSamples());
    EXPECT_FALSE(ctrl.InsertTest(orphan, true));
    EXPECT_EQ(Seconds(orphan.GetData()), std::vector<int32_t>({3, 2, 1}));
    EXPECT_EQ(orphan.GetID(), -1);

    // The row is refused while running (a constraint of another program).
    ASSERT_EQ(Exec("CREATE TRIGGER refuse BEFORE INSERT ON Torvan551WHOTests BEGIN SELECT RAISE(ABORT, 'refused'); "
                   "END"),
              SQLITE_OK);
    CKytWHO refused(&m_a);
    refused.SetData(ThreeSamples());
    EXPECT_FALSE(ctrl.InsertTest(refused, true));
    EXPECT_EQ(refused.GetID(), -1);
    EXPECT_EQ(refused.GetCreated(), 0.0);
    EXPECT_EQ(Seconds(refused.GetData()), std::vector<int32_t>({3, 2, 1}));
    ASSERT_EQ(m_reporter.Messages.size(), 1);
    EXPECT_TRUE(m_reporter.Messages[0].contains("refused"));

    // The table is gone: the statement cannot be compiled.
    ASSERT_EQ(Exec("DROP TABLE Torvan551WHOTests"), SQLITE_OK);
    CKytWHO lost(&m_a);
    lost.SetData(ThreeSamples());
    lost.SetCreated(44000.0);
    EXPECT_FALSE(ctrl.InsertTest(lost, true));
    EXPECT_EQ(Seconds(lost.GetData()), std::vector<int32_t>({3, 2, 1}));
    EXPECT_EQ(lost.GetCreated(), 44000.0);
    EXPECT_EQ(m_reporter.Messages.size(), 2);
    EXPECT_EQ(ctrl.Count(), 0);
    TestCache<CKytWHO> cache;
    EXPECT_FALSE(ctrl.GetTests(&m_a, cache));
    EXPECT_TRUE(cache.empty());
    EXPECT_FALSE(ctrl.Delete(first));
    EXPECT_FALSE(ctrl.LoadBlobs(first));
}

// A database that was never opened, or a null one, makes every call return false or 0 without
// reporting anything. Insert still reverses the samples.
TEST_F(ResultTablesTest, WithoutAConnectionEverythingFailsQuietly)
{
    CKytDatabase_SQLite closed("Kyt Database v.3.0");
    CKytAstrandDataCtrl astrand(&closed);
    CKytRampDataCtrl ramp(nullptr);
    CKytAstrand t(&m_a);
    t.SetData(ThreeSamples());
    EXPECT_FALSE(astrand.InsertTest(t, true));
    EXPECT_EQ(Seconds(t.GetData()), std::vector<int32_t>({3, 2, 1}));
    TestCache<CKytAstrand> cache;
    EXPECT_FALSE(astrand.GetTests(&m_a, cache));
    EXPECT_EQ(astrand.Count(), 0);
    EXPECT_FALSE(astrand.Delete(t));
    EXPECT_FALSE(astrand.CreateTable());
    std::vector<CKytRampProtocol> ramps;
    TestCache<CKytRamp> rampCache;
    EXPECT_FALSE(ramp.GetTests(&m_a, rampCache, ramps));
    EXPECT_EQ(ramp.Count(), 0);
    EXPECT_TRUE(m_reporter.Messages.isEmpty());
}
