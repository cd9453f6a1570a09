// The import from the older program: its ten tables in a SQLite file of their own,
// blobs written byte by byte, imported into a target database of the fixture.
#include "DataManagerFixture.h"

#include "core/DayNumber.h"
#include "core/SafeFormat.h"
#include "core/TextCtrl.h"
#include "database/TQuery_SQLite.h"
#include "results/CKytAstrandDataCtrl.h"
#include "results/ResultBlobs.h"

#include <QFile>

#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <variant>

namespace {

// Writes each value as four bytes, least significant first; going through uint32_t keeps a
// negative value's bit pattern. For example, 300 becomes the bytes 2C 01 00 00.
QByteArray Ints(const std::vector<int32_t> &values)
{
    QByteArray out;
    for (int32_t v : values)
        for (int i = 0; i < 4; ++i)
            out.append(char((uint32_t(v) >> (8 * i)) & 0xFF));
    return out;
}

// Five integers a sample: elapsed second, heart rate, power, force, pedal rate.
QByteArray SampleBlob(const std::vector<int32_t> &seconds)
{
    std::vector<int32_t> words;
    // Each second s adds five words {s, 100 + s, 50, 7, 60}, so SampleBlob({1, 2}) is ten
    // integers, or 40 bytes.
    for (int32_t s : seconds)
        words.insert(words.end(), {s, 100 + s, 50, 7, 60});
    return Ints(words);
}

// Both ends are included, so Range(1, 125) has 125 values; a from greater than to gives an empty
// vector.
std::vector<int32_t> Range(int32_t from, int32_t to)
{
    std::vector<int32_t> out;
    for (int32_t s = from; s <= to; ++s)
        out.push_back(s);
    return out;
}

// One flag byte followed by the values as four-byte integers: Borg(1, {11, 12, 13}) is 13 bytes
// and Borg(2, {}) is one byte.
QByteArray Borg(char flag, const std::vector<int32_t> &values)
{
    return QByteArray(1, flag) + Ints(values);
}

using Cell = std::variant<std::nullptr_t, int64_t, double, const char *, QByteArray>;
using Row = std::vector<std::pair<const char *, Cell>>;

// The columns every old test table shares; each Create below appends the columns of its own kind.
const char *const kTestColumns = "Id integer, Created double, Supervisor varchar(50), AdditionalInfo text, "
                                 "PersonWeight integer, MaxHeartRate integer, DataFile blob, BorgScale blob";

// The older program's tables under a prefix, in a file of their own.
class OldTables
{
public:
    OldTables(const std::string &path, const std::string &prefix) : m_raw(path), m_prefix(prefix) {}

    // The prefixed name is quoted as a single identifier, so the prefix may hold spaces and
    // quotes.
    void Create(const char *name, const std::string &columns)
    {
        EXPECT_EQ(m_raw.Exec("CREATE TABLE " + Quoted(name) + " (" + columns + ")"), SQLITE_OK) << name;
    }
    void Drop(const char *name) { EXPECT_EQ(m_raw.Exec("DROP TABLE " + Quoted(name)), SQLITE_OK) << name; }

    // Builds one INSERT with a quoted column list and one ? per cell, then binds each cell by its
    // variant alternative. A nullptr cell binds nothing, and SQLite treats an unbound parameter as
    // NULL.
    void Insert(const char *name, const Row &row)
    {
        std::string columns, marks;
        for (const auto &cell : row) {
            // Double quotes let a column named Table, an SQL keyword, be used as it stands.
            columns += std::string(columns.empty() ? "" : ", ") + "\"" + cell.first + "\"";
            marks += marks.empty() ? "?" : ", ?";
        }
        const std::string sql = "INSERT INTO " + Quoted(name) + " (" + columns + ") VALUES (" + marks + ")";
        sqlite3_stmt *st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(m_raw.Handle(), sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sql;
        // SQLite parameters count from 1, hence i + 1. SQLITE_TRANSIENT makes SQLite copy text and
        // blobs, so temporaries in the row may be destroyed before the step.
        for (int i = 0; i < int(row.size()); ++i) {
            const Cell &c = row[size_t(i)].second;
            if (const auto *v = std::get_if<int64_t>(&c))
                sqlite3_bind_int64(st, i + 1, *v);
            else if (const auto *v = std::get_if<double>(&c))
                sqlite3_bind_double(st, i + 1, *v);
            else if (const auto *v = std::get_if<const char *>(&c))
                sqlite3_bind_text(st, i + 1, *v, -1, SQLITE_TRANSIENT);
            else if (const auto *v = std::get_if<QByteArray>(&c))
                sqlite3_bind_blob(st, i + 1, v->constData(), int(v->size()), SQLITE_TRANSIENT);
        }
        EXPECT_EQ(sqlite3_step(st), SQLITE_DONE) << sql;
        sqlite3_finalize(st);
    }

    std::string Scalar(const std::string &sql) { return m_raw.Scalar(sql); }
    // Lets tests reach an old table by the same prefixed name the import uses.
    std::string Quoted(const char *name) const { return QuoteIdentifier(m_prefix + name); }

private:
    // Kept open for the object's lifetime, so all statements above run on one connection.
    RawConnection m_raw;
    std::string m_prefix;
};

// Each test starts with the standard target file holding two settings rows, the ten old tables
// under "old_" in their own file, and the caller's groups with old IDs set.
class ImportTest : public DataManagerFixture
{
protected:
    // Passed as the import's last argument; each progress call is expected to hand it back as its
    // second value.
    static constexpr int kValue = 77;

    void SetUp() override
    {
        // Loads the English texts, so expected messages come from the same keys the manager
        // formats.
        ASSERT_TRUE(TextCtrl::Instance().LoadFile(QStringLiteral(TORVAN_ENGLISH_XML)));
        AttachStandardFile();
        // Person 2 has the settings the old table holds; person 3 has others.
        ASSERT_EQ(Exec("INSERT INTO Torvan551TestSettings VALUES (2, 40, 60, 0), (3, 33, 90, 0)"), SQLITE_OK);
        // The old tables live in a file of their own beside the target, which the import opens
        // separately.
        m_oldPath = m_dir.File(QStringLiteral("old.db")).toStdString();
        BuildOldTables(m_prefix);
        // The groups as a caller gives them: persons with this database's ID and
        // the older program's, and a group without persons between the two.
        for (const CKytGroup &group : m_manager.Groups()) {
            m_groups.push_back(group);
            // The size is 1 only right after the first copy, so exactly one empty group follows
            // the first group.
            if (m_groups.size() == 1)
                m_groups.emplace_back();
        }
        // Persons 1, 2 and 3 get old IDs 11, 12 and 13, matching the Id column of the old rows.
        // Person 4 gets an empty old ID and so no old data.
        for (CKytGroup &group : m_groups)
            for (CKytPerson *p = group.FirstPerson(); p; p = group.NextPerson())
                p->OldId = p->ID == 4 ? QString() : QString::number(10 + p->ID);
    }

    // Can be run again with another prefix, after which the same ten tables exist twice in the
    // file (see the prefix test).
    void BuildOldTables(const std::string &prefix)
    {
        OldTables old(m_oldPath, prefix);
        old.Create("Proto447", "ID varchar(10), Name varchar(50), Creator varchar(50), ProtocolInfo text, DataFile blob");
        // Four integers make two steps of two values each, stored as 16 bytes after import.
        const QByteArray twoSteps = Ints({60, 100, 120, 150});
        old.Insert("Proto447", {{"ID", "P1"}, {"Name", "Ramp"}, {"Creator", "Kim"}, {"ProtocolInfo", "i"},
                                {"DataFile", QByteArray("F") + twoSteps}});
        // Three integers make one and a half steps. The import keeps only the whole step, 8 bytes,
        // and the letter W gives mode 3.
        old.Insert("Proto447", {{"ID", "P2"}, {"Name", "Short"}, {"Creator", "Kim"}, {"ProtocolInfo", ""},
                                {"DataFile", QByteArray("W") + Ints({30, 2, 9}).left(13)}});
        // The letter x is no known mode, so this protocol gets mode 0.
        old.Insert("Proto447", {{"ID", "P3"}, {"Name", "Odd"}, {"DataFile", QByteArray("x") + Ints({10, 20})}});
        // Same content as P1 under another ID, so the import stores it only once, as Ramp.
        old.Insert("Proto447", {{"ID", "P1b"}, {"Name", "Ramp"}, {"Creator", "Kim"}, {"ProtocolInfo", "i"},
                                {"DataFile", QByteArray("F") + twoSteps}});

        // Table is quoted because it is a keyword; its values name old tables without the prefix.
        old.Create("Tags447", "ID integer, TestCreated double, \"Table\" varchar(20), Seconds integer, Info text");
        old.Insert("Tags447", {{"ID", int64_t(1)}, {"TestCreated", 45000.5}, {"Table", "Astra447"},
                               {"Seconds", int64_t(30)}, {"Info", "go"}});
        // Custom44 is mapped to the custom tests table, while Custom447 below is kept as written
        // (checked in the blob test).
        old.Insert("Tags447", {{"ID", int64_t(2)}, {"TestCreated", 45005.0}, {"Table", "Custom44"},
                               {"Seconds", int64_t(5)}, {"Info", "c"}});
        old.Insert("Tags447", {{"ID", int64_t(3)}, {"TestCreated", 45005.0}, {"Table", "Custom447"},
                               {"Seconds", int64_t(6)}, {"Info", "c"}});

        old.Create("Signa447", "ID integer, TestCreated double, \"Table\" varchar(20), Name varchar(50), DATA blob");
        // After the import, the target holds 16 bytes of this data under the mapped Astrand table
        // name.
        old.Insert("Signa447", {{"ID", int64_t(1)}, {"TestCreated", 45000.5}, {"Table", "Astra447"}, {"Name", "SpO2"},
                                {"DATA", QByteArray::fromHex("000000000000f03f0000000000000040aabbcc")}});

        old.Create("Setti447", "Id integer, SeatHeight integer, Rpm integer");
        // Old IDs 11 to 13 belong to persons 1 to 3; person 2's old values equal the ones already
        // stored.
        old.Insert("Setti447", {{"Id", int64_t(11)}, {"SeatHeight", int64_t(45)}, {"Rpm", int64_t(70)}});
        old.Insert("Setti447", {{"Id", int64_t(12)}, {"SeatHeight", int64_t(40)}, {"Rpm", int64_t(60)}});
        old.Insert("Setti447", {{"Id", int64_t(13)}, {"SeatHeight", int64_t(50)}, {"Rpm", int64_t(80)}});

        // No WorkloadInfo: the import adds it.
        old.Create("Astra447", std::string(kTestColumns) + ", WorkLoad integer, Rate integer, Misc integer");
        // The full Astrand test: 125 samples and Borg flag 1 with three values.
        old.Insert("Astra447", {{"Id", int64_t(11)}, {"Created", 45000.5}, {"Supervisor", "Sup"},
                                {"AdditionalInfo", "long"}, {"PersonWeight", int64_t(70)},
                                {"MaxHeartRate", int64_t(190)}, {"WorkLoad", int64_t(600)}, {"Rate", int64_t(140)},
                                {"Misc", int64_t(1)}, {"DataFile", SampleBlob(Range(1, 125))},
                                {"BorgScale", Borg(1, {11, 12, 13})}});
        // An earlier test whose samples contain an elapsed 0, with Borg flag 2.
        old.Insert("Astra447", {{"Id", int64_t(11)}, {"Created", 9999.25}, {"Supervisor", "Sup"},
                                {"AdditionalInfo", "short"}, {"DataFile", SampleBlob({1, 2, 0, 4, 5})},
                                {"BorgScale", Borg(2, {11, 12})}});
        // Person 3's Astrand test, without Borg data, in a later group.
        old.Insert("Astra447", {{"Id", int64_t(13)}, {"Created", 45100.0}, {"Supervisor", ""}, {"AdditionalInfo", ""},
                                {"DataFile", SampleBlob({1, 2})}});

        old.Create("WHO447", std::string(kTestColumns)
                                 + ", Misc integer, Power1 integer, Power2 integer, Power3 integer, Rate1 integer, "
                                   "Rate2 integer, Rate3 integer");
        // Uses the same samples and Borg values as the full Astrand test, to show that the two
        // kinds store the Borg values in different orders.
        old.Insert("WHO447", {{"Id", int64_t(11)}, {"Created", 45001.0}, {"Supervisor", "Sup"}, {"AdditionalInfo", ""},
                              {"Misc", int64_t(2)}, {"Power1", int64_t(50)}, {"Power2", int64_t(75)},
                              {"Power3", int64_t(100)}, {"Rate1", int64_t(100)}, {"Rate2", int64_t(110)},
                              {"Rate3", int64_t(120)}, {"DataFile", SampleBlob(Range(1, 125))},
                              {"BorgScale", Borg(1, {11, 12, 13})}});

        old.Create("YMCA447", std::string(kTestColumns)
                                  + ", Misc integer, Passed3 boolean, WorkLoad2 integer, WorkLoad3 integer, Rate1 "
                                    "integer, Rate2 integer, Rate3 integer");
        // Passed3 is the text "True", which the import stores as 1; this is person 2's only test.
        old.Insert("YMCA447", {{"Id", int64_t(12)}, {"Created", 45002.0}, {"Supervisor", "Sup"},
                               {"AdditionalInfo", "y"}, {"Misc", int64_t(1)}, {"Passed3", "True"},
                               {"WorkLoad2", int64_t(300)}, {"WorkLoad3", int64_t(450)}, {"Rate1", int64_t(101)},
                               {"DataFile", SampleBlob({1})}});

        old.Create("PWC447", std::string(kTestColumns)
                                 + ", Misc integer, HRLimit integer, StartWatt integer, IncreaseWatt integer, "
                                   "TimePeriod integer");
        // A PWC test without samples is still imported.
        old.Insert("PWC447", {{"Id", int64_t(13)}, {"Created", 45003.0}, {"Supervisor", "Sup"}, {"AdditionalInfo", ""},
                              {"Misc", int64_t(3)}, {"HRLimit", int64_t(130)}, {"StartWatt", int64_t(50)},
                              {"IncreaseWatt", int64_t(25)}, {"TimePeriod", int64_t(2)}});

        // Has WorkloadInfo: left as it is. Two values for three samples.
        old.Create("Man447", std::string(kTestColumns)
                                 + ", Misc integer, Distance integer, Kcal integer, Mode integer, WorkloadInfo blob");
        old.Insert("Man447", {{"Id", int64_t(11)}, {"Created", 45004.0}, {"Supervisor", "Sup"}, {"AdditionalInfo", ""},
                              {"Misc", int64_t(4)}, {"Distance", int64_t(1000)}, {"Kcal", int64_t(50)},
                              {"Mode", int64_t(1)}, {"DataFile", SampleBlob({1, 2, 3})},
                              {"WorkloadInfo", Ints({80, 90})}});

        old.Create("Custom447", std::string(kTestColumns) + ", Kcal integer, Misc integer, ProtocolID varchar(10)");
        // Refers to protocol P1 by its old ID, which the import turns into the new protocol's ID.
        old.Insert("Custom447", {{"Id", int64_t(11)}, {"Created", 45005.0}, {"Supervisor", "Sup"},
                                 {"AdditionalInfo", ""}, {"Kcal", int64_t(20)}, {"Misc", int64_t(5)},
                                 {"ProtocolID", "P1"}, {"DataFile", SampleBlob({1, 2})}});
        // P404 is no protocol in the old file, so this test's ProtocolID is stored as NULL.
        old.Insert("Custom447", {{"Id", int64_t(12)}, {"Created", 45006.0}, {"Supervisor", "Sup"},
                                 {"AdditionalInfo", ""}, {"ProtocolID", "P404"}});
    }

    // Opens the old file through its own query object and records each status text. Progress is
    // recorded unless the test supplies its own callback, and kValue is passed through.
    bool Import(const std::string &prefix, const CBaseKytDataManager::ImportProgress &progress = {})
    {
        TQuery_SQLite query(m_oldPath);
        EXPECT_TRUE(query.IsConnected());
        return m_manager.ImportOlderSoftware(
            prefix, m_groups, query, [&](const std::string &text) { m_statuses.push_back(text); },
            progress ? progress : [&](int counter, int value) { m_progress.push_back({counter, value}); }, kValue);
    }
    bool Import() { return Import(m_prefix); }

    // The count from the query, converted to an int.
    int Count(const char *table) { return std::stoi(Scalar(std::string("SELECT COUNT(*) FROM ") + table)); }
    // Row counts of each table the import writes, used to compare runs.
    std::map<std::string, int> Counts()
    {
        std::map<std::string, int> counts;
        for (const char *table : {"Torvan551AstrandTests", "Torvan551WHOTests", "Torvan551YMCATests",
                                  "Torvan551PWCTests", "Torvan551ManualTests", "Torvan551CustomTests",
                                  "Torvan551TestTags", "Torvan551TestSignals", "Torvan551TestSettings",
                                  "Torvan551Protocols"})
            counts[table] = Count(table);
        return counts;
    }

    // Every row of every table of the target, each value with its type; sorted.
    std::vector<std::string> AllRows()
    {
        // Each row becomes its table name followed, per column, by the SQLite type code and the
        // value, with blobs in hex. A change in type or in bytes therefore shows up as a different
        // string, and the sort prepares the rows for set_difference.
        RawConnection raw(m_path);
        std::vector<std::string> tables;
        sqlite3_stmt *st = nullptr;
        // Lists every table of the target by name, not only the ones the import writes.
        EXPECT_EQ(sqlite3_prepare_v2(raw.Handle(), "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name",
                                     -1, &st, nullptr),
                  SQLITE_OK);
        while (sqlite3_step(st) == SQLITE_ROW)
            tables.emplace_back(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        std::vector<std::string> rows;
        for (const std::string &table : tables) {
            const std::string sql = "SELECT * FROM " + QuoteIdentifier(table) + " ORDER BY rowid";
            EXPECT_EQ(sqlite3_prepare_v2(raw.Handle(), sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sql;
            while (sqlite3_step(st) == SQLITE_ROW) {
                std::string row = table;
                for (int c = 0; c < sqlite3_column_count(st); ++c) {
                    const int type = sqlite3_column_type(st, c);
                    row += "|" + std::to_string(type) + ":";
                    if (type == SQLITE_BLOB)
                        row += QByteArray(static_cast<const char *>(sqlite3_column_blob(st, c)),
                                          sqlite3_column_bytes(st, c)).toHex().toStdString();
                    else if (type != SQLITE_NULL)
                        row += reinterpret_cast<const char *>(sqlite3_column_text(st, c));
                }
                rows.push_back(row);
            }
            sqlite3_finalize(st);
        }
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    // A blob column of the target as integers.
    std::vector<int32_t> IntsOf(const std::string &sql)
    {
        RawConnection raw(m_path);
        sqlite3_stmt *st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(raw.Handle(), sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sql;
        std::vector<int32_t> values;
        // Only the first row is read; no row gives an empty vector.
        if (sqlite3_step(st) == SQLITE_ROW) {
            const auto *p = static_cast<const char *>(sqlite3_column_blob(st, 0));
            ResultBlobs::AppendInts(QByteArray(p, sqlite3_column_bytes(st, 0)), values);
        }
        sqlite3_finalize(st);
        return values;
    }
    std::vector<int32_t> SecondsOf(const std::string &sql)
    {
        const std::vector<int32_t> words = IntsOf(sql);
        std::vector<int32_t> seconds;
        // Every fifth word from index 0 is a sample's elapsed second. The condition i + 4 < size
        // drops a trailing incomplete sample, so 12 words give two seconds.
        for (size_t i = 0; i + 4 < words.size(); i += 5)
            seconds.push_back(words[i]);
        return seconds;
    }

    QString EnglishText(const char *key)
    {
        // Looks the key up under the manager's control name in whichever text file is loaded.
        return TextCtrl::Instance().GetText(QStringLiteral("CKytBDataManager"), QString::fromLatin1(key));
    }
    std::string NotImported(const std::string &table, const std::string &error)
    {
        // The status text the import gives for an old table it could not read, with the table name
        // and the SQLite error filled in.
        return SafeFormat::Format(EnglishText("_TableNotImported"), {table, error}).toStdString();
    }

    // One message naming the person; the group's later persons (Brown's YMCA
    // test) are left out, the next group is imported.
    void ExpectGroupSkippedAfter(const char *lastName)
    {
        // Expects one message only, built from the converting text with the first name and the
        // given last name. The YMCA table stays empty because person 2 was skipped, while person
        // 3's tests in the next group were imported.
        const QString expected = SafeFormat::Format(EnglishText("_ErrorConverting"),
                                                    {QStringLiteral("Eva"), QString::fromLatin1(lastName)});
        EXPECT_EQ(m_reporter.Messages, QStringList{expected});
        // Checks the formatting: the two names must stand side by side in the message.
        EXPECT_TRUE(expected.contains(QStringLiteral("Eva ") + QLatin1String(lastName))) << expected.toStdString();
        EXPECT_EQ(Count("Torvan551YMCATests"), 0);
        EXPECT_EQ(Count("Torvan551PWCTests"), 1);
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Torvan551AstrandTests WHERE PersonID = 3"), "1");
    }

    std::string m_prefix = "old_";
    std::string m_oldPath;
    // Passed to every import; the empty group stays in second place.
    std::list<CKytGroup> m_groups;
    std::vector<std::string> m_statuses;
    // One pair per progress call: the counter and the value.
    std::vector<std::pair<int, int>> m_progress;
};

// Importing twice writes each row once: the second run finds every test, tag, signal, setting and
// protocol already there.
TEST_F(ImportTest, ASecondRunOnTheSameTablesWritesNothing)
{
    ASSERT_TRUE(Import());
    const std::map<std::string, int> once = Counts();
    EXPECT_EQ(once, (std::map<std::string, int>{{"Torvan551AstrandTests", 3}, {"Torvan551WHOTests", 1},
                                                {"Torvan551YMCATests", 1}, {"Torvan551PWCTests", 1},
                                                {"Torvan551ManualTests", 1}, {"Torvan551CustomTests", 2},
                                                {"Torvan551TestTags", 3}, {"Torvan551TestSignals", 1},
                                                {"Torvan551TestSettings", 3}, {"Torvan551Protocols", 3}}));
    // A second run on unchanged tables. Each run makes three status calls, one per group, so six
    // texts are expected in all below.
    ASSERT_TRUE(Import());
    // The protocols too: an equal one is matched, whatever its creation time.
    EXPECT_EQ(Counts(), once);
    // Three protocols in ID order; P1b matched Ramp and was not stored.
    EXPECT_EQ(Scalar("SELECT group_concat(Name, ',') FROM (SELECT Name FROM Torvan551Protocols ORDER BY ID)"),
              "Ramp,Short,Odd");
    // Nothing failed: no table named, no message.
    EXPECT_EQ(m_statuses, std::vector<std::string>(6, EnglishText("_Tests").toStdString()));
    EXPECT_TRUE(m_reporter.Messages.isEmpty()) << m_reporter.Messages.join('\n').toStdString();

    // Settings: a new row, one that was there, one with other values kept.
    EXPECT_EQ(Scalar("SELECT SeatHeight || '/' || RPM FROM Torvan551TestSettings WHERE PersonID = 1"), "45/70");
    EXPECT_EQ(Scalar("SELECT SeatHeight || '/' || RPM FROM Torvan551TestSettings WHERE PersonID = 3"), "33/90");
}

TEST_F(ImportTest, UndatedTestsAreImportedOnceUnderTheTimeTheyGot)
{
    // The older program left Created empty or 0 now and then. Beside each kind's
    // dated tests: undated ones, some sharing supervisor and information with a
    // dated test, and two of one person that differ in one value only.
    OldTables old(m_oldPath, m_prefix);
    // The two ways an old row can be undated: SQL NULL and integer 0.
    const Cell null = nullptr, zero = int64_t(0);
    old.Insert("Astra447", {{"Id", int64_t(11)}, {"Created", null}, {"Supervisor", "Sup"}, {"AdditionalInfo", "long"},
                            {"WorkLoad", int64_t(500)}, {"DataFile", SampleBlob({1, 2, 3})}});
    old.Insert("WHO447", {{"Id", int64_t(11)}, {"Created", zero}, {"Supervisor", "Sup"}, {"AdditionalInfo", ""},
                          {"Power1", int64_t(40)}, {"DataFile", SampleBlob({1})}});
    old.Insert("YMCA447", {{"Id", int64_t(12)}, {"Created", zero}, {"Supervisor", "Sup"}, {"AdditionalInfo", "y"},
                           {"Passed3", "False"}, {"Rate1", int64_t(99)}, {"BorgScale", Borg(2, {})}});
    // Two undated PWC tests of person 3 that differ only in HRLimit; both must be kept.
    for (int64_t limit : {150, 170})
        old.Insert("PWC447", {{"Id", int64_t(13)}, {"Created", null}, {"Supervisor", "Sup"}, {"AdditionalInfo", ""},
                              {"HRLimit", limit}, {"StartWatt", int64_t(50)}, {"DataFile", SampleBlob({1, 2})}});
    old.Insert("Man447", {{"Id", int64_t(11)}, {"Created", null}, {"Supervisor", "Sup"}, {"AdditionalInfo", ""},
                          {"Distance", int64_t(800)}, {"WorkloadInfo", Ints({70})}, {"DataFile", SampleBlob({1})}});
    old.Insert("Custom447", {{"Id", int64_t(11)}, {"Created", zero}, {"Supervisor", "Sup"}, {"AdditionalInfo", ""},
                             {"ProtocolID", "P1"}, {"DataFile", SampleBlob({1, 2})}});

    const double before = DayNumber::Now() - 1.0 / 86400; // the stored time may be cut to the second
    ASSERT_TRUE(Import());
    const double after = DayNumber::Now();
    const std::map<std::string, int> added = {{"Torvan551AstrandTests", 1}, {"Torvan551WHOTests", 1},
                                              {"Torvan551YMCATests", 1},    {"Torvan551PWCTests", 2},
                                              {"Torvan551ManualTests", 1},  {"Torvan551CustomTests", 1}};
    // A row counts as stamped when its time lies between before and after, that is, when it got
    // the import's time. Every other row kept its old time.
    for (const auto &[table, undated] : added) {
        SCOPED_TRACE(table);
        RawConnection raw(m_path);
        sqlite3_stmt *st = nullptr;
        const std::string sql = "SELECT Created, Name FROM " + table;
        ASSERT_EQ(sqlite3_prepare_v2(raw.Handle(), sql.c_str(), -1, &st, nullptr), SQLITE_OK);
        int dated = 0, stamped = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            const double created = sqlite3_column_double(st, 0);
            const std::string name = reinterpret_cast<const char *>(sqlite3_column_text(st, 1));
            // The name is the stored time, so the person's list sorts as time does.
            const QString shown = DayNumber::ToDateTime(created).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
            EXPECT_EQ(name, shown.toStdString());
            (created >= before && created <= after ? stamped : dated)++;
        }
        sqlite3_finalize(st);
        EXPECT_EQ(stamped, undated); // the time of the import
        // Expected dated rows per kind: Astrand has three from set-up, Custom has two, and every
        // other kind has one.
        EXPECT_EQ(dated, table == "Torvan551AstrandTests" ? 3 : table == "Torvan551CustomTests" ? 2 : 1);
    }
    // The undated custom test points at its protocol like a dated one.
    EXPECT_EQ(Scalar("SELECT COUNT(DISTINCT ProtocolID) FROM Torvan551CustomTests WHERE PersonID = 1"), "1");

    // Again, on a freshly attached database: not one row changes, in any table.
    Attach(m_path);
    const std::vector<std::string> once = AllRows();
    ASSERT_TRUE(Import());
    const std::vector<std::string> twice = AllRows();
    std::vector<std::string> gone, come;
    // Computes differences in both directions on the sorted vectors; the size check below also
    // catches a duplicated row.
    std::set_difference(once.begin(), once.end(), twice.begin(), twice.end(), std::back_inserter(gone));
    std::set_difference(twice.begin(), twice.end(), once.begin(), once.end(), std::back_inserter(come));
    EXPECT_TRUE(gone.empty() && come.empty()) << "gone: " << testing::PrintToString(gone)
                                              << "\nnew: " << testing::PrintToString(come);
    EXPECT_EQ(twice.size(), once.size());
    EXPECT_TRUE(m_reporter.Messages.isEmpty()) << m_reporter.Messages.join('\n').toStdString();
}

// Checks how each old blob and column lands in the target after a single import.
TEST_F(ImportTest, OldBlobsAreStoredByTheirRules)
{
    ASSERT_TRUE(Import());
    const std::string astrand = "FROM Torvan551AstrandTests WHERE PersonID = 1 AND Created = ";
    // Samples up to the first elapsed 0, in the old order; Borg byte 2: on, no values;
    // WorkloadInfo added as the number 0: no values.
    EXPECT_EQ(SecondsOf("SELECT Data " + astrand + "9999.25"), std::vector<int32_t>({1, 2, 0}));
    // BorgOn is 1 while both blobs are NULL, so the flag is kept even though no values or
    // workloads were stored.
    EXPECT_EQ(Scalar("SELECT BorgOn || '/' || typeof(BorgScale) || '/' || typeof(WorkloadInfo) " + astrand
                     + "9999.25"),
              "1/null/null");
    // 125 samples give two Borg values: the Astrand test keeps them reversed, WHO in order.
    EXPECT_EQ(SecondsOf("SELECT Data " + astrand + "45000.5"), Range(1, 125));
    EXPECT_EQ(IntsOf("SELECT BorgScale " + astrand + "45000.5"), std::vector<int32_t>({12, 11}));
    EXPECT_EQ(IntsOf("SELECT BorgScale FROM Torvan551WHOTests"), std::vector<int32_t>({11, 12}));
    EXPECT_EQ(SecondsOf("SELECT Data FROM Torvan551WHOTests"), Range(1, 125));
    // Two workload values for three samples: two, nothing made up.
    EXPECT_EQ(IntsOf("SELECT WorkloadInfo FROM Torvan551ManualTests"), std::vector<int32_t>({80, 90}));

    // Columns of the kinds; the name is the creation time, sortable.
    EXPECT_EQ(Scalar("SELECT Name || '|' || Supervisor || '|' || AdditionalInfo || '|' || PersonWeight || '|' || "
                     "MaxHeartRate || '|' || Workload || '|' || AcceptedHr || '|' || Misc "
                     + astrand + "45000.5"),
              "2023-03-15 12:00:00|Sup|long|70.0|190|600|140|1");
    // The values run together: 50, 75, 100, then 100, 110, 120, then Misc 2.
    EXPECT_EQ(Scalar("SELECT Power1 || Power2 || Power3 || '|' || Rate1 || Rate2 || Rate3 || '|' || Misc FROM "
                     "Torvan551WHOTests"),
              "5075100|100110120|2");
    // Person 2 is reached through old ID 12; the Passed3 text True became 1.
    EXPECT_EQ(Scalar("SELECT PersonID || '|' || Passed3 || '|' || Workload2 || '|' || Workload3 || '|' || Rate1 "
                     "FROM Torvan551YMCATests"),
              "2|1|300|450|101");
    // Person 3's values run together: 130, 50, 25, 2 and Misc 3.
    EXPECT_EQ(Scalar("SELECT PersonID || '|' || HRLimit || StartWatt || IncreaseWatt || TimePeriod || Misc FROM "
                     "Torvan551PWCTests"),
              "3|130502523");
    // The old columns reach the manual table under the same names, with Misc 4.
    EXPECT_EQ(Scalar("SELECT Distance || '|' || KCal || '|' || Mode || '|' || Misc FROM Torvan551ManualTests"),
              "1000|50|1|4");

    // Protocols: the mode letter, a truncated last step dropped, an unknown letter 0.
    EXPECT_EQ(Scalar("SELECT group_concat(Name || ':' || Mode || ':' || length(Data), ',') FROM (SELECT * FROM "
                     "Torvan551Protocols ORDER BY ID)"),
              "Ramp:1:16,Short:3:8,Odd:0:8");
    // A custom test points at its protocol; one whose protocol is not there points nowhere.
    EXPECT_EQ(Scalar("SELECT (ProtocolID = (SELECT ID FROM Torvan551Protocols WHERE Name = 'Ramp')) || '|' || KCal "
                     "|| '|' || Misc FROM Torvan551CustomTests WHERE PersonID = 1"),
              "1|20|5");
    // The test that named P404 keeps no protocol.
    EXPECT_EQ(Scalar("SELECT typeof(ProtocolID) FROM Torvan551CustomTests WHERE PersonID = 2"), "null");

    // Tags and signals: the table names mapped, "Custom44" included, "Custom447" not.
    EXPECT_EQ(Scalar("SELECT group_concat(TableName, ',') FROM (SELECT TableName FROM Torvan551TestTags ORDER BY "
                     "ID)"),
              "Torvan551AstrandTests,Torvan551CustomTests,Custom447");
    // A single signal, now under the mapped table name.
    EXPECT_EQ(Scalar("SELECT TableName || '|' || SignalName || '|' || length(Data) FROM Torvan551TestSignals"),
              "Torvan551AstrandTests|SpO2|16");
}

// After reattaching, person 1's Astrand list is read in creation order, 9999.25 before 45000.5,
// though the old table held them the other way round.
TEST_F(ImportTest, ImportedTestsListInTheOrderTheyWereMade)
{
    ASSERT_TRUE(Import());
    Attach(m_path);
    std::vector<double> created;
    for (const CKytAstrand &t : m_manager.GetAstrandTests(m_manager.FindPersonById(1)))
        created.push_back(t.GetCreated());
    EXPECT_EQ(created, std::vector<double>({9999.25, 45000.5}));
}

// With the manual table gone, every other kind is still imported and nothing is written for manual
// tests.
TEST_F(ImportTest, AMissingOldTableIsNamedAndLeftOut)
{
    OldTables(m_oldPath, m_prefix).Drop("Man447");
    ASSERT_TRUE(Import());
    EXPECT_EQ(Count("Torvan551ManualTests"), 0);
    EXPECT_EQ(Count("Torvan551AstrandTests"), 3);
    EXPECT_EQ(Count("Torvan551YMCATests"), 1);
    EXPECT_EQ(Count("Torvan551PWCTests"), 1);
    EXPECT_EQ(Count("Torvan551CustomTests"), 2);
    // Named once, when the first person switched the kind off.
    const std::string named = NotImported("old_Man447", "no such table: old_Man447");
    EXPECT_EQ(std::count(m_statuses.begin(), m_statuses.end(), named), 1);
    // Four statuses: three for the groups plus the one naming the table.
    EXPECT_EQ(m_statuses.size(), 4u);
}

// Without the protocol table no protocol is written, both custom tests keep a NULL ProtocolID, and
// the protocols are the first thing the run reports on.
TEST_F(ImportTest, WithoutItsProtocolsACustomTestPointsNowhere)
{
    OldTables(m_oldPath, m_prefix).Drop("Proto447");
    ASSERT_TRUE(Import());
    EXPECT_EQ(Count("Torvan551Protocols"), 0);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Torvan551CustomTests WHERE ProtocolID IS NULL"), "2");
    EXPECT_EQ(m_statuses.front(), NotImported("old_Proto447", "no such table: old_Proto447"));
}

// A trigger refuses only the Ramp protocol. The other protocols are stored, and the custom test
// that used Ramp gets NULL.
TEST_F(ImportTest, AProtocolThatCouldNotBeWrittenIsNoCustomTestsProtocol)
{
    ASSERT_EQ(Exec("CREATE TRIGGER refuse BEFORE INSERT ON Torvan551Protocols WHEN NEW.Name = 'Ramp' "
                   "BEGIN SELECT RAISE(ABORT, 'refused'); END"),
              SQLITE_OK);
    ASSERT_TRUE(Import());
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Torvan551Protocols WHERE Name = 'Ramp'"), "0");
    EXPECT_NE(Count("Torvan551Protocols"), 0); // the others were written
    // The test of Ramp points nowhere rather than at an ID that was never stored.
    EXPECT_EQ(Scalar("SELECT typeof(ProtocolID) FROM Torvan551CustomTests WHERE PersonID = 1"), "null");
    // No custom test may keep an ID that no protocol row has.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Torvan551CustomTests WHERE ProtocolID IS NOT NULL AND ProtocolID NOT IN "
                     "(SELECT ID FROM Torvan551Protocols)"),
              "0");
    EXPECT_FALSE(m_reporter.Messages.isEmpty()); // the refusal was told
    // Cleared once the refusal has been checked.
    m_reporter.Messages.clear();
}

// The progress callback throws for the first person. The import still returns true and reports one
// converting message naming that person.
TEST_F(ImportTest, AFailingCallbackSkipsTheRestOfThatGroupOnly)
{
    ASSERT_TRUE(Import(m_prefix, [](int counter, int) {
        if (counter == 0)
            throw std::runtime_error("the caller's own failure");
    }));
    ExpectGroupSkippedAfter("Adams");
}

// An old Astrand row for old ID 12 with WorkLoad "abc" makes person 2 fail; persons 1 and 3 are
// unaffected.
TEST_F(ImportTest, AValueThatIsNoNumberSkipsTheRestOfThatGroupOnly)
{
    OldTables(m_oldPath, m_prefix).Insert("Astra447", {{"Id", int64_t(12)}, {"Created", 1.0}, {"WorkLoad", "abc"}});
    ASSERT_TRUE(Import());
    ExpectGroupSkippedAfter("Brown");
    // Person 1's two Astrand tests were written before person 2 failed.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Torvan551AstrandTests WHERE PersonID = 1"), "2");
}

// The reporter throws on the trigger's message, so the first person fails in the middle of a
// write. The rest of that group is skipped and the next group is imported.
TEST_F(ImportTest, AFailingInsertionSkipsTheRestOfThatGroupOnly)
{
    // The application's message box may throw; here it does for the refused row.
    struct ThrowingReporter : DatabaseErrorReporter
    {
        void ShowError(const QString &text) override
        {
            if (text.contains(QLatin1String("refused")))
                throw std::runtime_error(text.toStdString());
            Messages.append(text);
        }
        QStringList Messages;
    } reporter;
    // The trigger refuses Astrand inserts of person 1 only.
    ASSERT_EQ(Exec("CREATE TRIGGER refuse BEFORE INSERT ON Torvan551AstrandTests WHEN NEW.PersonID = 1 "
                   "BEGIN SELECT RAISE(ABORT, 'refused'); END"),
              SQLITE_OK);
    DatabaseErrors::SetReporter(&reporter);
    const bool ran = Import();
    // The fixture's reporter is put back before any assertion, so a failing ASSERT cannot leave
    // the local reporter installed after it goes out of scope.
    DatabaseErrors::SetReporter(&m_reporter);
    ASSERT_TRUE(ran);
    // Copied so the shared check sees the messages the local reporter kept.
    m_reporter.Messages = reporter.Messages;
    ExpectGroupSkippedAfter("Adams");
    // The refused write left no transaction open: later persons were written.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Torvan551AstrandTests WHERE PersonID = 1"), "0");
}

// Loads a hostile and then an unrelated translation file. Format specifiers in the text are kept
// as text, the two names fill the first two %s in order, and a missing key falls back to a fixed
// English text.
TEST_F(ImportTest, TheConvertingMessageIsFormattedSafely)
{
    TempDir texts;
    const QString file = texts.File(QStringLiteral("Hostile.xml"));
    for (const auto &[body, expected] : std::vector<std::pair<const char *, const char *>>{
             {"<Control name=\"CKytBDataManager\"><_ErrorConverting>%s %n %s %s</_ErrorConverting></Control>",
              "Eva %n Adams %s"},
             {"<Control name=\"Other\"><_X>x</_X></Control>",
              "The tests of Eva Adams could not be converted. The other persons of the group were not imported."}}) {
        SCOPED_TRACE(body);
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Writes the given body inside the translation root element; Truncate replaces the
        // previous round's contents.
        f.write(QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TorvanQX9Translation>") + body
                + "</TorvanQX9Translation>\n");
        f.close();
        ASSERT_TRUE(TextCtrl::Instance().LoadFile(file));
        m_reporter.Messages.clear();
        m_statuses.clear();
        // A thrown int, which is no std::exception, must still be caught and turned into the same
        // message.
        ASSERT_TRUE(Import(m_prefix, [](int counter, int) {
            if (counter == 0)
                throw 42; // not even a std::exception
        }));
        EXPECT_EQ(m_reporter.Messages, QStringList{QString::fromLatin1(expected)});
        // A status text must still be given, even with the unrelated text file loaded.
        EXPECT_FALSE(m_statuses.empty());
        EXPECT_FALSE(m_statuses.front().empty());
    }
    // TextCtrl is one shared instance, so the English texts are loaded again for the tests that
    // follow.
    ASSERT_TRUE(TextCtrl::Instance().LoadFile(QStringLiteral(TORVAN_ENGLISH_XML)));
}

// Progress counters 0 to 3 run across the groups; the empty middle group has no persons and adds
// no progress call.
TEST_F(ImportTest, StatusAndProgressCallsCountPersonsOverAllGroups)
{
    ASSERT_TRUE(Import());
    // Three groups, the middle one empty: a status call each, a progress call per person.
    EXPECT_EQ(m_statuses.size(), 3u);
    EXPECT_EQ(m_progress, (std::vector<std::pair<int, int>>{{0, kValue}, {1, kValue}, {2, kValue}, {3, kValue}}));
}

// A nested import started from a progress callback is refused each of the four times while the
// outer one finishes. A manager without a database, or with one that was never opened, refuses
// without calling either callback.
TEST_F(ImportTest, TheImportRefusesToRunTwiceOrWithoutADatabase)
{
    std::vector<bool> inner;
    ASSERT_TRUE(Import(m_prefix, [&](int, int) {
        EXPECT_TRUE(m_manager.IsImporting());
        inner.push_back(Import());
    }));
    // Four progress calls mean four nested attempts, all of them false.
    EXPECT_EQ(inner, std::vector<bool>(4, false));
    EXPECT_FALSE(m_manager.IsImporting());
    EXPECT_EQ(Count("Torvan551AstrandTests"), 3); // the outer run went on

    TQuery_SQLite query(m_oldPath);
    CKytBDataManager detached;
    int calls = 0;
    auto count = [&](auto &&...) { ++calls; };
    // No database is attached to this manager at all.
    EXPECT_FALSE(detached.ImportOlderSoftware(m_prefix, m_groups, query, count, count, 0));
    detached.AttachDatabase(std::make_unique<CKytDatabase_SQLite>("Kyt Database v.3.0")); // not open
    EXPECT_FALSE(detached.ImportOlderSoftware(m_prefix, m_groups, query, count, count, 0));
    EXPECT_EQ(calls, 0);
}

// Attaching a database from a progress callback makes the import stop and return false, and no
// Astrand test is written.
TEST_F(ImportTest, ADatabaseAttachedDuringTheRunStopsIt)
{
    bool attached = false;
    EXPECT_FALSE(Import(m_prefix, [&](int, int) {
        if (!attached) {
            attached = true;
            Attach(m_path); // as a database switch from an event handler would
        }
    }));
    EXPECT_FALSE(m_manager.IsImporting());
    EXPECT_EQ(Count("Torvan551AstrandTests"), 0);
    EXPECT_EQ(Count("Torvan551TestTags"), 3); // what came before stays
}

// A prefix is only ever used inside quoted identifiers.
TEST_F(ImportTest, APrefixIsANameNeverSql)
{
    // Quotes of both kinds in the prefix: the tables are found all the same.
    m_prefix = "it's \"old\" ";
    // Builds a second set of the ten tables under this prefix in the same file.
    BuildOldTables(m_prefix);
    ASSERT_TRUE(Import());
    EXPECT_EQ(Count("Torvan551AstrandTests"), 3);
    EXPECT_EQ(Count("Torvan551ManualTests"), 1);

    // A prefix that tries to be SQL names tables that do not exist, and that is all.
    m_statuses.clear();
    const std::string hostile = "x'; DROP TABLE Persons; --";
    ASSERT_TRUE(Import(hostile));
    // The Persons table still holds its four rows.
    EXPECT_EQ(Count("Persons"), 4);
    EXPECT_EQ(m_statuses.front(), NotImported(hostile + "Proto447", "no such table: " + hostile + "Proto447"));
    // Twenty tables: ten under "old_" from set-up and ten under the quoted prefix, none of them
    // dropped.
    EXPECT_EQ(OldTables(m_oldPath, m_prefix).Scalar("SELECT COUNT(*) FROM sqlite_master"), "20");
}

// A loaded protocol with its ID cleared and another creation time still matches the stored one,
// and the match writes the stored ID back into it. Changing one step value, dropping a step, or
// changing the mode, the creator's letter case or the additional information makes it match
// nothing.
TEST_F(ImportTest, ALoadedProtocolMatchesByItsContentNotItsTime)
{
    ASSERT_TRUE(Import());
    Attach(m_path);
    ASSERT_EQ(m_manager.CustomProtocols.size(), 3u);
    CKytCustomProtocol ramp = *std::find_if(m_manager.CustomProtocols.begin(), m_manager.CustomProtocols.end(),
                         [](const CKytCustomProtocol &p) { return p.Name == QLatin1String("Ramp"); });
    const int32_t id = ramp.ID;
    // With ID 0 and creation time 1.0, only content is left to match on.
    ramp.SetID(0);
    ramp.SetCreated(1.0);
    EXPECT_TRUE(m_manager.FindMatchingCustomProtocol(ramp));
    EXPECT_EQ(ramp.ID, id);

    for (const auto &change : std::vector<std::function<void(CKytCustomProtocol &)>>{
             [](CKytCustomProtocol &p) { p.Steps.back().Value = 151; },
             [](CKytCustomProtocol &p) { p.Steps.pop_back(); }, [](CKytCustomProtocol &p) { p.SetMode(0); },
             [](CKytCustomProtocol &p) { p.SetCreator(QStringLiteral("kim")); },
             [](CKytCustomProtocol &p) { p.SetAdditionalInfo(QString()); }}) {
        CKytCustomProtocol other = ramp;
        other.SetID(0);
        change(other);
        EXPECT_FALSE(m_manager.FindMatchingCustomProtocol(other));
        // Without a match the ID stays 0.
        EXPECT_EQ(other.ID, 0);
    }
}

// EnsureOldColumn adds a column to an old table only when it does not exist yet, filling every row
// with the given value. An existing column keeps its data, and an absent table or an invalid type
// gives false.
TEST_F(ImportTest, EnsureOldColumnAddsAMissingColumnOnly)
{
    OldTables old(m_oldPath, m_prefix);
    TQuery_SQLite query(m_oldPath);
    const std::string prefix = m_prefix;
    auto ensure = [&](const char *table, const char *column, const char *type, const char *value) {
        return CKytAstrandDataCtrl::EnsureOldColumn(prefix + table, column, type, value, query);
    };
    // There already: nothing changes.
    EXPECT_TRUE(ensure("Man447", "WorkloadInfo", "BLOB(0,2)", "0"));
    // The blob written in set-up is unchanged.
    EXPECT_EQ(old.Scalar("SELECT hex(WorkloadInfo) FROM " + old.Quoted("Man447")), "500000005A000000");
    // Missing: added and set; "4" (or no number) quoted, other numbers not.
    EXPECT_TRUE(ensure("Astra447", "WorkloadInfo", "BLOB(0,2)", "0"));
    // Each of the three old Astrand rows got the integer 0.
    EXPECT_EQ(old.Scalar("SELECT group_concat(typeof(WorkloadInfo) || WorkloadInfo) FROM " + old.Quoted("Astra447")),
              "integer0,integer0,integer0");
    EXPECT_TRUE(ensure("WHO447", "Extra", "BLOB(0,2)", "4"));
    EXPECT_EQ(old.Scalar("SELECT typeof(Extra) || Extra FROM " + old.Quoted("WHO447")), "text4");
    EXPECT_TRUE(ensure("PWC447", "Note", "text", "it's"));
    // The quote inside the value is escaped, and the text arrives intact.
    EXPECT_EQ(old.Scalar("SELECT Note FROM " + old.Quoted("PWC447")), "it's");
    EXPECT_TRUE(ensure("YMCA447", "Extra", "BLOB(0,2)", "-12"));
    EXPECT_EQ(old.Scalar("SELECT typeof(Extra) || Extra FROM " + old.Quoted("YMCA447")), "integer-12");
    // A table that is not there, or a type that is no type: false, nothing changed.
    EXPECT_FALSE(ensure("Nowhere", "WorkloadInfo", "BLOB(0,2)", "0"));
    // SQLite's ALTER TABLE ADD COLUMN rejects a PRIMARY KEY column, so the call fails and adds
    // nothing.
    EXPECT_FALSE(ensure("Custom447", "Extra", "integer PRIMARY KEY", "0"));
    EXPECT_EQ(old.Scalar("SELECT COUNT(*) FROM pragma_table_info('old_Custom447') WHERE name = 'Extra'"), "0");
}

} // namespace
