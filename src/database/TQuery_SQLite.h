#pragma once

#include "database/TQuery.h"

#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// The query over a SQLite file that holds a copy of the older program's tables.
// It has a connection of its own, without a key. A result set is read whole when
// it is opened, so no statement stays active while the next one runs (the import
// alters a table between reads). Identifiers in double quotes are never taken
// for texts, so a probe for a missing column fails as it should.
class TQuery_SQLite : public TQuery
{
public:
    // An existing file only; when it cannot be opened every operation raises its error.
    explicit TQuery_SQLite(const std::string &path);
    ~TQuery_SQLite() override;
    TQuery_SQLite(const TQuery_SQLite &) = delete;
    TQuery_SQLite &operator=(const TQuery_SQLite &) = delete;

    bool IsConnected() const { return m_db != nullptr; }

    void Close() override;
    void SetSql(const std::string &sql) override;
    void Prepare() override;
    void Open() override;
    int RecordCount() override;
    TField FieldByName(const std::string &name) override;
    void Next() override;
    void ExecSQL() override;
    void UnPrepare() override;

private:
    [[noreturn]] void RaiseSqlite();
    void BindParams();
    void RequireOpen();

    sqlite3 *m_db = nullptr;
    std::string m_openError;
    sqlite3_stmt *m_stmt = nullptr;
    bool m_active = false;
    std::vector<std::string> m_columns;
    std::vector<std::vector<TField::Value>> m_rows;
    size_t m_row = 0;
};
