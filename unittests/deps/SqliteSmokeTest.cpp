// The SQLite library as built here: encryption with a 16-byte key works end to end.
#include "support/TempDir.h"

#include <sqlite3.h>

#include <QFile>

#include <gtest/gtest.h>

#include <string>

namespace {

// The 16 bytes handed to sqlite3_key when the file is created and again when it is reopened; the
// rows can be read back only because the same array is used both times.
const unsigned char kKey[16] = {0x3f, 0x9a, 0x61, 0xc0, 0x7b, 0xe2, 0x58, 0x4d,
                                0x0c, 0x96, 0xea, 0x13, 0x57, 0xb8, 0xf2, 0x4e};

// Opens or creates the file read-write and, when key is non-null, applies it with a fixed length
// of 16 before any statement runs. Failures are recorded as non-fatal expectations, so a handle is
// still returned to the caller.
sqlite3 *Open(const std::string &path, const unsigned char *key)
{
    sqlite3 *db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr), SQLITE_OK);
    if (key) {
        // The key has to be set right after opening and before the first statement, because it
        // decides how every page of the file is read.
        EXPECT_EQ(sqlite3_key(db, key, 16), SQLITE_OK);
    }
    return db;
}

// Runs the statements with no row callback and returns only the result code, so a test can compare
// it with SQLITE_NOTADB.
int Exec(sqlite3 *db, const char *sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

} // namespace

TEST(SqliteLibrary, EncryptedFileNeedsItsKey)
{
    TempDir dir;
    const std::string path = dir.File("enc.s3db").toStdString();

    sqlite3 *db = Open(path, kKey);
    ASSERT_EQ(Exec(db, "CREATE TABLE t(a INTEGER, b TEXT); INSERT INTO t VALUES (1, 'one'), (2, 'two');"), SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_close_v2(db);

    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // A plain SQLite file begins with the text "SQLite format 3", so an encrypted file must not
    // show it in its first 16 bytes.
    EXPECT_FALSE(f.read(16).startsWith("SQLite format 3"));
    f.close();

    db = Open(path, kKey);
    sqlite3_stmt *st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT a, b FROM t ORDER BY a", -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    std::string rows;
    // Each row appends its integer, its text and a semicolon, so the two inserted rows give
    // "1one;2two;".
    while (sqlite3_step(st) == SQLITE_ROW)
        rows += std::to_string(sqlite3_column_int(st, 0)) + reinterpret_cast<const char *>(sqlite3_column_text(st, 1)) + ";";
    sqlite3_finalize(st);
    sqlite3_close_v2(db);
    EXPECT_EQ(rows, "1one;2two;");

    db = Open(path, nullptr);
    // Without a key the encrypted pages do not parse, so the query fails as "not a database"
    // rather than with a missing table.
    EXPECT_EQ(Exec(db, "SELECT count(*) FROM t"), SQLITE_NOTADB);
    sqlite3_close_v2(db);

    // A second 16-byte key, different from kKey, gets the same "not a database" result as having
    // no key at all.
    unsigned char wrong[16] = {};
    db = Open(path, wrong);
    EXPECT_EQ(Exec(db, "SELECT count(*) FROM t"), SQLITE_NOTADB);
    sqlite3_close_v2(db);
}

TEST(SqliteLibrary, ThreadSafeBuild)
{
    EXPECT_EQ(sqlite3_threadsafe(), 1);
}
