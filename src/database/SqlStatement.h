#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

// One compiled statement, released when it goes out of scope. The table
// controllers build every statement through it, so the conventions live here:
// a failed compile or step shows SQLite's error text (unless the operation is
// one of the quiet ones), a failed bind fails without a message, and without a
// connection nothing is touched and nothing is shown.
class SqlStatement
{
public:
    enum class Errors { Show, Quiet };

    SqlStatement(sqlite3 *db, const std::string &sql, Errors errors = Errors::Show);
    ~SqlStatement();
    SqlStatement(const SqlStatement &) = delete;
    SqlStatement &operator=(const SqlStatement &) = delete;

    bool IsValid() const { return m_stmt != nullptr; }
    sqlite3_stmt *Get() const { return m_stmt; }

    bool BindInt(int index, int64_t value);
    bool BindDouble(int index, double value);
    bool BindBool(int index, bool value) { return BindInt(index, value ? 1 : 0); }
    // Empty texts are bound as empty strings, never as NULL.
    bool BindText(int index, const QString &text);
    // 8-bit text as its bytes stand, up to the first zero byte.
    bool BindText8(int index, const std::string &text);
    // An empty blob is bound as NULL.
    bool BindBlob(int index, const QByteArray &bytes);
    bool BindNull(int index);

    // SQLITE_ROW, SQLITE_DONE or an error code.
    int Step();
    // Steps a writing statement once; anything but SQLITE_DONE is reported and false.
    bool Run();
    // After a loop of Step: true when it ended with SQLITE_DONE, else reported.
    bool Finished(int lastStep);

    // Column readers of the current row.
    int32_t ColumnInt(int column) const;
    double ColumnDouble(int column) const;
    bool ColumnBool(int column) const { return ColumnInt(column) != 0; }
    QString ColumnText(int column) const;    // through ReadTextColumn
    QString ColumnText16(int column) const;  // SQLite's own UTF-16 conversion
    std::string ColumnText8(int column) const;
    QByteArray ColumnBlob(int column) const; // NULL gives no bytes

    void Finalize();
    void ReportError() const;

private:
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_stmt = nullptr;
    Errors m_errors;
};

// Every stored text goes through this: UTF-8 when the bytes are valid UTF-8
// (characters above U+FFFF become surrogate pairs), Windows-1252 otherwise, so
// that texts written by the older Windows programs read back unchanged.
QString ReadTextColumn(sqlite3_stmt *statement, int column);

// A name (table, schema) written into SQL as a quoted identifier: names that come
// from data are never SQL.
std::string QuoteIdentifier(const std::string &name);

// A write transaction (BEGIN IMMEDIATE) around statements that must not be
// split, such as drawing a new ID and inserting the row. Inside a transaction
// that is already open it does nothing. Rolls back unless committed.
class WriteTransaction
{
public:
    explicit WriteTransaction(sqlite3 *db);
    ~WriteTransaction();
    WriteTransaction(const WriteTransaction &) = delete;
    WriteTransaction &operator=(const WriteTransaction &) = delete;

    bool IsOpen() const { return m_ok; }
    bool Commit();

private:
    sqlite3 *m_db = nullptr;
    bool m_own = false;
    bool m_ok = false;
};
