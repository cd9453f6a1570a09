// The table controllers: statements, blob formats, text decoding and their failures.
#include "RecordingReporter.h"
#include "TestDb.h"

#include "database/CBaseKytDataManager.h"
#include "database/CKytDatabase_SQLite.h"
#include "database/CKytHrFactorDataCtrl.h"
#include "database/CKytProtocolDataCtrl.h"
#include "database/CKytRampProtocolDataCtrl.h"
#include "database/CKytSignalsDataCtrl.h"
#include "database/CKytTagDataCtrl.h"
#include "database/CKytTestSettingsDataCtrl.h"
#include "database/CKytTestrefDataCtrl.h"
#include "database/CKytVersionDataCtrl.h"
#include "database/SqlStatement.h"

#include "core/DayNumber.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <thread>

namespace {

// Each test gets a fresh database file in a temporary directory, opened through the system's
// SQLite class, and a reporter whose Messages the tests check after failures.
class TablesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_path = m_dir.File("kyt.s3db").toStdString();
        // ASSERT ends SetUp on failure, and gtest then skips the test body.
        ASSERT_TRUE(m_db.Open(m_path));
    }

    std::string Scalar(const std::string &sql)
    {
        RawConnection raw(m_path);
        return raw.Scalar(sql);
    }

    // Collects the messages that failing operations report. Tests expect it to stay empty after
    // successful paths and count its entries after failures.
    RecordingReporter m_reporter;
    TempDir m_dir;
    std::string m_path;
    // Declared after m_dir, so it is destroyed first: the database is closed before the temporary
    // directory goes away.
    CKytDatabase_SQLite m_db{"Kyt Database v.3.0"};
};

// The base of the data manager with nothing of its own.
class BareDataManager : public CBaseKytDataManager
{
public:
    bool DeletePersonTests(CKytPerson *) override { return false; }
    bool ImportOlderSoftware(const std::string &, std::list<CKytGroup> &, TQuery &, const ImportStatus &,
                             const ImportProgress &, int) override
    {
        return false;
    }
    // Counts calls, so tests can see that AttachDatabase runs Init once for each attached
    // database, open or not.
    void Init() override { ++InitCalls; }
    int CountAllTests() override { return 0; }
    int InitCalls = 0;
};

// Wraps the hex text returned by SQLite in a QString so it compares directly with a string
// literal.
QString Hex(const std::string &h)
{
    return QString::fromStdString(h);
}

} // namespace

TEST_F(TablesTest, ReadTextColumnDecodesUtf8OrWindows1252)
{
    // Each case pairs the stored bytes, written as hex, with the text ReadTextColumn must return
    // for them.
    struct Case { const char *hexBytes; QString text; };
    const Case cases[] = {
        {"5AC3BC72696368", QStringLiteral("Zürich")},                      // UTF-8
        {"5AFC72696368", QStringLiteral("Zürich")},                        // Windows-1252 from an older program
        {"3235B043", QStringLiteral("25°C")},
        {"80", QString(QChar(0x20AC))},
        {"F09F9880", QString::fromUcs4(U"\U0001F600")},                   // above U+FFFF: a surrogate pair
        {"C0AF", QStringLiteral("À¯")},                                    // overlong form: not UTF-8
        {"E282", QStringLiteral("â‚")},                                    // cut off at the end
        {"EDA080", QStringLiteral("í\u00A0\u20AC")},                       // an encoded surrogate
        {"EFBBBF41", QString(QChar(0xFEFF)) + QStringLiteral("A")},        // a leading byte-order mark stays
        {"", QString()},
    };
    ASSERT_EQ(sqlite3_exec(m_db.GetHandle(), "CREATE TABLE t(i INTEGER, s TEXT);", nullptr, nullptr, nullptr), SQLITE_OK);
    int i = 0;
    for (const Case &c : cases) {
        // CAST of a blob literal to TEXT stores the bytes unchecked, so byte sequences that are
        // not valid UTF-8 reach the reader exactly as written. i keeps the rows in case order.
        const std::string sql = "INSERT INTO t VALUES (" + std::to_string(i++) + ", CAST(x'" + c.hexBytes + "' AS TEXT))";
        ASSERT_EQ(sqlite3_exec(m_db.GetHandle(), sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    }
    // Row 99 sorts last and must come back as a null QString, not just an empty one.
    ASSERT_EQ(sqlite3_exec(m_db.GetHandle(), "INSERT INTO t VALUES (99, NULL)", nullptr, nullptr, nullptr), SQLITE_OK);
    SqlStatement st(m_db.GetHandle(), "SELECT s FROM t ORDER BY i");
    for (const Case &c : cases) {
        ASSERT_EQ(st.Step(), SQLITE_ROW);
        EXPECT_EQ(ReadTextColumn(st.Get(), 0), c.text) << c.hexBytes;
    }
    ASSERT_EQ(st.Step(), SQLITE_ROW);
    EXPECT_TRUE(ReadTextColumn(st.Get(), 0).isNull());

    // Bound as a 16-bit text and read back, every case is unchanged, the byte-order mark too.
    SqlStatement echo(m_db.GetHandle(), "SELECT ?1");
    for (const Case &c : cases) {
        if (c.text.isEmpty())
            continue;
        ASSERT_TRUE(echo.BindText(1, c.text));
        ASSERT_EQ(echo.Step(), SQLITE_ROW);
        EXPECT_EQ(ReadTextColumn(echo.Get(), 0), c.text) << c.hexBytes;
        // Reset rewinds the statement so the next BindText and Step can run. Binding to a
        // statement that was stepped and not reset fails with SQLITE_MISUSE.
        sqlite3_reset(echo.Get());
    }
}

TEST_F(TablesTest, GroupsAndPersonsThroughTheDataManagerBase)
{
    {
        // The controllers live in an inner scope, so they are gone before the data manager reads
        // the file.
        CGroupKytDataCtrl groups(&m_db);
        CPersonKytDataCtrl persons(&m_db);
        // Inserted in this order, the groups get IDs 1 to 4, and the sort below does not follow
        // these IDs.
        for (const char *name : {"alpha", "Zeta", "beta", "Empty"}) {
            CKytGroup g;
            g.SetName(QString::fromUtf8(name));
            g.SetContactPhone(QStringLiteral("+41 1"));
            ASSERT_TRUE(groups.Insert(g));
        }
        // Zeta is group 2, Empty group 4.
        CKytGroup zeta;
        // An object that carries only ID 2 is enough: the persons inserted below load back under
        // group 2.
        zeta.SetID(2);
        const double before = DayNumber::Now();
        for (const char *last : {"muller", "Müller", "Adams"}) {
            CKytPerson p(&zeta);
            p.SetLastName(QString::fromUtf8(last));
            p.SetSex(QStringLiteral("M"));
            p.SetHeight(180);
            p.SetWeight(75500);
            p.SetDateOfBirth(30000.0);
            p.SetAdditionalInfo(QStringLiteral("Knie links, 25°C"));
            ASSERT_TRUE(persons.Insert(p));
            // Insert stamps Created with the current day number, so it cannot be below the value
            // taken before the loop.
            EXPECT_GE(p.Created, before);
        }
        CKytGroup nowhere;
        nowhere.SetID(77);
        CKytPerson lost(&nowhere);
        ASSERT_TRUE(persons.Insert(lost));
        // Three persons came first, so this one is ID 4. Inserting the same object again writes a
        // second row with ID 5 rather than reusing or refusing the first.
        EXPECT_EQ(lost.ID, 4);
        ASSERT_TRUE(persons.Insert(lost)); // the same record again: a new row
        EXPECT_EQ(lost.ID, 5);
    }

    BareDataManager manager;
    EXPECT_EQ(manager.FirstGroup(), nullptr);
    // Attaching a database that was never opened still calls Init, yet FirstGroup stays null.
    manager.AttachDatabase(std::make_unique<CKytDatabase_SQLite>("Kyt Database v.3.0"));
    EXPECT_EQ(manager.InitCalls, 1);
    EXPECT_EQ(manager.FirstGroup(), nullptr); // not open: nothing loaded, nothing broken

    auto db = std::make_unique<CKytDatabase_SQLite>("Kyt Database v.3.0");
    ASSERT_TRUE(db->Open(m_path));
    // Attaching again replaces the database and runs Init a second time, which now loads the
    // groups from the file.
    manager.AttachDatabase(std::move(db));
    EXPECT_EQ(manager.InitCalls, 2);

    QStringList order;
    for (CKytGroup *g = manager.FirstGroup(); g; g = manager.NextGroup())
        order << g->Name;
    // Names sort by byte value: uppercase E and Z come before lowercase a and b.
    EXPECT_EQ(order, QStringList({"Empty", "Zeta", "alpha", "beta"})); // byte order
    // Once the walk has passed the last group, NextGroup keeps returning null.
    EXPECT_EQ(manager.NextGroup(), nullptr);

    // FirstGroup restarts the walk: Empty comes first and has no persons, and Zeta is second.
    CKytGroup *empty = manager.FirstGroup();
    EXPECT_EQ(empty->FirstPerson(), nullptr);
    CKytGroup *zeta = manager.NextGroup();
    EXPECT_EQ(zeta->ContactPhone, "+41 1");
    QStringList names;
    for (CKytPerson *p = zeta->FirstPerson(); p; p = zeta->NextPerson()) {
        names << p->LastName;
        // Each loaded person points to its loaded group object, and its fields read back exactly
        // as written.
        EXPECT_EQ(p->Group, zeta);
        EXPECT_EQ(p->AdditionalInfo, "Knie links, 25°C");
        EXPECT_EQ(p->Weight, 75500);
        EXPECT_EQ(p->DateOfBirth, 30000.0);
        EXPECT_TRUE(p->IsMale());
    }
    // Byte order again: Adams, then Müller with a capital M, then muller.
    EXPECT_EQ(names, QStringList({"Adams", "Müller", "muller"}));
    int total = 0;
    for (const CKytGroup &g : manager.Groups())
        total += int(g.Persons().size());
    EXPECT_EQ(total, 3); // the persons of group 77 belong to no loaded group
    EXPECT_TRUE(m_reporter.Messages.isEmpty());
}

TEST_F(TablesTest, GroupAndPersonUpdateAndDelete)
{
    CGroupKytDataCtrl groups(&m_db);
    CPersonKytDataCtrl persons(&m_db);
    CKytGroup g;
    g.SetName(QStringLiteral("a"));
    ASSERT_TRUE(groups.Insert(g));
    g.SetName(QStringLiteral("b"));
    g.SetCreated(123.5);
    // Group Update writes both Name and Created, as the concatenated result shows.
    ASSERT_TRUE(groups.Update(g));
    EXPECT_EQ(Scalar("SELECT Name || Created FROM Groups"), "b123.5");

    CKytPerson p(&g);
    p.SetLastName(QStringLiteral("x"));
    ASSERT_TRUE(persons.Insert(p));
    // Insert set Created, and the value is kept to check what Update does with it.
    const double created = p.Created;
    p.SetLastName(QStringLiteral("y"));
    p.SetCreated(1.0);
    p.SetAdditionalInfo(QStringLiteral("ü"));
    ASSERT_TRUE(persons.Update(p));
    EXPECT_EQ(Scalar("SELECT LastName || AdditionalInfo FROM Persons"), "yü");
    // Update does not write Created: the stored value still equals the one from Insert, not 1.0.
    // Seventeen significant digits print the double so that it parses back to the same value,
    // which makes the SQL equality exact.
    EXPECT_EQ(Scalar("SELECT Created = " + QString::number(created, 'g', 17).toStdString() + " FROM Persons"), "1");
    ASSERT_TRUE(persons.Delete(p));
    ASSERT_TRUE(groups.Delete(g));
    // The person was deleted before its group, and afterwards both tables hold zero rows.
    EXPECT_EQ(Scalar("SELECT (SELECT count(*) FROM Groups) + (SELECT count(*) FROM Persons)"), "0");
}

TEST_F(TablesTest, ChangeCountingStartsWithTheRunAfterCreation)
{
    {
        CGroupKytDataCtrl groups(&m_db); // creates the table: no triggers yet
        CKytGroup g;
        ASSERT_TRUE(groups.Insert(g));
        // TableMissing returns 1: the counter table does not exist during the run that created the
        // tables.
        EXPECT_EQ(m_db.TableMissing("counter_table"), 1);
        // Built in the first run too, so its table already exists when the file is opened again.
        CKytTagDataCtrl tags(&m_db);
    }
    // Opening the same path again starts the second run, and the controllers below find their
    // tables in place.
    ASSERT_TRUE(m_db.Open(m_path));
    CGroupKytDataCtrl groups(&m_db); // existed: triggers now
    CKytTagDataCtrl tags(&m_db);     // never counted
    CKytGroup g;
    ASSERT_TRUE(groups.Insert(g));
    TestTag tag;
    // The tag insert must not move the counter.
    ASSERT_TRUE(tags.Insert(tag));
    int n = 0;
    ASSERT_EQ(m_db.ReadChangeCounter(n), 1);
    EXPECT_EQ(n, 1);
    // One group insert gives n == 1, and OwnChangeCount reports that same single change, so the
    // tag insert added nothing.
    EXPECT_EQ(CKytDatabase_SQLite::OwnChangeCount(), 1);
}

TEST_F(TablesTest, ProtocolsAndTheirStepBlob)
{
    CKytProtocolDataCtrl ctrl(&m_db);
    CKytCustomProtocol a;
    a.SetName(QStringLiteral("b-steps"));
    a.SetCreator(QStringLiteral("Ärztin"));
    a.SetMode(CKytCustomProtocol::ForceN);
    // The last step uses the largest 32-bit value, checking that the top bit survives the blob.
    a.Steps = {{60, 100}, {120, 150}, {0xFFFFFFFFu, 1}};
    a.SetCreated(44000.5);
    ASSERT_TRUE(ctrl.Insert(a));
    EXPECT_EQ(a.ID, 1);
    EXPECT_EQ(a.Created, 44000.5); // kept when set

    CKytCustomProtocol empty;
    empty.SetName(QStringLiteral("A-empty"));
    const double before = DayNumber::Now();
    ASSERT_TRUE(ctrl.Insert(empty));
    EXPECT_GE(empty.Created, before); // given when 0

    // Three steps make 24 bytes, 8 per step, in step order.
    EXPECT_EQ(Hex(Scalar("SELECT hex(Data) FROM Torvan551Protocols WHERE ID = 1")),
              "3C00000064000000" "7800000096000000" "FFFFFFFF01000000");
    // A protocol without steps stores NULL, not an empty blob.
    EXPECT_EQ(Scalar("SELECT typeof(Data) FROM Torvan551Protocols WHERE ID = 2"), "null");

    // Blobs written by others: whole steps only.
    RawConnection raw(m_path);
    // Row 3 has a 21-byte blob. Two whole 8-byte steps fit into it, and the 5 bytes left over are
    // dropped on read.
    ASSERT_EQ(raw.Exec("INSERT INTO Torvan551Protocols VALUES (3, 0, 'c-odd', '', '', 0, "
                       "x'0A000000140000001E000000280000003200000005')"),
              SQLITE_OK);

    std::vector<CKytCustomProtocol> list(1); // appended to, not emptied
    ASSERT_TRUE(ctrl.GetProtocols(list));
    // One existing element plus three rows.
    ASSERT_EQ(list.size(), 4u);
    // Rows come in name order, not ID order: A-empty (ID 2) comes before b-steps (ID 1), which
    // comes before c-odd (ID 3).
    EXPECT_EQ(list[1].Name, "A-empty");
    EXPECT_TRUE(list[1].Steps.empty());
    EXPECT_EQ(list[2].Name, "b-steps");
    EXPECT_EQ(list[2].Creator, "Ärztin");
    // ForceN is stored and read back as mode 1.
    EXPECT_EQ(list[2].Mode, 1);
    EXPECT_EQ(list[2].Steps, a.Steps);
    EXPECT_EQ(list[3].Steps, (std::vector<CKytCustomProtocol::Step>{{10, 20}, {30, 40}}));

    EXPECT_TRUE(ctrl.Update(a));
    ASSERT_TRUE(ctrl.Delete(a));
    // Update of an unchanged protocol still succeeds. After ID 1 is deleted, rows 2 and 3 remain.
    EXPECT_EQ(Scalar("SELECT count(*) FROM Torvan551Protocols"), "2");
}

TEST_F(TablesTest, RampProtocolsKeepEveryField)
{
    CKytRampProtocolDataCtrl ctrl(&m_db);
    CKytRampProtocol p;
    p.SetName(QStringLiteral("ramp"));
    p.SetCreator(QStringLiteral("c"));
    p.SetAdditionalInfo(QStringLiteral("i"));
    p.SetMode(2);
    p.SetWarmup(true);
    p.SetWarmupDuration(3);
    p.SetWarmupWorkload(4);
    p.SetStepDuration(5);
    p.SetStepWorkload(6);
    p.SetCooldown(false);
    p.SetCooldownDuration(7);
    p.SetCooldownWorkload(8);
    p.SetStartWorkload(9);
    p.SetStartWorkloadIncludesWeight(true);
    ASSERT_TRUE(ctrl.Insert(p));
    // Created was 0, so Insert set it.
    EXPECT_NE(p.Created, 0.0);
    RawConnection raw(m_path);
    // A row written by another program, with Warmup 2, Cooldown -1 and all other columns left out.
    ASSERT_EQ(raw.Exec("INSERT INTO Torvan551RampProtocols (ID, Name, Warmup, Cooldown) VALUES (5, 'Other', 2, -1)"),
              SQLITE_OK);

    std::vector<CKytRampProtocol> list;
    ASSERT_TRUE(ctrl.GetRampProtocols(list));
    ASSERT_EQ(list.size(), 2u);
    // Ordered by name: Other comes before ramp, although its ID 5 is higher.
    EXPECT_EQ(list[0].Name, "Other");
    // Any nonzero stored flag reads as true, including -1.
    EXPECT_TRUE(list[0].Warmup);
    EXPECT_TRUE(list[0].Cooldown);
    const CKytRampProtocol &r = list[1];
    // Every field that Insert wrote reads back, ID 1 and Created included.
    EXPECT_EQ(std::make_tuple(r.ID, r.Created, r.Name, r.Creator, r.AdditionalInfo, r.Mode),
              std::make_tuple(1, p.Created, p.Name, p.Creator, p.AdditionalInfo, 2));
    EXPECT_EQ(std::make_tuple(r.Warmup, r.WarmupDuration, r.WarmupWorkload, r.StepDuration, r.StepWorkload, r.Cooldown,
                              r.CooldownDuration, r.CooldownWorkload, r.StartWorkload, r.StartWorkloadIncludesWeight),
              std::make_tuple(true, 3, 4, 5, 6, false, 7, 8, 9, true));
    EXPECT_TRUE(ctrl.Update(p));
    ASSERT_TRUE(ctrl.Delete(p));
    // Only the foreign row 5 is left.
    EXPECT_EQ(Scalar("SELECT count(*) FROM Torvan551RampProtocols"), "1");
}

TEST_F(TablesTest, TagsAndSignals)
{
    CKytTagDataCtrl tags(&m_db);
    CKytSignalsDataCtrl signalCtrl(&m_db);
    const double created = 45000.25;

    TestTag t1{0, created, "Torvan551WHOTests", 30, QStringLiteral("Stufe 1 – gut")};
    TestTag t2{0, created, "Torvan551AstrandTests", 60, QStringLiteral("x")};
    // Created one day later, so GetTags for created leaves it out.
    TestTag other{0, created + 1, "Torvan551AstrandTests", 1, QStringLiteral("y")};
    ASSERT_TRUE(tags.Insert(t1));
    ASSERT_TRUE(tags.Insert(t2));
    ASSERT_TRUE(tags.Insert(other));
    // IDs follow insert order, starting at 1.
    EXPECT_EQ(std::make_tuple(t1.ID, t2.ID, other.ID), std::make_tuple(1, 2, 3));

    std::vector<TestTag> found(1);
    ASSERT_TRUE(tags.GetTags(found, created));
    ASSERT_EQ(found.size(), 3u); // appended, both tables, by table name
    // Sorted by table name after the element that was already there, so the Astrand tag comes
    // before the WHO tag.
    EXPECT_EQ(found[1].TableName, "Torvan551AstrandTests");
    EXPECT_EQ(found[2].Info, t1.Info);
    EXPECT_EQ(found[2].Seconds, 30);

    TestTag copy = t1;
    copy.ID = 99;
    // Exists ignores ID: a copy with ID 99 still matches, but changing Seconds alone breaks the
    // match.
    EXPECT_TRUE(tags.Exists(copy));
    copy.Seconds = 31;
    EXPECT_FALSE(tags.Exists(copy));

    t1.Seconds = 45;
    t1.Info = QStringLiteral("neu");
    t1.TableName = QStringLiteral("ignored");
    // Update writes Seconds and Info by ID but keeps the stored TableName.
    ASSERT_TRUE(tags.Update(t1));
    EXPECT_EQ(Scalar("SELECT TableName || '|' || Seconds || '|' || Info FROM Torvan551TestTags WHERE ID = 1"),
              "Torvan551WHOTests|45|neu");
    ASSERT_TRUE(tags.Delete(t2));

    // Signals: doubles bit for bit, 8 bytes each, little-endian; none is NULL.
    TestSignal s{0, created, "Torvan551WHOTests", {1.0, -0.0, 1e-310}, QStringLiteral("SpO2")};
    TestSignal none{0, created, "Torvan551WHOTests", {}, QStringLiteral("none")};
    ASSERT_TRUE(signalCtrl.Insert(s));
    ASSERT_TRUE(signalCtrl.Insert(none));
    EXPECT_EQ(Hex(Scalar("SELECT hex(Data) FROM Torvan551TestSignals WHERE ID = 1")),
              "000000000000F03F" "0000000000000080" "2BE6708B68120000");
    EXPECT_EQ(Scalar("SELECT typeof(Data) FROM Torvan551TestSignals WHERE ID = 2"), "null");
    RawConnection raw(m_path);
    // A foreign row whose 20-byte blob holds two whole 8-byte values. The trailing 4 bytes are
    // dropped on read.
    ASSERT_EQ(raw.Exec("INSERT INTO Torvan551TestSignals VALUES (3, 45000.25, 'A', 'odd', "
                       "x'000000000000F03F000000000000004001020304')"),
              SQLITE_OK);

    std::vector<TestSignal> signalList;
    ASSERT_TRUE(signalCtrl.GetSignals(signalList, created));
    ASSERT_EQ(signalList.size(), 3u);
    // Ordered by table name, so the row of table 'A' comes first.
    EXPECT_EQ(signalList[0].SignalName, "odd");
    EXPECT_EQ(signalList[0].Data, (std::vector<double>{1.0, 2.0}));
    // The two WHO rows share a table name, so the test picks row 1 by its ID instead of relying on
    // their order.
    const auto &values = signalList[1].TableName == "Torvan551WHOTests" && signalList[1].ID == 1 ? signalList[1].Data
                                                                                              : signalList[2].Data;
    ASSERT_EQ(values.size(), 3u);
    // Compared as bit patterns: -0.0 equals 0.0 as a double and 1e-310 is subnormal, so only the
    // bits show that each value was stored exactly.
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(std::bit_cast<uint64_t>(values[i]), std::bit_cast<uint64_t>(s.Data[i]));

    TestSignal probe = s;
    probe.ID = 50;
    probe.Data = {7.0};
    EXPECT_TRUE(signalCtrl.Exists(probe)); // values are not compared
    probe.SignalName = QStringLiteral("HR");
    // The signal name is part of the match.
    EXPECT_FALSE(signalCtrl.Exists(probe));
    EXPECT_TRUE(signalCtrl.Update(s));
    ASSERT_TRUE(signalCtrl.Delete(s));
    // Deleting row 1 leaves the row without data and the foreign row.
    EXPECT_EQ(Scalar("SELECT count(*) FROM Torvan551TestSignals"), "2");
    EXPECT_TRUE(m_reporter.Messages.isEmpty());
}

TEST_F(TablesTest, TestReferences)
{
    CKytTestrefDataCtrl ctrl(&m_db);
    // Three tables: one holds a PersonID row for person 7, one has a name with a space and double
    // quotes, and one has no PersonID column.
    ASSERT_EQ(sqlite3_exec(m_db.GetHandle(),
                           "CREATE TABLE Torvan551PWCTests (ID integer, PersonID integer);"
                           "INSERT INTO Torvan551PWCTests VALUES (1, 7);"
                           "CREATE TABLE \"Other \"\"Tests\"\"\" (PersonID integer); INSERT INTO \"Other \"\"Tests\"\"\" VALUES (7);"
                           "CREATE TABLE NoPerson (ID integer);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // Gone has no table, and the last entry is text that would run as SQL if it were pasted into a
    // statement.
    const std::string tables[] = {"Torvan551PWCTests", "Gone", "Other \"Tests\"", "NoPerson",
                                  "x; DROP TABLE Torvan551PWCTests; --"};
    for (const std::string &t : tables) {
        CKytTestref r;
        r.SetSoftware("Other Software 2.0");
        r.SetTableName(t);
        ASSERT_TRUE(ctrl.Insert(r));
        EXPECT_NE(r.Created, 0.0);
    }
    std::vector<CKytTestref> all;
    ASSERT_TRUE(ctrl.GetAll(all));
    ASSERT_EQ(all.size(), 5u);
    // GetAll returns the rows in ID order, and the quoted name reads back unchanged.
    EXPECT_EQ(all[2].ID, 3);
    EXPECT_EQ(all[2].Software, "Other Software 2.0");
    EXPECT_EQ(all[2].TableName, "Other \"Tests\"");

    CKytGroup g;
    CKytPerson seven(&g);
    seven.SetID(7);
    CKytPerson eight(&g);
    eight.SetID(8);
    EXPECT_TRUE(ctrl.PersonHasRows(all[0], seven));
    EXPECT_FALSE(ctrl.PersonHasRows(all[0], eight));
    EXPECT_FALSE(ctrl.PersonHasRows(all[1], seven)); // table gone
    EXPECT_TRUE(ctrl.PersonHasRows(all[2], seven));  // a name that needs quoting
    EXPECT_FALSE(ctrl.PersonHasRows(all[3], seven)); // no PersonID column
    EXPECT_FALSE(ctrl.PersonHasRows(all[4], seven)); // a name is never SQL
    // After all these lookups, the table named inside the last entry still exists: 0 means not
    // missing.
    EXPECT_EQ(m_db.TableMissing("Torvan551PWCTests"), 0);

    // Removes the entries whose table does not exist, both from the vector and from
    // TestReferences: Gone (ID 2) and the SQL-like name (ID 5).
    ctrl.PruneMissingTables(all);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].TableName, "Torvan551PWCTests");
    EXPECT_EQ(all[1].TableName, "Other \"Tests\"");
    // NoPerson stays: its table exists even though it cannot hold person rows.
    EXPECT_EQ(all[2].TableName, "NoPerson");
    EXPECT_EQ(Scalar("SELECT group_concat(ID) FROM TestReferences"), "1,3,4");
    EXPECT_TRUE(m_reporter.Messages.isEmpty());
}

TEST_F(TablesTest, TestSettingsAndAddedColumn)
{
    // A settings table as an older program made it, without RampProtocolID, holding one row for
    // person 3.
    ASSERT_EQ(sqlite3_exec(m_db.GetHandle(),
                           "CREATE TABLE Torvan551TestSettings ( PersonID integer primary key not null, SeatHeight "
                           "integer, RPM integer);INSERT INTO Torvan551TestSettings VALUES (3, 40, 60);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    CKytTestSettingsDataCtrl ctrl(&m_db);
    EXPECT_TRUE(ctrl.AddColumnIfMissing("Torvan551TestSettings", "RampProtocolID", "integer"));
    // The second call finds the column and still returns true without adding anything, so the
    // stored schema shows the column once.
    EXPECT_TRUE(ctrl.AddColumnIfMissing("Torvan551TestSettings", "RampProtocolID", "integer"));
    EXPECT_EQ(Scalar("SELECT sql FROM sqlite_master WHERE name = 'Torvan551TestSettings'"),
              "CREATE TABLE Torvan551TestSettings ( PersonID integer primary key not null, SeatHeight integer, RPM "
              "integer, RampProtocolID integer)");
    // The existing row gets NULL in the added column.
    EXPECT_EQ(Scalar("SELECT typeof(RampProtocolID) FROM Torvan551TestSettings"), "null");

    CKytGroup g;
    CKytPerson old(&g);
    old.SetID(3);
    CKytTestSettings s;
    s.SetPerson(&old);
    ASSERT_TRUE(ctrl.GetByPerson(s));
    // NULL in RampProtocolID reads as 0.
    EXPECT_EQ(std::make_tuple(s.SeatHeight, s.RPM, s.RampProtocolID), std::make_tuple(40, 60, 0));

    CKytPerson fresh(&g);
    fresh.SetID(9);
    CKytTestSettings t;
    t.SetPerson(&fresh);
    t.SetSeatHeight(11);
    t.SetRampProtocolID(5);
    // Person 9 has no row, so GetByPerson returns false, and the SeatHeight and RampProtocolID set
    // before stay as they were.
    EXPECT_FALSE(ctrl.GetByPerson(t));
    EXPECT_EQ(std::make_tuple(t.SeatHeight, t.RPM, t.RampProtocolID), std::make_tuple(11, 50, 5));
    EXPECT_FALSE(ctrl.Exists(t));
    ASSERT_TRUE(ctrl.Insert(t));
    EXPECT_TRUE(ctrl.Exists(t));
    EXPECT_TRUE(m_reporter.Messages.isEmpty());

    // A second insert for the person is refused, and says so.
    EXPECT_FALSE(ctrl.Insert(t));
    ASSERT_EQ(m_reporter.Messages.size(), 1);
    // PersonID is the primary key, so SQLite rejects the duplicate with a UNIQUE constraint
    // message.
    EXPECT_TRUE(m_reporter.Messages[0].contains("UNIQUE")) << m_reporter.Messages[0].toStdString();

    t.SetRPM(70);
    ASSERT_TRUE(ctrl.Update(t));
    CKytTestSettings back;
    back.SetPerson(&fresh);
    ASSERT_TRUE(ctrl.GetByPerson(back));
    // Update rewrites the person's row: the new RPM reads back and the other fields are kept.
    EXPECT_EQ(std::make_tuple(back.SeatHeight, back.RPM, back.RampProtocolID), std::make_tuple(11, 70, 5));
    ASSERT_TRUE(ctrl.Delete(t));
    EXPECT_FALSE(ctrl.GetByPerson(back));

    CKytTestSettings nobody; // no person: refused, nothing touched
    EXPECT_FALSE(ctrl.Insert(nobody));
    EXPECT_FALSE(ctrl.GetByPerson(nobody));

    // The missing table fails and reports. Together with the duplicate insert that makes two
    // messages, so the refusals for nobody reported nothing.
    EXPECT_FALSE(ctrl.AddColumnIfMissing("NoSuchTable", "c", "integer"));
    EXPECT_EQ(m_reporter.Messages.size(), 2);
}

TEST_F(TablesTest, SoftwareVersion)
{
    CKytVersionDataCtrl ctrl(&m_db);
    std::string version = "unchanged";
    // With no row for the software, GetVersion still returns true and leaves the string as it was.
    EXPECT_TRUE(ctrl.GetVersion("Torvan 551E Software", version));
    EXPECT_EQ(version, "unchanged");
    ASSERT_TRUE(ctrl.Insert("Torvan 551E Software", "1.0.0"));
    ASSERT_TRUE(ctrl.Insert("Other", "9"));
    // Insert stamps Created and LastChange with the same value, a day number above 40000.
    EXPECT_EQ(Scalar("SELECT Created = LastChange AND Created > 40000 FROM SoftwareVersion WHERE Software = 'Other'"),
              "1");
    ASSERT_TRUE(ctrl.Update("Torvan 551E Software", "1.1.0"));
    EXPECT_TRUE(ctrl.GetVersion("Torvan 551E Software", version));
    EXPECT_EQ(version, "1.1.0");
    // Update changes only the named software's row.
    EXPECT_EQ(Scalar("SELECT Version FROM SoftwareVersion WHERE Software = 'Other'"), "9");
}

TEST_F(TablesTest, WritesToALockedFileReportFalse)
{
    // A small retry limit lets the writes that meet the lock below give up and return false.
    m_db.SetBusyRetryLimit(5);
    CGroupKytDataCtrl groups(&m_db);
    CKytTestSettingsDataCtrl settings(&m_db);
    CKytGroup g;
    ASSERT_TRUE(groups.Insert(g));
    CKytPerson p(&g);
    p.SetID(1);
    CKytTestSettings s;
    s.SetPerson(&p);
    ASSERT_TRUE(settings.Insert(s));

    RawConnection holder(m_path);
    // Another connection holds an exclusive transaction with an uncommitted write, so every write
    // from m_db meets the lock until the rollback.
    ASSERT_EQ(holder.Exec("BEGIN EXCLUSIVE; UPDATE Groups SET Name = 'held';"), SQLITE_OK);
    CKytGroup second;
    EXPECT_FALSE(groups.Insert(second));
    EXPECT_EQ(second.ID, 0); // no ID is drawn without the write lock
    EXPECT_FALSE(groups.Update(g));
    EXPECT_FALSE(groups.Delete(g));
    EXPECT_FALSE(settings.Update(s));
    // One message for each of the four refused writes, and each one names the lock.
    ASSERT_EQ(m_reporter.Messages.size(), 4);
    for (const QString &m : m_reporter.Messages)
        EXPECT_TRUE(m.contains("locked")) << m.toStdString();
    holder.Exec("ROLLBACK;");
    EXPECT_TRUE(groups.Insert(second));
    // After the rollback the insert succeeds with ID 2: the refused attempt used up no ID.
    EXPECT_EQ(second.ID, 2);
}

TEST_F(TablesTest, TwoProgramsInsertingAtOnceNeverShareAnId)
{
    // The table exists before the threads start, so neither writer's controller has to create it.
    CKytTagDataCtrl(&m_db).CreateTable();
    constexpr int kPerWriter = 60;
    // A second database object on the same file plays the other program, and each thread writes
    // through its own connection.
    CKytDatabase_SQLite other("Kyt Database v.3.0");
    ASSERT_TRUE(other.Open(m_path));
    CKytDatabase_SQLite *dbs[] = {&m_db, &other};
    std::vector<int> ids[2];
    bool ok[2] = {true, true};
    std::thread writers[2];
    for (int w = 0; w < 2; ++w) {
        writers[w] = std::thread([&, w] {
            CKytTagDataCtrl ctrl(dbs[w]);
            for (int i = 0; i < kPerWriter; ++i) {
                TestTag tag{0, 1.0, "T", i, QString::number(w)};
                // ok[w] turns false on any failed insert and stays false. Each thread touches only
                // its own ok and ids entries, so they need no lock.
                ok[w] = ctrl.Insert(tag) && ok[w];
                ids[w].push_back(tag.ID);
            }
        });
    }
    for (auto &t : writers)
        t.join();
    EXPECT_TRUE(ok[0] && ok[1]);
    std::set<int> all(ids[0].begin(), ids[0].end());
    all.insert(ids[1].begin(), ids[1].end());
    // 120 distinct IDs from 120 inserts: no two writers received the same ID.
    EXPECT_EQ(all.size(), size_t(2 * kPerWriter));
    // The largest ID is also 120, so the IDs are exactly 1 to 120, with no gaps.
    EXPECT_EQ(*all.rbegin(), 2 * kPerWriter); // still MAX + 1
    EXPECT_EQ(Scalar("SELECT count(*) FROM Torvan551TestTags"), std::to_string(2 * kPerWriter));
}

TEST(TablesWithoutDatabase, EveryOperationFailsQuietly)
{
    RecordingReporter reporter;
    CKytDatabase_SQLite closed("Kyt Database v.3.0");
    // Each controller is tried with no database at all and with one that was never opened.
    CaKytDatabase *databases[] = {nullptr, &closed};
    for (CaKytDatabase *db : databases) {
        CGroupKytDataCtrl groups(db);
        CPersonKytDataCtrl persons(db);
        CKytProtocolDataCtrl protocols(db);
        CKytRampProtocolDataCtrl ramps(db);
        CKytTagDataCtrl tags(db);
        CKytSignalsDataCtrl signalCtrl(db);
        CKytTestrefDataCtrl refs(db);
        CKytTestSettingsDataCtrl settings(db);
        CKytVersionDataCtrl version(db);
        CKytHrFactorDataCtrl factors(db);

        std::list<CKytGroup> groupList;
        EXPECT_FALSE(groups.GetGroups(groupList));
        CKytGroup g;
        EXPECT_FALSE(groups.Insert(g));
        EXPECT_FALSE(persons.GetPersons(g));
        CKytPerson p(&g);
        EXPECT_FALSE(persons.Insert(p));
        std::vector<CKytCustomProtocol> protocolList;
        EXPECT_FALSE(protocols.GetProtocols(protocolList));
        std::vector<CKytRampProtocol> rampList;
        EXPECT_FALSE(ramps.GetRampProtocols(rampList));
        std::vector<TestTag> tagList;
        EXPECT_FALSE(tags.GetTags(tagList, 1.0));
        TestSignal s;
        EXPECT_FALSE(signalCtrl.Insert(s));
        std::vector<CKytTestref> refList;
        EXPECT_FALSE(refs.GetAll(refList));
        CKytTestSettings ts;
        ts.SetPerson(&p);
        EXPECT_FALSE(settings.GetByPerson(ts));
        EXPECT_FALSE(settings.AddColumnIfMissing("a", "b", "c"));
        std::string v;
        EXPECT_FALSE(version.GetVersion("x", v));
        int hr = 170;
        int age = 5;
        double factor = 2.0;
        EXPECT_FALSE(factors.GetFactor(hr, age, factor));
        // The failed lookup leaves all three in-out values as they were passed in.
        EXPECT_EQ(std::make_tuple(hr, age, factor), std::make_tuple(170, 5, 2.0));
    }
    // Failing for lack of a database reports nothing.
    EXPECT_TRUE(reporter.Messages.isEmpty()) << reporter.Messages.join('\n').toStdString();
}

TEST_F(TablesTest, AFullDiskIsReportedAndLeavesNoRow)
{
    CKytProtocolDataCtrl ctrl(&m_db);
    CKytCustomProtocol small;
    // One small row goes in first, so the table and its pages exist before the limit is set.
    ASSERT_TRUE(ctrl.Insert(small));
    // No room for one more page: the write cannot complete.
    ASSERT_EQ(sqlite3_exec(m_db.GetHandle(),
                           ("PRAGMA max_page_count = " + Scalar("PRAGMA page_count") + ";").c_str(), nullptr, nullptr,
                           nullptr),
              SQLITE_OK);
    CKytCustomProtocol big;
    // 2000 steps at 8 bytes each make a 16000-byte blob, and the limit allows no page beyond the
    // current count.
    big.Steps.assign(2000, {60, 100});
    EXPECT_FALSE(ctrl.Insert(big));
    ASSERT_EQ(m_reporter.Messages.size(), 1);
    EXPECT_TRUE(m_reporter.Messages[0].contains("full")) << m_reporter.Messages[0].toStdString();
    // The full-disk error is reported once, and the failed insert leaves only the first row.
    EXPECT_EQ(Scalar("SELECT count(*) FROM Torvan551Protocols"), "1");
}
