/*
 * Runs the TQuery interface over one SQLite connection, opened read-write on a file that must
 * already exist. SetSql stores the text and drops the compiled statement, and Prepare compiles
 * exactly one statement on demand. Open and ExecSQL bind every named parameter as text, step to
 * the end and reset; Open keeps all rows and column names in memory. FieldByName and Next then
 * walk that copy, so no statement stays active between calls. SQLite errors become EDatabaseError,
 * and a missing column is reworded into the invalid field name message.
 */
#include "database/TQuery_SQLite.h"

#include "database/SqlStatement.h"

#include <sqlite3.h>

#include <QtGlobal>

#include <climits>

namespace {

constexpr char kNoSuchColumn[] = "no such column: ";

bool SameName(const std::string &a, const std::string &b)
{
    // sqlite3_stricmp folds only ASCII letters when it compares.
    return sqlite3_stricmp(a.c_str(), b.c_str()) == 0;
}

// SQLite names a missing column as written, quoted or not, sometimes with a hint after it.
std::string MissingColumn(const std::string &rest)
{
    // A quoted name is read up to its closing quote, with doubled quotes undone: "Na""me" gives
    // Na"me.
    if (!rest.empty() && rest[0] == '"') {
        std::string name;
        for (size_t i = 1; i < rest.size(); ++i) {
            if (rest[i] == '"') {
                if (i + 1 < rest.size() && rest[i + 1] == '"') {
                    name += '"';
                    ++i;
                    continue;
                }
                break;
            }
            name += rest[i];
        }
        return name;
    }
    // An unquoted name ends at the first " - ", which drops the hint; without one, the whole rest
    // is the name.
    return rest.substr(0, rest.find(" - "));
}

bool OnlyBlanks(const char *text)
{
    for (; text && *text; ++text) {
        // Semicolons count as blanks, so a trailing ";" after the single statement is accepted.
        if (*text != ' ' && *text != '\t' && *text != '\r' && *text != '\n' && *text != ';')
            return false;
    }
    return true;
}

} // namespace

TQuery_SQLite::TQuery_SQLite(const std::string &path)
{
    // Without SQLITE_OPEN_CREATE, a missing file fails here instead of being created as an empty
    // database.
    if (sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        // A failed open can still leave a handle holding the error text, and that handle is closed
        // below; with no handle, a fixed message is used.
        m_openError = m_db ? sqlite3_errmsg(m_db) : "out of memory";
        m_openError += ": " + path;
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        return;
    }
    // With double-quoted string literals turned off, a quoted unknown name is an error and not a
    // text value.
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    // Waits up to 2000 ms for a lock held by another connection before a step fails as busy.
    sqlite3_busy_timeout(m_db, 2000);
}

TQuery_SQLite::~TQuery_SQLite()
{
    sqlite3_finalize(m_stmt);
    sqlite3_close_v2(m_db);
}

void TQuery_SQLite::RaiseSqlite()
{
    // Read before the reset, so the message is the one of the failure being raised.
    std::string message = sqlite3_errmsg(m_db);
    if (m_stmt)
        sqlite3_reset(m_stmt);
    if (message.rfind(kNoSuchColumn, 0) == 0)
        message = InvalidFieldName(MissingColumn(message.substr(sizeof kNoSuchColumn - 1)));
    Raise(message);
}

void TQuery_SQLite::Close()
{
    m_active = false;
    m_columns.clear();
    m_rows.clear();
    m_row = 0;
}

void TQuery_SQLite::SetSql(const std::string &sql)
{
    Close();
    UnPrepare();
    ForgetParams();
    m_sql = sql;
}

void TQuery_SQLite::Prepare()
{
    // A failed open is reported on first use, by every operation that prepares.
    if (!m_db)
        Raise(m_openError);
    // The compiled statement is reused until UnPrepare or SetSql drops it.
    if (m_stmt)
        return;
    if (OnlyBlanks(m_sql.c_str()))
        Raise("No SQL statement available");
    const char *tail = nullptr;
    if (sqlite3_prepare_v2(m_db, m_sql.c_str(), int(m_sql.size()), &m_stmt, &tail) != SQLITE_OK) {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        RaiseSqlite();
    }
    // tail points past the first statement; anything there other than blanks means a second
    // statement.
    if (!OnlyBlanks(tail)) {
        UnPrepare();
        Raise("Only one SQL statement is allowed in a query");
    }
}

void TQuery_SQLite::UnPrepare()
{
    sqlite3_finalize(m_stmt);
    m_stmt = nullptr;
}

void TQuery_SQLite::BindParams()
{
    // Reset is needed before new values can be bound to a statement that has run, and
    // clear_bindings drops the previous values.
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
    const int count = sqlite3_bind_parameter_count(m_stmt);
    for (int i = 1; i <= count; ++i) {
        const char *raw = sqlite3_bind_parameter_name(m_stmt, i);
        std::string name = raw ? raw : "";
        // SQLite reports the name with its prefix, while TQuery stores names without it; an
        // anonymous ? gets an empty name.
        if (!name.empty() && (name[0] == ':' || name[0] == '@' || name[0] == '$'))
            name.erase(0, 1);
        const TParam *param = FindParam(name);
        // Every parameter in the text needs a value; none falls back to NULL.
        if (!param)
            Raise("No value for parameter '" + name + "'");
        // Every value is bound as UTF-8 text, whatever the column's type.
        const QByteArray utf8 = param->AsString().toUtf8();
        if (sqlite3_bind_text(m_stmt, i, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT) != SQLITE_OK)
            RaiseSqlite();
    }
}

void TQuery_SQLite::Open()
{
    Close();
    Prepare();
    BindParams();
    // Rows collect in a local vector and replace m_rows only after the step loop ends with
    // SQLITE_DONE, so a failure leaves the query closed and empty.
    std::vector<std::vector<TField::Value>> rows;
    const int columns = sqlite3_column_count(m_stmt);
    int rc;
    while ((rc = sqlite3_step(m_stmt)) == SQLITE_ROW) {
        std::vector<TField::Value> row;
        row.reserve(size_t(columns));
        for (int c = 0; c < columns; ++c) {
            // Each cell keeps its stored type, decided row by row, so one column may give an
            // integer in one row and a text in another.
            switch (sqlite3_column_type(m_stmt, c)) {
            case SQLITE_INTEGER:
                row.emplace_back(int64_t(sqlite3_column_int64(m_stmt, c)));
                break;
            case SQLITE_FLOAT:
                row.emplace_back(sqlite3_column_double(m_stmt, c));
                break;
            case SQLITE_TEXT:
                row.emplace_back(ReadTextColumn(m_stmt, c));
                break;
            case SQLITE_BLOB: {
                const void *data = sqlite3_column_blob(m_stmt, c);
                const int size = sqlite3_column_bytes(m_stmt, c);
                row.emplace_back(data && size > 0 ? QByteArray(static_cast<const char *>(data), size) : QByteArray());
                break;
            }
            default:
                row.emplace_back(std::monostate());
            }
        }
        rows.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE)
        RaiseSqlite();
    sqlite3_reset(m_stmt);
    for (int c = 0; c < columns; ++c) {
        // The names are read after the reset, since they belong to the compiled statement and not
        // to a row.
        const char *name = sqlite3_column_name(m_stmt, c);
        m_columns.emplace_back(name ? name : "");
    }
    m_rows = std::move(rows);
    m_row = 0;
    m_active = true;
}

void TQuery_SQLite::RequireOpen()
{
    if (!m_active)
        Raise("Cannot perform this operation on a closed dataset");
}

int TQuery_SQLite::RecordCount()
{
    RequireOpen();
    // Capped at INT_MAX, because the count is returned as an int.
    return int(qMin<size_t>(m_rows.size(), size_t(INT_MAX)));
}

TField TQuery_SQLite::FieldByName(const std::string &name)
{
    RequireOpen();
    // When the result has two columns of the same name, the first match wins.
    for (size_t c = 0; c < m_columns.size(); ++c) {
        if (!SameName(m_columns[c], name))
            continue;
        // Past the last row the fields are empty.
        if (m_row >= m_rows.size())
            return TField(m_columns[c], std::monostate());
        return TField(m_columns[c], m_rows[m_row][c]);
    }
    Raise(InvalidFieldName(name));
}

void TQuery_SQLite::Next()
{
    RequireOpen();
    // The row stops one past the last, where FieldByName gives null fields.
    if (m_row < m_rows.size())
        ++m_row;
}

void TQuery_SQLite::ExecSQL()
{
    Close();
    Prepare();
    BindParams();
    int rc;
    // Any rows the statement gives are stepped through and discarded.
    while ((rc = sqlite3_step(m_stmt)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE)
        RaiseSqlite();
    sqlite3_reset(m_stmt);
}
