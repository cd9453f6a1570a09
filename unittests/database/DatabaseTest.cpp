// The database object on its own: paths, keys, identifiers, the change counter
// and the maintenance operations.
#include "RecordingReporter.h"
#include "support/ScopedEnv.h"
#include "TestDb.h"

#include "database/CKytDatabase_SQLite.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Each test gets a fresh database file in its own temporary folder, opened in SetUp; a failed open
// aborts the test. m_db is declared after m_dir, so it is destroyed first and closes the file
// before the folder goes.
class DatabaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_path = m_dir.File("kyt.s3db").toStdString();
        ASSERT_TRUE(m_db.Open(m_path));
    }

    // Runs SQL on the object's own connection, so the connection-level state the object sets up
    // applies: triggers, busy handling and attached databases. Returns the raw SQLite code.
    int Exec(const char *sql) { return sqlite3_exec(m_db.GetHandle(), sql, nullptr, nullptr, nullptr); }

    TempDir m_dir;
    std::string m_path;
    CKytDatabase_SQLite m_db{"Kyt Database v.3.0"};
};

} // namespace

TEST(DatabasePath, PlaceholderStandsForTheSharedDataFolder)
{
    {
        ScopedEnv all("ALLUSERSPROFILE", "/srv/ProgramData");
        // A leading %ALLUSERSPROFILE% is replaced by that variable's value and the backslashes
        // become '/'. A path without the placeholder, or with it anywhere but the start, comes
        // back unchanged.
        EXPECT_EQ(CKytDatabase_SQLite::ResolvePath("%ALLUSERSPROFILE%\\Data\\x.s3db"), "/srv/ProgramData/Data/x.s3db");
        EXPECT_EQ(CKytDatabase_SQLite::ResolvePath("/home/u/kyt.s3db"), "/home/u/kyt.s3db");
        EXPECT_EQ(CKytDatabase_SQLite::ResolvePath("/a/%ALLUSERSPROFILE%/b"), "/a/%ALLUSERSPROFILE%/b");
    }
    // With the variable unset, XDG_DATA_HOME takes its place; with that unset too, HOME plus
    // "/.local/share" does. ScopedEnv with nullptr unsets a variable until the end of its scope.
    ScopedEnv all("ALLUSERSPROFILE", nullptr);
    {
        ScopedEnv xdg("XDG_DATA_HOME", "/xdg/data");
        EXPECT_EQ(CKytDatabase_SQLite::ResolvePath("%ALLUSERSPROFILE%\\Data\\x.s3db"), "/xdg/data/Data/x.s3db");
    }
    ScopedEnv xdg("XDG_DATA_HOME", nullptr);
    ScopedEnv home("HOME", "/home/tester");
    EXPECT_EQ(CKytDatabase_SQLite::ResolvePath("%ALLUSERSPROFILE%\\x.s3db"), "/home/tester/.local/share/x.s3db");
}

TEST(DatabasePath, OpenUsesTheResolvedPath)
{
    TempDir dir;
    ScopedEnv all("ALLUSERSPROFILE", dir.Path().toUtf8().constData());
    CKytDatabase_SQLite db("Kyt Database v.3.0");
    // Before Open the file name is empty. After it, the name is the resolved path, and opening
    // creates the file.
    EXPECT_EQ(db.GetFileName(), "");
    ASSERT_TRUE(db.Open("%ALLUSERSPROFILE%\\x.s3db"));
    EXPECT_EQ(db.GetFileName(), dir.File("x.s3db").toStdString());
    EXPECT_TRUE(QFile::exists(dir.File("x.s3db")));
}

TEST(DatabaseKeys, StoredKeyRules)
{
    CKytDatabase_SQLite db("Kyt Database v.3.0");
    EXPECT_FALSE(db.HasKey());
    EXPECT_FALSE(db.GetKey().has_value());

    const unsigned char key[5] = {1, 0, 2, 0, 3}; // zero bytes are key bytes too
    // The key is kept by length, so zero bytes inside it count. A null pointer with length 0
    // leaves the stored key alone. A non-null pointer with length 0 stores an empty key, for which
    // GetKey has a value but HasKey is false. ClearKey removes the key altogether.
    EXPECT_TRUE(db.SetKey(key, 5));
    EXPECT_TRUE(db.SetKey(nullptr, 0)); // no bytes: the key stays
    EXPECT_TRUE(db.HasKey());
    EXPECT_EQ(*db.GetKey(), (std::vector<unsigned char>{1, 0, 2, 0, 3}));

    EXPECT_TRUE(db.SetKey(key, 0)); // an empty typed password
    EXPECT_TRUE(db.GetKey().has_value());
    EXPECT_TRUE(db.GetKey()->empty());
    EXPECT_FALSE(db.HasKey());

    EXPECT_TRUE(db.ClearKey());
    EXPECT_FALSE(db.GetKey().has_value());
}

TEST(DatabaseKeys, EncryptedFileOpensWithoutKeyButIsNotReadable)
{
    TempDir dir;
    const std::string path = dir.File("enc.s3db").toStdString();
    const unsigned char key[3] = {'a', 'b', 'c'};
    {
        CKytDatabase_SQLite db("Kyt Database v.3.0");
        // The key must be set before Open for the file to be created encrypted. The scope closes
        // the connection so the file is complete before the next open.
        db.SetKey(key, 3);
        ASSERT_TRUE(db.Open(path));
        ASSERT_EQ(sqlite3_exec(db.GetHandle(), "CREATE TABLE t(x);", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    CKytDatabase_SQLite db("Kyt Database v.3.0");
    // Opening succeeds without the key; the failure appears only on the first read, as
    // SQLITE_NOTADB.
    ASSERT_TRUE(db.Open(path));
    EXPECT_FALSE(db.IsReadable());
    EXPECT_EQ(db.CheckReadable(), SQLITE_NOTADB);
    db.SetKey(key, 3);
    // Open on an already open object reconnects, using the key now stored.
    ASSERT_TRUE(db.Open(path)); // the same object, opened again
    EXPECT_TRUE(db.IsReadable());
    EXPECT_EQ(db.TableMissing("t"), 0);
}

TEST_F(DatabaseTest, TablesAndIdentifiers)
{
    ASSERT_EQ(Exec("CREATE TABLE Groups (ID integer primary key not null, Name text);"), SQLITE_OK);
    // TableMissing returns 0 for a present table and 1 for an absent one, comparing names
    // case-sensitively.
    EXPECT_EQ(m_db.TableMissing("Groups"), 0);
    EXPECT_EQ(m_db.TableMissing("groups"), 1); // case-sensitive
    EXPECT_EQ(m_db.TableMissing("Nothing"), 1);

    // NextId is the largest ID plus one: 1 for an empty table, 42 with IDs 41 and 7. An absent
    // table gives 0. Unlike TableMissing, this follows SQL's case-insensitive name rules.
    EXPECT_EQ(m_db.NextId("Groups"), 1);
    ASSERT_EQ(Exec("INSERT INTO Groups VALUES (41, 'a'), (7, 'b');"), SQLITE_OK);
    EXPECT_EQ(m_db.NextId("Groups"), 42);
    EXPECT_EQ(m_db.NextId("GROUPS"), 42); // SQL names are not case-sensitive
    EXPECT_EQ(m_db.NextId("Missing"), 0);
}

TEST_F(DatabaseTest, ChangeCounterOwnAndForeignChanges)
{
    ASSERT_EQ(Exec("CREATE TABLE Persons (ID integer primary key, LastName text);"
                   "CREATE TABLE Torvan551Protocols (ID integer primary key, Name text);"),
              SQLITE_OK);
    // AddChangeCounter returns 0 when it adds the triggers and -1 when this connection already has
    // them.
    ASSERT_EQ(m_db.AddChangeCounter("Persons"), 0);
    ASSERT_EQ(m_db.AddChangeCounter("Torvan551Protocols"), 0);
    EXPECT_EQ(m_db.AddChangeCounter("Persons"), -1); // the triggers already exist

    // Reopening drops the triggers, which belong to the connection. counter_table stays in the
    // file, so the counter can be added again.
    ASSERT_TRUE(m_db.Open(m_path)); // a file that has counter_table
    ASSERT_EQ(m_db.AddChangeCounter("Persons"), 0);
    ASSERT_EQ(m_db.AddChangeCounter("Torvan551Protocols"), 0);
    int n = -1;
    // On success ReadChangeCounter returns 1 and writes the shared count to n.
    ASSERT_EQ(m_db.ReadChangeCounter(n), 1);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(CKytDatabase_SQLite::OwnChangeCount(), 0);

    // Own changes of Persons raise both counts.
    ASSERT_EQ(Exec("INSERT INTO Persons VALUES (1, 'a'); UPDATE Persons SET LastName = 'b';"), SQLITE_OK);
    // The insert and the update each add one, taking n from 0 to 2. The process-wide own count
    // also reaches 2, so IsUnchanged sees only own changes.
    m_db.ReadChangeCounter(n);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(CKytDatabase_SQLite::OwnChangeCount(), 2);
    EXPECT_TRUE(m_db.IsUnchanged());

    // Other tables raise only the shared counter.
    ASSERT_EQ(Exec("INSERT INTO Torvan551Protocols VALUES (1, 'p');"), SQLITE_OK);
    // The Protocols insert moves n to 3 while the own count stays 2. IsUnchanged reports this
    // change once, then, having caught up, reports none.
    EXPECT_FALSE(m_db.IsUnchanged());
    EXPECT_TRUE(m_db.IsUnchanged());

    // Another program with its own triggers on the same file.
    RawConnection other(m_path);
    ASSERT_EQ(other.Exec("CREATE TEMP TRIGGER Persons_counter_trigger_delete AFTER DELETE ON Persons FOR EACH ROW "
                         "BEGIN UPDATE counter_table SET n = n + 1; END;"),
              SQLITE_OK);
    // The other connection's delete of the one Persons row raises n to 4 through its own trigger,
    // and counter_table keeps a single row.
    ASSERT_EQ(other.Exec("DELETE FROM Persons;"), SQLITE_OK);
    EXPECT_FALSE(m_db.IsUnchanged());
    EXPECT_TRUE(m_db.IsUnchanged());
    EXPECT_EQ(other.Scalar("SELECT n FROM counter_table"), "4");
    EXPECT_EQ(other.Scalar("SELECT count(*) FROM counter_table"), "1");
}

TEST_F(DatabaseTest, CounterTableOutlivesTheObject)
{
    ASSERT_EQ(Exec("CREATE TABLE Groups (ID integer primary key);"), SQLITE_OK);
    {
        CKytDatabase_SQLite db("Kyt Database v.3.0");
        ASSERT_TRUE(db.Open(m_path));
        ASSERT_EQ(db.AddChangeCounter("Groups"), 0);
        ASSERT_EQ(sqlite3_exec(db.GetHandle(), "INSERT INTO Groups VALUES (1);", nullptr, nullptr, nullptr), SQLITE_OK);
        // Dropping is refused, so the count written through this object and the table's exact
        // definition stay in the file after the object is gone.
        EXPECT_EQ(db.DropChangeCounter(), -1); // refused, on purpose
    }
    RawConnection raw(m_path);
    EXPECT_EQ(raw.Scalar("SELECT n FROM counter_table"), "1");
    EXPECT_EQ(raw.Scalar("SELECT sql FROM sqlite_master WHERE name = 'counter_table'"),
              "CREATE TABLE counter_table(n INTEGER)");
}

TEST_F(DatabaseTest, MaintenanceOperations)
{
    RecordingReporter reporter;
    std::string text = "before\n";
    // IntegrityCheck appends SQLite's result lines to the text it is given rather than replacing
    // it.
    EXPECT_TRUE(m_db.IntegrityCheck(text));
    EXPECT_EQ(text, "before\nok\n");
    EXPECT_TRUE(m_db.Vacuum());
    // The user version comes back as text, "0" for a new file.
    EXPECT_EQ(m_db.GetUserVersion(), std::optional<std::string>("0"));
    ASSERT_EQ(Exec("PRAGMA user_version = 12;"), SQLITE_OK);
    EXPECT_EQ(m_db.GetUserVersion(), std::optional<std::string>("12"));
    EXPECT_EQ(m_db.GetVersion(), std::optional<std::string>(sqlite3_libversion()));

    EXPECT_TRUE(m_db.BeginTransaction());
    ASSERT_EQ(Exec("CREATE TABLE t(x);"), SQLITE_OK);
    // Rollback undoes the table creation while Commit keeps it. A second Commit with no open
    // transaction fails.
    EXPECT_TRUE(m_db.Rollback());
    EXPECT_EQ(m_db.TableMissing("t"), 1);
    EXPECT_TRUE(m_db.BeginTransaction());
    ASSERT_EQ(Exec("CREATE TABLE t(x);"), SQLITE_OK);
    EXPECT_TRUE(m_db.Commit());
    EXPECT_EQ(m_db.TableMissing("t"), 0);
    EXPECT_FALSE(m_db.Commit()); // no transaction open

    // Attach really attaches, and a file name with a quote is only data.
    const std::string other = m_dir.File("it's other.s3db").toStdString();
    {
        RawConnection raw(other);
        ASSERT_EQ(raw.Exec("CREATE TABLE o(v); INSERT INTO o VALUES (5);"), SQLITE_OK);
    }
    // Attach returns 1 on success. The read from old.o shows that the quote in the file name did
    // not end an SQL string literal.
    EXPECT_EQ(m_db.Attach(other, "old"), 1);
    RawConnection check(m_path);
    sqlite3_stmt *st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(m_db.GetHandle(), "SELECT v FROM old.o", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(st, 0), 5);
    sqlite3_finalize(st);
    // Detaching a name that is no longer attached returns 0.
    EXPECT_EQ(m_db.Detach("old"), 1);
    EXPECT_EQ(m_db.Detach("old"), 0);
    // No maintenance step reported anything to the user.
    EXPECT_TRUE(reporter.Messages.isEmpty());
}

TEST(DatabaseClosed, EveryOperationFailsSafely)
{
    RecordingReporter reporter;
    CKytDatabase_SQLite db("Kyt Database v.3.0");
    // A path under a folder that does not exist cannot be opened, and LastError keeps the reason.
    EXPECT_FALSE(db.Open("/nonexistent-folder/for/sure/x.s3db"));
    EXPECT_FALSE(db.LastError().empty());
    // The second pass runs after Close, so it shows that Close on a closed object changes nothing.
    // Each call returns its failure value, -1, 0, false or no value depending on its return type.
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(db.GetHandle(), nullptr);
        EXPECT_EQ(db.TableMissing("Groups"), -1);
        EXPECT_EQ(db.NextId("Groups"), 0);
        EXPECT_EQ(db.AddChangeCounter("Groups"), -1);
        EXPECT_EQ(db.DropChangeCounter(), -1);
        int n = 17;
        EXPECT_EQ(db.ReadChangeCounter(n), 0);
        // ReadChangeCounter leaves its output untouched when it fails.
        EXPECT_EQ(n, 17);
        EXPECT_FALSE(db.GetVersion().has_value());
        std::string text;
        EXPECT_FALSE(db.IntegrityCheck(text));
        EXPECT_FALSE(db.Vacuum());
        EXPECT_FALSE(db.GetUserVersion().has_value());
        EXPECT_EQ(db.Attach("x", "y"), 0);
        EXPECT_EQ(db.Detach("y"), 0);
        EXPECT_FALSE(db.BeginTransaction());
        EXPECT_FALSE(db.Commit());
        EXPECT_FALSE(db.Rollback());
        EXPECT_FALSE(db.Rekey(nullptr, 0));
        EXPECT_FALSE(db.IsReadable());
        db.Close();
    }
    // None of these failures is reported to the user.
    EXPECT_TRUE(reporter.Messages.isEmpty());
}

TEST_F(DatabaseTest, BusyHandlerGivesUpAtItsLimit)
{
    ASSERT_EQ(Exec("CREATE TABLE t(x);"), SQLITE_OK);
    EXPECT_EQ(m_db.GetBusyRetryLimit(), CKytDatabase_SQLite::kDefaultBusyRetryLimit);
    // With the retry limit lowered, a write blocked by another connection's exclusive transaction
    // returns SQLITE_BUSY instead of waiting on, and CheckReadable reports the same code. Once the
    // holder commits, the write goes through.
    m_db.SetBusyRetryLimit(20);
    RawConnection holder(m_path);
    ASSERT_EQ(holder.Exec("BEGIN EXCLUSIVE; INSERT INTO t VALUES (1);"), SQLITE_OK);
    EXPECT_EQ(Exec("INSERT INTO t VALUES (2);"), SQLITE_BUSY);
    EXPECT_EQ(m_db.CheckReadable(), SQLITE_BUSY);
    holder.Exec("COMMIT;");
    EXPECT_EQ(Exec("INSERT INTO t VALUES (2);"), SQLITE_OK);
}

TEST_F(DatabaseTest, IntegrityCheckReportsADamagedPage)
{
    ASSERT_EQ(Exec("CREATE TABLE t(x TEXT); CREATE INDEX tx ON t(x);"), SQLITE_OK);
    for (int i = 0; i < 50; ++i) {
        // 7919 and 50 share no factor, so i * 7919 % 50 visits each of 0 to 49 once in a scattered
        // order. printf pads each value to 80 digits, spreading rows and index entries over
        // several pages.
        const std::string sql = "INSERT INTO t VALUES (printf('%080d', " + std::to_string(i * 7919 % 50) + "));";
        ASSERT_EQ(Exec(sql.c_str()), SQLITE_OK);
    }
    // Closed first so that no open connection holds the file while its bytes change.
    m_db.Close();
    // Overwrite the middle of the table's pages, leaving page 1 alone.
    QByteArray bytes = ReadAll(m_path);
    ASSERT_GT(bytes.size(), 4 * 1024);
    // Bytes 2148 to 3071 become 0x11; the earlier assertion that the file exceeds 4096 bytes keeps
    // this range inside it.
    for (qsizetype i = 2 * 1024 + 100; i < 3 * 1024; ++i)
        bytes[i] = char(0x11);
    WriteAll(m_path, bytes);

    // Created after the damage, so it records only what Open and IntegrityCheck report.
    RecordingReporter reporter;
    ASSERT_TRUE(m_db.Open(m_path));
    std::string text;
    // SQLite lists the damage, then gives up on the malformed file: both reach the user.
    EXPECT_FALSE(m_db.IntegrityCheck(text));
    EXPECT_EQ(text.rfind("*** in database main ***\n", 0), 0u) << text;
    ASSERT_EQ(reporter.Messages.size(), 1);
    EXPECT_TRUE(reporter.Messages[0].contains("malformed")) << reporter.Messages[0].toStdString();
}
