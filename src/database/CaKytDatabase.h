#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

// An index on one column of one table, with nothing partial or computed in it,
// so that every SQLite that shares the file reads and maintains it.
struct PlainIndex
{
    std::string Name;
    std::string Table;
    std::string Column;
};

// The database every table controller and the data manager work on.
// Operations that need a connection fail (0, -1, false or nothing) without one.
class CaKytDatabase
{
public:
    explicit CaKytDatabase(std::string name) : m_name(std::move(name)) {}
    virtual ~CaKytDatabase() = default;

    CaKytDatabase(const CaKytDatabase &) = delete;
    CaKytDatabase &operator=(const CaKytDatabase &) = delete;

    virtual bool Open(std::string path) = 0;
    virtual void Close() = 0;
    virtual std::string GetFileName() const { return {}; }
    // 0 exists, 1 missing, -1 the test failed. Case-sensitive.
    virtual int TableMissing(const std::string &table) { (void)table; return 0; }
    virtual sqlite3 *GetHandle() const { return nullptr; }
    // MAX(ID) + 1; 1 for an empty table, 0 when the table cannot be read.
    virtual int NextId(const std::string &table) { (void)table; return 0; }
    virtual int AddChangeCounter(const std::string &table) { (void)table; return 0; }
    virtual int DropChangeCounter() { return 0; }
    virtual int ReadChangeCounter(int &n) { (void)n; return 0; }
    virtual bool IsUnchanged() { return false; }
    virtual std::optional<std::string> GetVersion() const { return std::nullopt; }
    virtual bool IntegrityCheck(std::string &text) { (void)text; return false; }
    virtual bool Vacuum() { return false; }
    virtual std::optional<std::string> GetUserVersion() { return std::nullopt; }
    virtual int Attach(const std::string &file, const std::string &schema) { (void)file; (void)schema; return 0; }
    virtual int Detach(const std::string &schema) { (void)schema; return 0; }
    // Creates the indexes that are missing in one short write transaction. An
    // index already there under any name, led by the column, counts. A table
    // that is not there is left alone. False, with nothing changed, when the
    // file cannot be written now (read-only, or locked by another program).
    virtual bool AddIndexesIfMissing(const std::vector<PlainIndex> &indexes) { (void)indexes; return false; }
    virtual bool BeginTransaction() = 0;
    virtual bool Commit() = 0;
    virtual bool Rollback() = 0;
    virtual bool ClearKey() = 0;
    virtual bool SetKey(const unsigned char *key, int32_t length) = 0;
    virtual bool Rekey(const unsigned char *key, int32_t length) = 0;
    virtual std::optional<std::vector<unsigned char>> GetKey() const = 0;
    virtual bool HasKey() const = 0;
    virtual bool IsReadable() = 0;

    const std::string &GetName() const { return m_name; }

private:
    std::string m_name;
};
