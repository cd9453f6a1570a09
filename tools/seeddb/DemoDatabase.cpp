/*
 * Seeds an SQLite database file with demo groups, persons, one exercise protocol and a set of
 * tests. Write validates the spec, opens or creates the file, and inside one immediate transaction
 * creates the shared tables if absent. It then fills them only when Persons is empty, so running
 * it again on a seeded file adds no rows. Each row writer prepares one statement through the
 * Statement wrapper, binds per row and reuses it; the first failing writer stops the chain, rolls
 * back and leaves its message in error. Blob columns hold packed 32-bit values, least significant
 * byte first.
 */
#include "DemoDatabase.h"

#include <sqlite3.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// The shared schema of the tables written here, as every program that shares the file
// creates them.
constexpr const char *kSchema[] = {
    "CREATE TABLE IF NOT EXISTS Groups ( ID integer primary key not null, Name varchar(50), "
    "ContactLastName varchar(50), ContactFirstName varchar(25), ContactPhone varchar(20), "
    "ContactEmail varchar(50), Created double, AdditionalInfo text );",
    "CREATE TABLE IF NOT EXISTS Persons ( ID integer primary key not null, LastName varchar(75), "
    "FirstName varchar(50), StreetAddress varchar(50), PostCode varchar(50), Town varchar(50), "
    "Country varchar(50), Phone varchar(50), EMail varchar(50), GroupID integer, Sex varchar(1), "
    "DateOfBirth double, Height integer, Weight integer, Created double, AdditionalInfo text);",
    "CREATE TABLE IF NOT EXISTS Torvan551Protocols ( ID integer primary key not null, Created double, "
    "Name varchar(50), Creator varchar(50), AdditionalInfo text, Mode integer, Data blob );",
    "CREATE TABLE IF NOT EXISTS Torvan551AstrandTests ( ID integer primary key not null, PersonID integer, "
    "Created double, Name varchar(50), Supervisor varchar(50), AdditionalInfo text, PersonWeight double, "
    "MaxHeartRate integer, Workload integer, AcceptedHr integer, Misc integer, BorgOn boolean, "
    "WorkloadInfo blob, BorgScale blob, Data blob );",
};

// Holds the fixed person columns of one demo row. WritePersons leaves the address and contact
// columns empty.
struct DemoPerson
{
    const char *LastName;
    const char *FirstName;
    const char *Sex;
    double DateOfBirth; // day number
    int Height;         // cm
    int Weight;         // grams
};

// A dozen people of both sexes and of every age group the classification knows.
constexpr std::array<DemoPerson, 12> kPeople = {{
    {"Andersson", "Karin", "F", 31000.0, 168, 61000},
    {"Berg", "Lars", "M", 27500.0, 182, 84000},
    {"Carlsson", "Maja", "F", 35500.0, 171, 58000},
    {"Dahl", "Erik", "M", 24200.0, 177, 79000},
    {"Ek", "Sofia", "F", 29100.0, 163, 66000},
    {"Fors", "Johan", "M", 33800.0, 189, 91000},
    {"Gustafsson", "Anna", "F", 22700.0, 159, 70000},
    {"Holm", "Peter", "M", 36500.0, 175, 72000},
    {"Isaksson", "Lena", "F", 26400.0, 174, 68000},
    {"Jonsson", "Mats", "M", 30200.0, 180, 88000},
    {"Karlsson", "Eva", "F", 34100.0, 166, 55000},
    {"Lund", "Oskar", "M", 28300.0, 185, 82000},
}};

constexpr double kCreated = 45600.0; // mid-2024

// Owns one prepared statement and finalizes it on destruction. A failed prepare leaves the handle
// null, which Valid reports and which sqlite3_finalize accepts. Run executes one step that must
// finish without a result row, then resets the statement so the next row can bind and run again;
// bindings survive the reset.
class Statement
{
public:
    Statement(sqlite3 *db, const char *sql) { sqlite3_prepare_v2(db, sql, -1, &m_st, nullptr); }
    ~Statement() { sqlite3_finalize(m_st); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;
    bool Valid() const { return m_st != nullptr; }
    sqlite3_stmt *operator*() const { return m_st; }
    bool Run() { return sqlite3_step(m_st) == SQLITE_DONE && sqlite3_reset(m_st) == SQLITE_OK; }

private:
    sqlite3_stmt *m_st = nullptr;
};

// Appends v as four bytes, least significant first: 0x01020304 gives 04 03 02 01.
void AppendU32(std::string &blob, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        blob.push_back(char((v >> (8 * i)) & 0xFF));
}

// Runs SQL that returns no rows. On failure, error takes the message sqlite3_exec produced, or the
// connection's last error when none was produced, and the produced message is freed.
bool Exec(sqlite3 *db, const char *sql, std::string &error)
{
    char *message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    error = message ? message : sqlite3_errmsg(db);
    sqlite3_free(message);
    return false;
}

// Reads the message before the rollback, since ROLLBACK could replace the connection's last error.
// It returns false so it can end a chain of || and && calls.
bool Fail(sqlite3 *db, std::string &error)
{
    error = sqlite3_errmsg(db);
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
}

// Groups 1 and 2 get fixed names and later ones are "Group N", so three groups give Morning group,
// Evening group, Group 3. Every group shares the same contact values. The name is bound as
// transient because the string is rebuilt each pass.
bool WriteGroups(sqlite3 *db, const DemoDatabaseSpec &spec)
{
    Statement st(db, "INSERT INTO Groups (ID, Name, ContactLastName, ContactFirstName, ContactPhone, ContactEmail, "
                     "Created, AdditionalInfo) VALUES (?, ?, ?, ?, ?, ?, ?, '')");
    if (!st.Valid())
        return false;
    for (int g = 1; g <= spec.Groups; ++g) {
        std::string name = g == 1 ? "Morning group" : g == 2 ? "Evening group" : "Group " + std::to_string(g);
        sqlite3_bind_int(*st, 1, g);
        sqlite3_bind_text(*st, 2, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(*st, 3, "Nilsson", -1, SQLITE_STATIC);
        sqlite3_bind_text(*st, 4, "Ingrid", -1, SQLITE_STATIC);
        sqlite3_bind_text(*st, 5, "+46 8 123 456", -1, SQLITE_STATIC);
        sqlite3_bind_text(*st, 6, "ingrid.nilsson@example.org", -1, SQLITE_STATIC);
        sqlite3_bind_double(*st, 7, kCreated);
        if (!st.Run())
            return false;
    }
    return true;
}

bool WritePersons(sqlite3 *db, const DemoDatabaseSpec &spec)
{
    Statement st(db, "INSERT INTO Persons (ID, LastName, FirstName, StreetAddress, PostCode, Town, Country, Phone, "
                     "EMail, GroupID, Sex, DateOfBirth, Height, Weight, Created, AdditionalInfo) "
                     "VALUES (?, ?, ?, '', '', '', '', '', '', ?, ?, ?, ?, ?, ?, '')");
    if (!st.Valid())
        return false;
    // perGroup is the ceiling of Persons / Groups, so persons fill groups in consecutive blocks.
    // With 5 persons and 2 groups, perGroup is 3: persons 1 to 3 go to group 1, and 4 and 5 go to
    // group 2. With 0 persons it is 0, but the loop never runs.
    const int perGroup = (spec.Persons + spec.Groups - 1) / spec.Groups;
    for (int p = 1; p <= spec.Persons; ++p) {
        // Cycles through the twelve people. From person 13 on, the ID is appended to the last
        // name, so row 13 is "Andersson 13" and names stay distinct.
        const DemoPerson &person = kPeople[size_t(p - 1) % kPeople.size()];
        std::string last = person.LastName;
        if (p > int(kPeople.size()))
            last += " " + std::to_string(p);
        sqlite3_bind_int(*st, 1, p);
        sqlite3_bind_text(*st, 2, last.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(*st, 3, person.FirstName, -1, SQLITE_STATIC);
        sqlite3_bind_int(*st, 4, (p - 1) / perGroup + 1);
        sqlite3_bind_text(*st, 5, person.Sex, -1, SQLITE_STATIC);
        sqlite3_bind_double(*st, 6, person.DateOfBirth);
        sqlite3_bind_int(*st, 7, person.Height);
        sqlite3_bind_int(*st, 8, person.Weight);
        // Each person's Created value is 0.01 apart, giving distinct, ordered creation values.
        sqlite3_bind_double(*st, 9, kCreated + p * 0.01);
        if (!st.Run())
            return false;
    }
    return true;
}

// A warm-up, three rising power steps and an easy finish (mode 0: watts).
bool WriteProtocol(sqlite3 *db)
{
    std::string blob;
    // Each step adds two values, seconds then watts, so the five steps make a 40-byte blob.
    for (auto [seconds, watts] : {std::pair{120u, 50u}, {180u, 100u}, {180u, 125u}, {180u, 150u}, {120u, 75u}}) {
        AppendU32(blob, seconds);
        AppendU32(blob, watts);
    }
    Statement st(db, "INSERT INTO Torvan551Protocols (ID, Created, Name, Creator, AdditionalInfo, Mode, Data) "
                     "VALUES (1, ?, 'Steps 50-150 W', 'Demo', 'Warm-up, three rising steps, easy finish', 0, ?)");
    if (!st.Valid())
        return false;
    sqlite3_bind_double(*st, 1, kCreated);
    sqlite3_bind_blob(*st, 2, blob.data(), int(blob.size()), SQLITE_TRANSIENT);
    return st.Run();
}

bool WriteTests(sqlite3 *db, const DemoDatabaseSpec &spec)
{
    // With no tests, or no persons to assign them to, nothing is written and the call counts as
    // success.
    if (spec.Tests <= 0 || spec.Persons <= 0)
        return true;
    // Samples newest first, as the system stores them: elapsed second, heart rate,
    // power, force, pedal rate.
    std::string data;
    std::string workloads;
    // One sample block is built once and shared by every test, with s counting down. With
    // SamplesPerTest 3 the rows are (3, 103, 150, 0, 60), (2, 102, ...), (1, 101, ...), 20 bytes
    // each, and the workload blob holds three values. Heart rate cycles through 100 to 159 as s
    // grows.
    for (int s = spec.SamplesPerTest; s >= 1; --s) {
        for (uint32_t v : {uint32_t(s), uint32_t(100 + s % 60), 150u, 0u, 60u})
            AppendU32(data, v);
        AppendU32(workloads, 900);
    }
    // data and workloads are declared before st, so they outlive the statement, as the
    // SQLITE_STATIC blob bindings below require.
    Statement st(db, "INSERT INTO Torvan551AstrandTests (ID, PersonID, Created, Name, Supervisor, AdditionalInfo, "
                     "PersonWeight, MaxHeartRate, Workload, AcceptedHr, Misc, BorgOn, WorkloadInfo, Data) "
                     "VALUES (?, ?, ?, '', 'Demo', '', 72, 190, 900, 140, 1, 0, ?, ?)");
    if (!st.Valid())
        return false;
    for (int t = 0; t < spec.Tests; ++t) {
        sqlite3_bind_int(*st, 1, t + 1);
        // Tests cycle over persons: with 12 persons, test 13 belongs to person 1.
        sqlite3_bind_int(*st, 2, t % spec.Persons + 1);
        // Creation values start 10 above kCreated and are 0.001 apart.
        sqlite3_bind_double(*st, 3, kCreated + 10 + t * 0.001);
        sqlite3_bind_blob(*st, 4, workloads.data(), int(workloads.size()), SQLITE_STATIC);
        sqlite3_bind_blob(*st, 5, data.data(), int(data.size()), SQLITE_STATIC);
        if (!st.Run())
            return false;
    }
    return true;
}

} // namespace

bool DemoDatabase::Write(const std::string &path, const DemoDatabaseSpec &spec, std::string &error)
{
    // Bad specs are rejected before the file is touched. At least one group is needed because
    // WritePersons divides by Groups.
    if (spec.Groups < 1 || spec.Persons < 0 || spec.Tests < 0 || spec.SamplesPerTest < 1) {
        error = "groups must be at least 1, persons, tests and samples not negative";
        return false;
    }
    sqlite3 *db = nullptr;
    // On open failure a handle may still have been returned, carrying the message. Closing a null
    // handle does nothing, so both cases close.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        error = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        return false;
    }
    // Waits up to 5 s for another connection's lock instead of failing at once.
    sqlite3_busy_timeout(db, 5000);
    // BEGIN IMMEDIATE takes the write lock before the count, so no other writer can seed between
    // the check and the inserts.
    bool ok = Exec(db, "BEGIN IMMEDIATE", error);
    for (const char *sql : kSchema)
        ok = ok && Exec(db, sql, error);
    if (ok) {
        sqlite3_int64 persons = 0;
        {
            Statement count(db, "SELECT count(*) FROM Persons");
            if (count.Valid() && sqlite3_step(*count) == SQLITE_ROW)
                persons = sqlite3_column_int64(*count, 0);
        }
        // Any existing person skips seeding entirely, and the transaction then commits only the
        // table creation.
        if (persons == 0) {
            // Fail records the message and rolls back. ok then stays false, which skips the
            // COMMIT.
            ok = (WriteGroups(db, spec) && WritePersons(db, spec) && WriteProtocol(db) && WriteTests(db, spec))
                || Fail(db, error);
        }
    }
    ok = ok && Exec(db, "COMMIT", error);
    sqlite3_close(db);
    return ok;
}
