#pragma once

#include "database/CaKytDatabase.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The database on SQLite with the wxSQLite3 AES-128 page codec in its legacy
// layout (page 1 encrypted whole, 1024-byte pages), so that files of the older
// programs open and stay readable for them after we have written to them.
class CKytDatabase_SQLite : public CaKytDatabase
{
public:
    static constexpr int kDefaultBusyRetryLimit = 120000;
    // An optional write at attachment gives way to another program soon.
    static constexpr int kOptionalWriteBusyRetryLimit = 50;
    static constexpr int kLegacyPageSize = 1024;

    explicit CKytDatabase_SQLite(std::string name);
    ~CKytDatabase_SQLite() override;

    // Opens the file (creating it when missing) and applies the stored key.
    // A wrong key is not detected here: IsReadable tells.
    bool Open(std::string path) override;
    void Close() override;
    std::string GetFileName() const override { return m_path; }
    int TableMissing(const std::string &table) override;
    sqlite3 *GetHandle() const override { return m_db; }
    int NextId(const std::string &table) override;
    int AddChangeCounter(const std::string &table) override;
    // Leaves counter_table alone on purpose: other connections' triggers use it.
    int DropChangeCounter() override;
    int ReadChangeCounter(int &n) override;
    bool IsUnchanged() override;
    std::optional<std::string> GetVersion() const override;
    bool IntegrityCheck(std::string &text) override;
    bool Vacuum() override;
    std::optional<std::string> GetUserVersion() override;
    int Attach(const std::string &file, const std::string &schema) override;
    int Detach(const std::string &schema) override;
    bool AddIndexesIfMissing(const std::vector<PlainIndex> &indexes) override;
    bool BeginTransaction() override;
    bool Commit() override;
    bool Rollback() override;
    bool ClearKey() override;
    // No bytes: the stored key stays. Takes effect at the next Open.
    bool SetKey(const unsigned char *key, int32_t length) override;
    // Re-encrypts the open file in the same legacy layout; no bytes: decrypts it.
    bool Rekey(const unsigned char *key, int32_t length) override;
    std::optional<std::vector<unsigned char>> GetKey() const override;
    bool HasKey() const override;
    bool IsReadable() override;

    // The SQLite result code of reading the schema (SQLITE_OK when readable,
    // SQLITE_NOTADB for a wrong key); the error text goes to LastError.
    int CheckReadable();
    const std::string &LastError() const { return m_lastError; }

    // Retries of the busy handler before a locked file gives up (1 ms each).
    void SetBusyRetryLimit(int limit) { m_busyRetryLimit = limit; }
    int GetBusyRetryLimit() const { return m_busyRetryLimit; }

    // "%ALLUSERSPROFILE%" at the start of the path stands for that variable, or
    // the XDG data folder when it is unset; '\' becomes '/'.
    static std::string ResolvePath(const std::string &path);
    // The process-wide count of changes to Groups and Persons made here.
    static int OwnChangeCount();

private:
    int Exec(const char *sql);
    // 1 when an index of the table begins with the column, 0 when none does, -1 on error.
    int HasIndexLedBy(const std::string &table, const std::string &column);

    sqlite3 *m_db = nullptr;
    std::string m_path;
    std::optional<std::vector<unsigned char>> m_key;
    int m_busyRetryLimit = kDefaultBusyRetryLimit;
    std::string m_lastError;
};

// SQLite's update hook: counts this process's row changes of Groups and Persons.
void DatabaseUpdateHook(void *context, int operation, const char *database, const char *table, long long rowid);
// SQLite's busy handler: 1 ms per retry up to the object's limit.
int DatabaseBusyHandler(void *context, int calls);
