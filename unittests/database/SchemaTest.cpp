// What a new file holds after every controller has run once: the tables exactly
// as the older programs create them, and the default heart-rate factors.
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

#include <gtest/gtest.h>

#include <map>

namespace {

// Maps each table's name to the CREATE statement SQLite stored for it, so the whole schema can be
// compared in one check. EXPECT is used because gtest's ASSERT needs a function returning void.
std::map<std::string, std::string> StoredSchema(RawConnection &raw)
{
    std::map<std::string, std::string> tables;
    sqlite3_stmt *st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(raw.Handle(), "SELECT name, sql FROM sqlite_master WHERE type = 'table'", -1, &st,
                                 nullptr),
              SQLITE_OK);
    while (sqlite3_step(st) == SQLITE_ROW)
        tables[reinterpret_cast<const char *>(sqlite3_column_text(st, 0))] =
            reinterpret_cast<const char *>(sqlite3_column_text(st, 1));
    sqlite3_finalize(st);
    return tables;
}

} // namespace

TEST(Schema, NewFileGetsTheTablesAsTheOlderProgramsCreateThem)
{
    // Created first so that any error text reported while the tables are made is collected for the
    // last check.
    RecordingReporter reporter;
    TempDir dir;
    const std::string path = dir.File("new.s3db").toStdString();
    {
        CKytDatabase_SQLite db("Kyt Database v.3.0");
        ASSERT_TRUE(db.Open(path));
        // Each controller sets up its table on construction. The enclosing block destroys the
        // controllers and the database before the raw connection reads the file.
        CGroupKytDataCtrl groups(&db);
        CPersonKytDataCtrl persons(&db);
        CKytVersionDataCtrl version(&db);
        CKytTestrefDataCtrl refs(&db);
        CKytProtocolDataCtrl protocols(&db);
        CKytTagDataCtrl tags(&db);
        CKytTestSettingsDataCtrl settings(&db);
        CKytHrFactorDataCtrl factors(&db);
        CKytSignalsDataCtrl signalCtrl(&db);
        CKytRampProtocolDataCtrl ramps(&db);
    }
    // SQLite keeps the text of the statement without its closing semicolon.
    const std::map<std::string, std::string> expected = {
        {"Groups", "CREATE TABLE Groups ( ID integer primary key not null, Name varchar(50), ContactLastName "
                   "varchar(50), ContactFirstName varchar(25), ContactPhone varchar(20), ContactEmail varchar(50), "
                   "Created double, AdditionalInfo text )"},
        {"Persons", "CREATE TABLE Persons ( ID integer primary key not null, LastName varchar(75), FirstName "
                    "varchar(50), StreetAddress varchar(50), PostCode varchar(50), Town varchar(50), Country "
                    "varchar(50), Phone varchar(50), EMail varchar(50), GroupID integer, Sex varchar(1), DateOfBirth "
                    "double, Height integer, Weight integer, Created double, AdditionalInfo text)"},
        {"Torvan551Protocols", "CREATE TABLE Torvan551Protocols ( ID integer primary key not null, Created double, "
                               "Name varchar(50), Creator varchar(50), AdditionalInfo text, Mode integer, Data blob )"},
        {"Torvan551RampProtocols",
         "CREATE TABLE Torvan551RampProtocols ( ID integer primary key not null, Created double, Name varchar(50), "
         "Creator varchar(50), AdditionalInfo text, Mode integer, Warmup integer, WarmupDuration integer, "
         "WarmupWorkload integer, StepDuration integer, StepWorkload integer, Cooldown integer, CooldownDuration "
         "integer, CooldownWorkload integer, StartWorkload integer, StartWorkloadIncludesWeight integer)"},
        {"Torvan551HrFactor", "CREATE TABLE Torvan551HrFactor ( MaxHR integer, Age integer, Factor double)"},
        {"Torvan551TestTags", "CREATE TABLE Torvan551TestTags ( ID integer primary key not null, TestCreated double, "
                              "TableName varchar(50), Seconds integer, Info varchar(250) )"},
        {"Torvan551TestSignals", "CREATE TABLE Torvan551TestSignals ( ID integer primary key not null, TestCreated "
                                 "double, TableName varchar(50), SignalName varchar(50), Data blob )"},
        {"TestReferences", "CREATE TABLE TestReferences ( ID integer primary key not null, Created double, Software "
                           "varchar(100), TableName varchar(100))"},
        {"Torvan551TestSettings", "CREATE TABLE Torvan551TestSettings ( PersonID integer primary key not null, "
                                  "SeatHeight integer, RPM integer, RampProtocolID integer)"},
        {"SoftwareVersion", "CREATE TABLE SoftwareVersion ( Software varchar(100), Version varchar(50), Created "
                            "double, LastChange double)"},
    };
    RawConnection raw(path);
    EXPECT_EQ(StoredSchema(raw), expected);
    // A new file must use 1024-byte pages.
    EXPECT_EQ(raw.Scalar("PRAGMA page_size"), "1024");
    // The joined messages are printed on failure so the reported error is visible.
    EXPECT_TRUE(reporter.Messages.isEmpty()) << reporter.Messages.join('\n').toStdString();
}

TEST(Schema, DefaultHeartRateFactors)
{
    // Maximal heart rates 141 to 221, nine per line.
    const double factors[] = {
        0.58, 0.59, 0.59, 0.60, 0.60, 0.61, 0.61, 0.62, 0.62, 0.63, 0.63, 0.64, 0.64, 0.65, 0.65, 0.66, 0.66, 0.67,
        0.67, 0.68, 0.68, 0.69, 0.69, 0.70, 0.71, 0.71, 0.72, 0.73, 0.74, 0.75, 0.76, 0.77, 0.78, 0.79, 0.79, 0.80,
        0.81, 0.82, 0.83, 0.84, 0.85, 0.85, 0.86, 0.87, 0.88, 0.89, 0.90, 0.91, 0.92, 0.93, 0.94, 0.94, 0.95, 0.96,
        1.00, 1.00, 1.01, 1.02, 1.02, 1.03, 1.03, 1.04, 1.04, 1.05, 1.05, 1.06, 1.06, 1.07, 1.07, 1.08, 1.08, 1.09,
        1.09, 1.10, 1.10, 1.11, 1.11, 1.12, 1.12, 1.13, 1.13,
    };
    // Guards the list length against the 81 rates the loop checks.
    static_assert(std::size(factors) == 81);

    TempDir dir;
    const std::string path = dir.File("f.s3db").toStdString();
    CKytDatabase_SQLite db("Kyt Database v.3.0");
    ASSERT_TRUE(db.Open(path));
    CKytHrFactorDataCtrl ctrl(&db);

    sqlite3_stmt *st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db.GetHandle(), "SELECT MaxHR, Age, Factor FROM Torvan551HrFactor ORDER BY rowid", -1,
                                 &st, nullptr),
              SQLITE_OK);
    int i = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        // Stops the loop at once if the table holds more than 81 rows.
        ASSERT_LT(i, 81);
        // Row i is rate 141 + i, so the table must run from 141 to 221 without gaps, in insertion
        // order.
        const int hr = 141 + i;
        EXPECT_EQ(sqlite3_column_int(st, 0), hr);
        // Age is 220 minus the rate up to rate 205, and 1 above it: 170 gives 50, 205 gives 15 and
        // 206 gives 1.
        EXPECT_EQ(sqlite3_column_int(st, 1), hr <= 205 ? 220 - hr : 1) << hr;
        EXPECT_EQ(sqlite3_column_double(st, 2), factors[i]) << hr;
        ++i;
    }
    sqlite3_finalize(st);
    EXPECT_EQ(i, 81);

    struct Case { int hr; bool ok; int age; double factor; };
    // Rate 170 is index 29 in factors, giving 0.75. Rate 210 is above 205, so it gets age 1 and
    // index 69, giving 1.08. Rates 194 and 195 are where the factor steps from 0.96 to 1.00. Rates
    // 140 and 222 lie outside the table yet still return true, with age and factor set to -1.
    const Case cases[] = {{170, true, 50, 0.75}, {210, true, 1, 1.08}, {194, true, 26, 0.96}, {195, true, 25, 1.00},
                          {140, true, -1, -1.0}, {222, true, -1, -1.0}};
    for (const Case &c : cases) {
        int hr = c.hr;
        // Start values of 99 show the outputs are always written, and the rate is checked to stay
        // unchanged.
        int age = 99;
        double factor = 99.0;
        EXPECT_EQ(ctrl.GetFactor(hr, age, factor), c.ok);
        EXPECT_EQ(hr, c.hr);
        EXPECT_EQ(age, c.age) << c.hr;
        EXPECT_EQ(factor, c.factor) << c.hr;
    }

    // A second row for one rate, added by hand: the last one SQLite yields wins.
    ASSERT_TRUE(ctrl.Insert(170, 33, 0.5));
    int hr = 170;
    int age = 0;
    double factor = 0;
    EXPECT_TRUE(ctrl.GetFactor(hr, age, factor));
    EXPECT_EQ(age, 33);
    EXPECT_EQ(factor, 0.5);

    // An existing table is never refilled.
    ASSERT_EQ(sqlite3_exec(db.GetHandle(), "DELETE FROM Torvan551HrFactor WHERE MaxHR > 200", nullptr, nullptr, nullptr),
              SQLITE_OK);
    // 82 rows less the 21 rates from 201 to 221 leaves 61; a second controller on the same file
    // must not add them back.
    CKytHrFactorDataCtrl again(&db);
    RawConnection raw(path);
    // The rows are counted over a separate connection, so they are the rows actually stored in the
    // file.
    EXPECT_EQ(raw.Scalar("SELECT count(*) FROM Torvan551HrFactor"), "61");
}

TEST(Schema, HeartRateFactorTableIsAllOrNothing)
{
    RecordingReporter reporter;
    TempDir dir;
    CKytDatabase_SQLite db("Kyt Database v.3.0");
    ASSERT_TRUE(db.Open(dir.File("f.s3db").toStdString()));

    // A fault in the middle of the fill: the 41st insert cannot be compiled.
    struct Fault { int inserts = 0; } fault;
    // The authorizer runs while SQLite compiles each statement, and denying makes that compile
    // fail. A capture-less lambda is used because SQLite takes a plain C function pointer, with
    // the counter passed as the context.
    sqlite3_set_authorizer(
        db.GetHandle(),
        [](void *ctx, int action, const char *table, const char *, const char *, const char *) {
            auto *f = static_cast<Fault *>(ctx);
            if (action == SQLITE_INSERT && table && std::string(table) == "Torvan551HrFactor")
                return ++f->inserts > 40 ? SQLITE_DENY : SQLITE_OK;
            return SQLITE_OK;
        },
        &fault);
    {
        CKytHrFactorDataCtrl ctrl(&db);
    }
    // The first 40 rows do not survive: the table is gone rather than partly filled, so the next
    // start can tell it needs making. Exactly one error is reported.
    EXPECT_EQ(db.TableMissing("Torvan551HrFactor"), 1);
    EXPECT_EQ(reporter.Messages.size(), 1);

    // The next start finds it missing and makes it whole.
    sqlite3_set_authorizer(db.GetHandle(), nullptr, nullptr);
    CKytHrFactorDataCtrl ctrl(&db);
    int hr = 221;
    int age = 0;
    double factor = 0;
    // 221 is the last rate, so a factor of 1.13 shows the refill reached the end of the list.
    EXPECT_TRUE(ctrl.GetFactor(hr, age, factor));
    EXPECT_EQ(factor, 1.13);
}
