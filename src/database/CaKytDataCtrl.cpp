/*
 * Runs CREATE TABLE texts for the table controllers and decides, once per constructor, whether a
 * table is created now or registered with the change counter.
 */
#include "database/CaKytDataCtrl.h"

#include <sqlite3.h>

bool CKytDataCtrlBase::ExecCreate(const char *sql) const
{
    sqlite3 *db = Handle();
    if (!db)
        return false;
    char *err = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &err);
    // SQLite's error text is freed unread.
    sqlite3_free(err);
    return rc == SQLITE_OK;
}

void CKytDataCtrlBase::ApplyConstructorRule(const std::string &table, const char *createSql, bool countChanges) const
{
    if (!m_database)
        return;
    const int missing = m_database->TableMissing(table);
    bool created = false;
    if (missing == 1)
        created = ExecCreate(createSql);
    if (countChanges && !created)
        m_database->AddChangeCounter(table);
}
