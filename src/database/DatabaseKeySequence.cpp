#include "database/DatabaseKeySequence.h"

#include "core/AnsiText.h"
#include "core/CKytSettings.h"
#include "database/CKytDatabase_SQLite.h"

#include <sqlite3.h>

#include <QFile>

#include <memory>

namespace DatabaseKeySequence {

namespace {

enum class Step { Readable, NextKey, Failed };

Step TryRead(CKytDatabase_SQLite &db, const std::string &path, Result &result)
{
    if (!db.Open(path)) {
        result.Status = Outcome::OpenFailed;
        result.SqliteCode = SQLITE_CANTOPEN;
        result.Error = db.LastError();
        return Step::Failed;
    }
    const int rc = db.CheckReadable();
    if (rc == SQLITE_OK)
        return Step::Readable;
    result.SqliteCode = rc;
    result.Error = db.LastError();
    result.Status = Outcome::Unreadable;
    return rc == SQLITE_NOTADB ? Step::NextKey : Step::Failed;
}

// An encrypted file is whole pages of noise. A file that shows the plain SQLite
// header, or whose size cannot be whole pages, is no encrypted database, so no
// key will open it and nobody should be asked for a password.
bool CouldBeEncrypted(const std::string &path)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = file.size();
    if (size < 512 || size % 512 != 0)
        return false;
    const QByteArray head = file.read(16);
    return head != QByteArray("SQLite format 3", 16);
}

Result Fail(CKytDatabase_SQLite &db, Result result)
{
    db.Close();
    db.ClearKey();
    return result;
}

Result Opened(int encryption)
{
    Result result;
    result.Status = Outcome::Opened;
    result.Encryption = encryption;
    return result;
}

} // namespace

Result Open(CKytDatabase_SQLite &db, const std::string &path, const PasswordPrompt &prompt)
{
    Result result;
    db.ClearKey();
    Step step = TryRead(db, path, result);
    if (step == Step::Readable)
        return Opened(0);
    if (step == Step::Failed || !CouldBeEncrypted(db.GetFileName()))
        return Fail(db, result);

    std::unique_ptr<unsigned char[]> key;
    int32_t length = 0;
    CKytSettings::Instance().GetDatabaseKey(key, length);
    db.SetKey(key.get(), length);
    step = TryRead(db, path, result);
    if (step == Step::Readable)
        return Opened(1);
    if (step == Step::Failed)
        return Fail(db, result);

    db.Close();
    db.ClearKey();
    const std::optional<QString> password = prompt ? prompt() : std::nullopt;
    if (!password) {
        result.Status = Outcome::Cancelled;
        return Fail(db, result);
    }
    // The older programs took the typed text in the Windows code page.
    const QByteArray bytes = AnsiText::EncodeWindows1252(*password);
    db.SetKey(reinterpret_cast<const unsigned char *>(bytes.constData()), int32_t(bytes.size()));
    step = TryRead(db, path, result);
    if (step == Step::Readable)
        return Opened(2);
    if (step == Step::NextKey)
        result.Status = Outcome::WrongPassword;
    return Fail(db, result);
}

} // namespace DatabaseKeySequence
