/*
 * Wraps SQLite's prepare, bind, step and column calls in one owning statement object, and adds a
 * scoped write transaction and identifier quoting. A statement is compiled in the constructor.
 * Callers then bind, call Step in a loop or Run once, and read columns of the current row; after a
 * loop they pass the last step to Finished. Failed compiles and steps go through ReportError,
 * which shows the connection's error text only in Show mode, while binds just return false.
 * WriteTransaction begins BEGIN IMMEDIATE only when the connection is in autocommit mode, and its
 * destructor rolls back unless Commit succeeded.
 */
#include "database/SqlStatement.h"

#include "core/AnsiText.h"
#include "database/DatabaseErrors.h"

#include <sqlite3.h>

#include <cstring>
#include <string_view>

SqlStatement::SqlStatement(sqlite3 *db, const std::string &sql, Errors errors)
    : m_db(db), m_errors(errors)
{
    if (!m_db)
        return;
    // Only the first statement of sql is compiled, since the tail pointer is not asked for; any
    // text after it is ignored.
    if (sqlite3_prepare_v2(m_db, sql.c_str(), int(sql.size()), &m_stmt, nullptr) != SQLITE_OK) {
        // After a failure m_stmt may still be set, so it is finalized and cleared; IsValid then
        // reports false, and every later bind and step fails without touching SQLite.
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        ReportError();
    }
}

SqlStatement::~SqlStatement()
{
    Finalize();
}

void SqlStatement::Finalize()
{
    sqlite3_finalize(m_stmt);
    m_stmt = nullptr;
}

void SqlStatement::ReportError() const
{
    if (m_errors == Errors::Show && m_db)
        DatabaseErrors::ShowSqliteError(m_db);
}

bool SqlStatement::BindInt(int index, int64_t value)
{
    return m_stmt && sqlite3_bind_int64(m_stmt, index, value) == SQLITE_OK;
}

bool SqlStatement::BindDouble(int index, double value)
{
    return m_stmt && sqlite3_bind_double(m_stmt, index, value) == SQLITE_OK;
}

bool SqlStatement::BindText(int index, const QString &text)
{
    if (!m_stmt)
        return false;
    if (text.isEmpty())
        return sqlite3_bind_text(m_stmt, index, "", 0, SQLITE_STATIC) == SQLITE_OK;
    // As UTF-8: SQLite takes a leading U+FEFF of a UTF-16 text for a byte-order mark and drops it.
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because utf8 is destroyed when
    // this returns.
    return sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT) == SQLITE_OK;
}

bool SqlStatement::BindText8(int index, const std::string &text)
{
    return m_stmt
        && sqlite3_bind_text(m_stmt, index, text.c_str(), int(std::strlen(text.c_str())), SQLITE_TRANSIENT)
        == SQLITE_OK;
}

bool SqlStatement::BindBlob(int index, const QByteArray &bytes)
{
    if (!m_stmt)
        return false;
    if (bytes.isEmpty())
        return sqlite3_bind_null(m_stmt, index) == SQLITE_OK;
    return sqlite3_bind_blob(m_stmt, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT) == SQLITE_OK;
}

bool SqlStatement::BindNull(int index)
{
    return m_stmt && sqlite3_bind_null(m_stmt, index) == SQLITE_OK;
}

int SqlStatement::Step()
{
    // Without a statement Step gives SQLITE_MISUSE, so Run and Finished report a failure rather
    // than a success.
    return m_stmt ? sqlite3_step(m_stmt) : SQLITE_MISUSE;
}

bool SqlStatement::Run()
{
    return Finished(Step());
}

bool SqlStatement::Finished(int lastStep)
{
    // A loop that stopped on SQLITE_ROW, because the caller quit early, counts as a failure here
    // as well.
    if (lastStep == SQLITE_DONE)
        return true;
    ReportError();
    return false;
}

int32_t SqlStatement::ColumnInt(int column) const
{
    return sqlite3_column_int(m_stmt, column);
}

double SqlStatement::ColumnDouble(int column) const
{
    return sqlite3_column_double(m_stmt, column);
}

QString SqlStatement::ColumnText(int column) const
{
    return ReadTextColumn(m_stmt, column);
}

QString SqlStatement::ColumnText16(int column) const
{
    const auto *text = static_cast<const char16_t *>(sqlite3_column_text16(m_stmt, column));
    if (!text)
        return QString();
    // sqlite3_column_bytes16 counts bytes, so halving it gives UTF-16 code units: 10 bytes give 5
    // units.
    return QString::fromUtf16(text, sqlite3_column_bytes16(m_stmt, column) / 2);
}

std::string SqlStatement::ColumnText8(int column) const
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    return text ? std::string(text, size_t(sqlite3_column_bytes(m_stmt, column))) : std::string();
}

QByteArray SqlStatement::ColumnBlob(int column) const
{
    const void *data = sqlite3_column_blob(m_stmt, column);
    const int size = sqlite3_column_bytes(m_stmt, column);
    // A NULL value and a zero-length blob both give an empty array.
    return data && size > 0 ? QByteArray(static_cast<const char *>(data), size) : QByteArray();
}

QString ReadTextColumn(sqlite3_stmt *statement, int column)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
    if (!text)
        return QString();
    return AnsiText::ToQString(std::string_view(text, size_t(sqlite3_column_bytes(statement, column))));
}

WriteTransaction::WriteTransaction(sqlite3 *db) : m_db(db)
{
    if (!m_db)
        return;
    // Autocommit off means a transaction is already open on this connection. This object then
    // neither begins nor ends it, and Commit leaves the commit to the outer owner.
    if (!sqlite3_get_autocommit(m_db)) {
        m_ok = true; // the caller's transaction holds
        return;
    }
    // IMMEDIATE takes the write lock at the start, so a competing writer fails here rather than
    // halfway through the statements.
    if (sqlite3_exec(m_db, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr) != SQLITE_OK) {
        DatabaseErrors::ShowSqliteError(m_db);
        return;
    }
    m_own = true;
    m_ok = true;
}

WriteTransaction::~WriteTransaction()
{
    if (m_own)
        sqlite3_exec(m_db, "ROLLBACK;", nullptr, nullptr, nullptr);
}

bool WriteTransaction::Commit()
{
    if (!m_ok)
        return false;
    if (!m_own)
        return true;
    if (sqlite3_exec(m_db, "COMMIT;", nullptr, nullptr, nullptr) != SQLITE_OK) {
        DatabaseErrors::ShowSqliteError(m_db);
        return false; // the destructor rolls back
    }
    // Cleared so the destructor does not roll back the committed work.
    m_own = false;
    return true;
}

std::string QuoteIdentifier(const std::string &name)
{
    // Each double quote inside the name is doubled, so ab"c becomes "ab""c" and the name cannot
    // close the identifier early.
    std::string out = "\"";
    for (const char c : name) {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + "\"";
}
