#pragma once

#include <QString>

struct sqlite3;

// Where the data layer's error texts go. The application shows them in a
// message box and waits for the user; tests record them. Without a reporter
// the texts go to standard error.
class DatabaseErrorReporter
{
public:
    virtual ~DatabaseErrorReporter() = default;
    virtual void ShowError(const QString &text) = 0;
};

namespace DatabaseErrors {

// Not owned; null restores the default. User-interface thread only.
void SetReporter(DatabaseErrorReporter *reporter);
DatabaseErrorReporter *Reporter();

void Show(const QString &text);
// SQLite's error text of the connection (8-bit text, UTF-8 or Windows-1252).
void ShowSqliteError(sqlite3 *db);

} // namespace DatabaseErrors
