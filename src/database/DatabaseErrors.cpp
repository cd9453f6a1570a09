/*
 * Routes the data layer's error texts to one process-wide reporter, or to standard error as UTF-8
 * lines when none is set. ShowSqliteError feeds the connection's message, or a fixed text for a
 * null connection, into the same path.
 */
#include "database/DatabaseErrors.h"

#include "core/AnsiText.h"

#include <sqlite3.h>

#include <cstdio>

namespace {

DatabaseErrorReporter *g_reporter = nullptr;

} // namespace

namespace DatabaseErrors {

void SetReporter(DatabaseErrorReporter *reporter)
{
    g_reporter = reporter;
}

DatabaseErrorReporter *Reporter()
{
    return g_reporter;
}

void Show(const QString &text)
{
    if (g_reporter) {
        g_reporter->ShowError(text);
        return;
    }
    const QByteArray line = text.toUtf8() + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
}

void ShowSqliteError(sqlite3 *db)
{
    const char *msg = db ? sqlite3_errmsg(db) : "no database connection";
    Show(AnsiText::ToQString(msg ? msg : ""));
}

} // namespace DatabaseErrors
