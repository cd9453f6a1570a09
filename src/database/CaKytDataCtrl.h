#pragma once

#include "database/CaKytDatabase.h"
#include "database/DatabaseErrors.h"
#include "database/SqlStatement.h"

#include <string>

struct sqlite3;

// What every table controller shares: the database it works on (not owned) and
// the rule by which it creates its table or registers it with the change counter.
class CKytDataCtrlBase
{
public:
    explicit CKytDataCtrlBase(CaKytDatabase *database) : m_database(database) {}

    CaKytDatabase *GetDatabase() const { return m_database; }

protected:
    sqlite3 *Handle() const { return m_database ? m_database->GetHandle() : nullptr; }

    // Runs a CREATE TABLE text; no message on failure.
    bool ExecCreate(const char *sql) const;

    // Creates the table when it is missing. A counted table that existed (or
    // whose test or creation failed) gets the change-counter triggers; one
    // created in this run gets them at the next start.
    void ApplyConstructorRule(const std::string &table, const char *createSql, bool countChanges) const;

    // Compiles, binds through bind(statement) and runs one writing statement.
    template <typename Bind>
    bool RunWrite(const char *sql, Bind &&bind) const
    {
        SqlStatement st(Handle(), sql);
        return st.IsValid() && bind(st) && st.Run();
    }

    // Draws MAX(ID) + 1 of the table and inserts the row under one write lock,
    // so that two programs sharing the file never draw the same ID.
    // bind(statement, id) writes the ID into the record and binds the values.
    template <typename Bind>
    bool InsertWithNewId(const char *sql, const std::string &idTable, Bind &&bind) const
    {
        WriteTransaction transaction(Handle());
        if (!transaction.IsOpen())
            return false;
        {
            SqlStatement st(Handle(), sql);
            if (!st.IsValid())
                return false;
            const int id = m_database->NextId(idTable);
            if (id <= 0) {
                DatabaseErrors::ShowSqliteError(Handle());
                return false;
            }
            if (!bind(st, id) || !st.Run())
                return false;
        }
        return transaction.Commit();
    }

private:
    CaKytDatabase *m_database;
};

template <typename T>
class CaKytDataCtrl : public CKytDataCtrlBase
{
public:
    explicit CaKytDataCtrl(CaKytDatabase *database) : CKytDataCtrlBase(database) {}
    virtual ~CaKytDataCtrl() = default;

    CaKytDataCtrl(const CaKytDataCtrl &) = delete;
    CaKytDataCtrl &operator=(const CaKytDataCtrl &) = delete;

    // True only when the row was written; failures show SQLite's text.
    virtual bool Insert(T &record) = 0;
    virtual bool Delete(T &record) = 0;
    virtual bool Update(T &record) = 0;
};
