// Opening with the key sequence, and the on-disk format of encrypted files,
// checked against an independent implementation of the legacy codec.
#include "LegacyCipher.h"
#include "TestDb.h"

#include "core/AnsiText.h"
#include "core/CKytSettings.h"
#include "database/CKytDatabase_SQLite.h"
#include "database/DatabaseKeySequence.h"

#include <QDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

using DatabaseKeySequence::Outcome;

// The 16 bytes of the settings' built-in key as a QByteArray, the password from which LegacyCipher
// derives its key.
QByteArray BuiltInKey()
{
    return QByteArray(reinterpret_cast<const char *>(CKytSettings::kBuiltInKey.data()), 16);
}

const unsigned char *Bytes(const QByteArray &b)
{
    return reinterpret_cast<const unsigned char *>(b.constData());
}

// Writes one table through the system's database object with the given key (none: plain).
void CreateWithKey(const std::string &path, const std::optional<QByteArray> &key)
{
    // SetKey must come before Open for the new file to be written encrypted. A failing ASSERT here
    // returns from this helper only, and the calling test carries on.
    CKytDatabase_SQLite db("Kyt Database v.3.0");
    if (key)
        db.SetKey(Bytes(*key), int32_t(key->size()));
    ASSERT_TRUE(db.Open(path));
    ASSERT_EQ(sqlite3_exec(db.GetHandle(), "CREATE TABLE t(a INTEGER, b TEXT); INSERT INTO t VALUES (7, 'seven');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
}

// Page 1 of the file, decrypted without SQLite, is a whole SQLite header: the
// legacy layout encrypts bytes 16-23 too and uses 1024-byte pages, no reserve.
void ExpectLegacyFile(const std::string &path, const QByteArray &password)
{
    // The file must be a whole number of 1024-byte pages and must not show the plain header, so it
    // really is encrypted.
    const QByteArray file = ReadAll(path);
    ASSERT_GE(file.size(), 1024);
    EXPECT_EQ(file.size() % 1024, 0);
    EXPECT_FALSE(file.startsWith("SQLite format 3"));
    // Page 1 is decrypted as page number 1 with the key derived from the password. If bytes 16 to
    // 23 were left unencrypted, or the page size differed, the header checks below would fail.
    const QByteArray page1 = LegacyCipher::DecryptPage(LegacyCipher::DeriveKey(password), 1, file.left(1024));
    EXPECT_EQ(page1.left(16), QByteArray("SQLite format 3", 16));
    EXPECT_EQ(uint8_t(page1[16]), 0x04); // page size 1024, big-endian
    EXPECT_EQ(uint8_t(page1[17]), 0x00);
    EXPECT_EQ(uint8_t(page1[20]), 0);    // no reserved bytes per page
    // Bytes 21 to 23 hold values every valid SQLite header has, so they confirm the decryption
    // beyond the page-size field.
    EXPECT_EQ(page1.mid(21, 3), QByteArray("\x40\x20\x20", 3));
}

std::string ReadT(CKytDatabase_SQLite &db)
{
    sqlite3_stmt *st = nullptr;
    // Returns "<error>" when the table cannot be read. Otherwise each row becomes the number, the
    // text and ';', e.g. "7seven;".
    if (sqlite3_prepare_v2(db.GetHandle(), "SELECT a, b FROM t ORDER BY a", -1, &st, nullptr) != SQLITE_OK)
        return "<error>";
    std::string out;
    while (sqlite3_step(st) == SQLITE_ROW)
        out += std::to_string(sqlite3_column_int(st, 0)) + reinterpret_cast<const char *>(sqlite3_column_text(st, 1))
            + ";";
    sqlite3_finalize(st);
    return out;
}

struct PromptSpy
{
    std::optional<QString> Answer;
    int Calls = 0;
    // The returned prompt captures this, so the spy must outlive the Open call. Each call is
    // counted and returns Answer, where no value means the user cancelled.
    DatabaseKeySequence::PasswordPrompt Prompt()
    {
        return [this]() {
            ++Calls;
            return Answer;
        };
    }
};

} // namespace

TEST(LegacyFormat, FilesTheSystemEncryptsAreLegacyAes128)
{
    TempDir dir;
    const std::string path = dir.File("builtin.s3db").toStdString();
    CreateWithKey(path, BuiltInKey());
    ExpectLegacyFile(path, BuiltInKey());

    // Every page decrypts; the whole file is then a sound plain database.
    const std::string plain = dir.File("plain-copy.s3db").toStdString();
    // Decrypting every 1024-byte page on its own must yield a file that SQLite accepts in full.
    WriteAll(plain, LegacyCipher::DecryptFile(BuiltInKey(), ReadAll(path), 1024));
    RawConnection raw(plain);
    EXPECT_EQ(raw.Scalar("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(raw.Scalar("SELECT b FROM t WHERE a = 7"), "seven");
}

TEST(LegacyFormat, ReadsAFileEncryptedWithoutTheLibraryAndKeepsItsFormat)
{
    TempDir dir;
    const std::string plain = dir.File("plain.s3db").toStdString();
    {
        RawConnection raw(plain);
        // page_size 1024 matches the legacy layout. The 40 rows of 200 hex characters spread the
        // table over several pages, so pages other than page 1 must decrypt too.
        ASSERT_EQ(raw.Exec("PRAGMA page_size = 1024; CREATE TABLE t(a INTEGER, b TEXT);"
                           "INSERT INTO t VALUES (1, 'one'), (2, 'two');"),
                  SQLITE_OK);
        for (int i = 0; i < 40; ++i) // several pages
            ASSERT_EQ(raw.Exec("INSERT INTO t VALUES (100, hex(randomblob(100)));"), SQLITE_OK);
    }
    const std::string older = dir.File("older.s3db").toStdString();
    WriteAll(older, LegacyCipher::EncryptFile(BuiltInKey(), ReadAll(plain)));

    CKytDatabase_SQLite db("Kyt Database v.3.0");
    PromptSpy spy;
    // The file opens with the built-in key alone, so Encryption is 1 and the user is never asked.
    const auto result = DatabaseKeySequence::Open(db, older, spy.Prompt());
    ASSERT_TRUE(result.Ok()) << result.Error;
    EXPECT_EQ(result.Encryption, 1);
    EXPECT_EQ(spy.Calls, 0);
    // Only the first ten characters are compared, since the 40 rows with a = 100 follow them.
    EXPECT_EQ(ReadT(db).substr(0, 10), "1one;2two;");
    ASSERT_EQ(sqlite3_exec(db.GetHandle(), "INSERT INTO t VALUES (3, 'three'); DELETE FROM t WHERE a = 100;", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    // An index made at attachment is written in the same layout.
    ASSERT_TRUE(db.AddIndexesIfMissing({{"t_a", "t", "a"}})) << db.LastError();
    // After the writes, deletes and new index, the file must still be in the legacy layout.
    // Decrypting it back checks the content and that the index exists, because INDEXED BY fails on
    // an absent index.
    db.Close();

    ExpectLegacyFile(older, BuiltInKey());
    const std::string back = dir.File("back.s3db").toStdString();
    WriteAll(back, LegacyCipher::DecryptFile(BuiltInKey(), ReadAll(older), 1024));
    RawConnection raw(back);
    EXPECT_EQ(raw.Scalar("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(raw.Scalar("SELECT group_concat(b, ',') FROM (SELECT b FROM t ORDER BY a)"), "one,two,three");
    EXPECT_EQ(raw.Scalar("SELECT b FROM t INDEXED BY t_a WHERE a = 3"), "three");
}

TEST(LegacyFormat, RekeyKeepsTheLegacyLayout)
{
    TempDir dir;
    const std::string path = dir.File("rekey.s3db").toStdString();
    CreateWithKey(path, std::nullopt);
    // The typed password is encoded as Windows-1252, so the degree sign becomes a single byte.
    const QByteArray first = AnsiText::EncodeWindows1252(QStringLiteral("Passwort°1"));
    const QByteArray second("another secret");

    CKytDatabase_SQLite db("Kyt Database v.3.0");
    ASSERT_TRUE(db.Open(path));
    // Rekey on a plain file encrypts it and stores the new key in the object.
    ASSERT_TRUE(db.Rekey(Bytes(first), int32_t(first.size()))) << db.LastError();
    EXPECT_TRUE(db.HasKey());
    db.Close();
    ExpectLegacyFile(path, first);

    // The object keeps its key across Close, so reopening reads the file without setting the key
    // again.
    ASSERT_TRUE(db.Open(path));
    ASSERT_TRUE(db.IsReadable());
    ASSERT_TRUE(db.Rekey(Bytes(second), int32_t(second.size()))) << db.LastError();
    EXPECT_EQ(*db.GetKey(), std::vector<unsigned char>(second.begin(), second.end()));
    db.Close();
    ExpectLegacyFile(path, second);

    ASSERT_TRUE(db.Open(path));
    EXPECT_EQ(ReadT(db), "7seven;");
    // Rekey with no bytes decrypts the file and drops the key, so the plain header shows on disk
    // again.
    ASSERT_TRUE(db.Rekey(nullptr, 0));
    EXPECT_FALSE(db.HasKey());
    db.Close();
    EXPECT_TRUE(ReadAll(path).startsWith(QByteArray("SQLite format 3", 16)));
}

TEST(KeySequence, EachStepOpensItsOwnKindOfFile)
{
    TempDir dir;
    const QString typed = QStringLiteral("Grüße");
    const std::string plain = dir.File("plain.s3db").toStdString();
    const std::string builtin = dir.File("builtin.s3db").toStdString();
    const std::string typedFile = dir.File("typed.s3db").toStdString();
    const std::string fresh = dir.File("new.s3db").toStdString();
    CreateWithKey(plain, std::nullopt);
    CreateWithKey(builtin, BuiltInKey());
    CreateWithKey(typedFile, AnsiText::EncodeWindows1252(typed));

    struct Case { std::string path; int encryption; int prompts; };
    // The sequence tries no key, then the built-in key, then one prompt for a typed password. So
    // plain gives 0 without a prompt, built-in gives 1, typed gives 2 after one prompt, and a path
    // with no file is created plain. The typed file was keyed with the Windows-1252 bytes of the
    // answer, so it opens only if the sequence encodes the answer to the same bytes.
    const Case cases[] = {{plain, 0, 0}, {builtin, 1, 0}, {typedFile, 2, 1}, {fresh, 0, 0}};
    for (const Case &c : cases) {
        CKytDatabase_SQLite db("Kyt Database v.3.0");
        PromptSpy spy;
        spy.Answer = typed;
        const auto result = DatabaseKeySequence::Open(db, c.path, spy.Prompt());
        ASSERT_TRUE(result.Ok()) << c.path << ": " << result.Error;
        EXPECT_EQ(result.Encryption, c.encryption) << c.path;
        EXPECT_EQ(spy.Calls, c.prompts) << c.path;
        EXPECT_TRUE(db.IsReadable());
        // The object keeps a key only when the file needs one.
        EXPECT_EQ(db.HasKey(), c.encryption != 0);
    }
}

TEST(KeySequence, WrongOrCancelledPasswordFails)
{
    TempDir dir;
    const std::string path = dir.File("typed.s3db").toStdString();
    CreateWithKey(path, QByteArray("right"));

    // The prompt is called once, with no retry. A wrong password and an empty one both end as
    // WrongPassword, while no answer ends as Cancelled.
    struct Case { std::optional<QString> answer; Outcome outcome; };
    const Case cases[] = {
        {QStringLiteral("wrong"), Outcome::WrongPassword},
        {QString(), Outcome::WrongPassword}, // an empty password is a key of length 0
        {std::nullopt, Outcome::Cancelled},
    };
    for (const Case &c : cases) {
        CKytDatabase_SQLite db("Kyt Database v.3.0");
        PromptSpy spy;
        spy.Answer = c.answer;
        const auto result = DatabaseKeySequence::Open(db, path, spy.Prompt());
        EXPECT_EQ(result.Status, c.outcome);
        EXPECT_EQ(spy.Calls, 1);
        // On failure the connection is closed and no key is left in the object.
        EXPECT_EQ(db.GetHandle(), nullptr);
        EXPECT_FALSE(db.GetKey().has_value());
        // Nothing touches a connection that is not there.
        EXPECT_EQ(db.NextId("t"), 0);
        EXPECT_EQ(db.TableMissing("t"), -1);
        EXPECT_FALSE(db.IsReadable());
    }
}

TEST(KeySequence, LockedDamagedAndForeignFilesFailWithTheirOwnError)
{
    TempDir dir;
    const std::string locked = dir.File("locked.s3db").toStdString();
    CreateWithKey(locked, std::nullopt);
    // The holder's exclusive transaction keeps the file locked for the whole loop; the ROLLBACK at
    // the end releases it.
    RawConnection holder(locked);
    ASSERT_EQ(holder.Exec("BEGIN EXCLUSIVE; INSERT INTO t VALUES (8, 'eight');"), SQLITE_OK);

    const std::string text = dir.File("notes.s3db").toStdString();
    WriteAll(text, "These are notes, not a database.\n");
    const std::string damaged = dir.File("damaged.s3db").toStdString();
    QByteArray header("SQLite format 3", 16);
    // A valid header followed by filler bytes is still rejected as not a database.
    WriteAll(damaged, header + QByteArray(1024 - 16, '\x5a'));
    const std::string folder = dir.File("folder.s3db").toStdString();
    ASSERT_TRUE(QDir().mkdir(QString::fromStdString(folder)));
    const std::string noFolder = dir.File("missing/x.s3db").toStdString();

    struct Case { std::string path; Outcome outcome; int code; };
    // Files that open but cannot be read give Unreadable with SQLite's code. Paths that cannot be
    // opened at all give OpenFailed with SQLITE_CANTOPEN.
    const Case cases[] = {
        {locked, Outcome::Unreadable, SQLITE_BUSY},
        {text, Outcome::Unreadable, SQLITE_NOTADB},
        {damaged, Outcome::Unreadable, SQLITE_NOTADB},
        {folder, Outcome::OpenFailed, SQLITE_CANTOPEN},
        {noFolder, Outcome::OpenFailed, SQLITE_CANTOPEN},
    };
    for (const Case &c : cases) {
        CKytDatabase_SQLite db("Kyt Database v.3.0");
        // A small retry limit keeps the locked case from waiting long.
        db.SetBusyRetryLimit(5);
        PromptSpy spy;
        spy.Answer = QStringLiteral("anything");
        const auto result = DatabaseKeySequence::Open(db, c.path, spy.Prompt());
        EXPECT_EQ(result.Status, c.outcome) << c.path << ": " << result.Error;
        EXPECT_EQ(result.SqliteCode, c.code) << c.path << ": " << result.Error;
        EXPECT_FALSE(result.Error.empty()) << c.path;
        // None of these failures reaches the password prompt, and each leaves the object without a
        // connection.
        EXPECT_EQ(spy.Calls, 0) << c.path;
        EXPECT_EQ(db.GetHandle(), nullptr);
    }
    holder.Exec("ROLLBACK;");
}
