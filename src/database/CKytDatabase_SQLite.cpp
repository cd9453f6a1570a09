/*
 * Wraps one SQLite Multiple Ciphers connection. Open resolves the path, opens or creates the file,
 * sets up the legacy AES-128 layout and applies any stored key, then installs an update hook and a
 * busy handler. Change detection pairs temporary per-row triggers, which raise a one-row
 * counter_table, with the hook's process-wide count of this process's writes to Groups, Persons
 * and FFTests; IsUnchanged compares the two. Key handling, schema checks, attach, integrity check
 * and transactions are thin calls on the same handle.
 */
#include "database/CKytDatabase_SQLite.h"

#include "database/DatabaseErrors.h"

#include "database/SqlStatement.h"

#include <sqlite3.h>

#include <QDir>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

// Shared by every database object of the process, as the change detection expects.
int g_ownChangeCount = 0;

constexpr char kPlaceholder[] = "%ALLUSERSPROFILE%";
constexpr size_t kPlaceholderLength = sizeof(kPlaceholder) - 1;

// Uses a non-empty XDG_DATA_HOME as given, else HOME plus /.local/share, with Qt's home path when
// HOME is unset or empty.
std::string XdgDataHome()
{
    const char *xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg)
        return xdg;
    const char *home = std::getenv("HOME");
    return std::string(home && *home ? home : QDir::homePath().toStdString()) + "/.local/share";
}

// Every connection, before its key: the wxSQLite3 AES-128 layout that the older
// programs read. The "default:" prefix keeps the settings for later key and rekey
// calls; without it a rekey would silently switch to another cipher.
bool ConfigureLegacyCipher(sqlite3 *db)
{
    // An index of zero or below means the cipher is not built in; each config call returns the
    // value then in force, so a mismatch means the setting was refused.
    const int cipher = sqlite3mc_cipher_index("aes128cbc");
    if (cipher <= 0)
        return false;
    if (sqlite3mc_config(db, "default:cipher", cipher) != cipher)
        return false;
    if (sqlite3mc_config_cipher(db, "aes128cbc", "default:legacy", 1) != 1)
        return false;
    return sqlite3mc_config_cipher(db, "aes128cbc", "default:legacy_page_size", CKytDatabase_SQLite::kLegacyPageSize)
        == CKytDatabase_SQLite::kLegacyPageSize;
}

} // namespace

// SQLite calls this for each row this connection changes in a rowid table; only the three watched
// tables raise the count that IsUnchanged compares with counter_table.
void DatabaseUpdateHook(void *, int, const char *, const char *table, long long)
{
    if (!table)
        return;
    if (std::strcmp(table, "Groups") == 0 || std::strcmp(table, "Persons") == 0 || std::strcmp(table, "FFTests") == 0)
        ++g_ownChangeCount;
}

// Calls counts earlier calls for the same lock; 0 gives up with SQLITE_BUSY and 1 retries. With a
// limit of 100, calls 0 to 100 each sleep about a millisecond and call 101 gives up.
int DatabaseBusyHandler(void *context, int calls)
{
    const auto *db = static_cast<const CKytDatabase_SQLite *>(context);
    const int limit = db ? db->GetBusyRetryLimit() : CKytDatabase_SQLite::kDefaultBusyRetryLimit;
    if (calls > limit)
        return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return 1;
}

CKytDatabase_SQLite::CKytDatabase_SQLite(std::string name)
    : CaKytDatabase(std::move(name))
{
}

CKytDatabase_SQLite::~CKytDatabase_SQLite()
{
    DropChangeCounter();
    Close();
}

// A leading placeholder becomes ALLUSERSPROFILE, or the XDG data home if that is unset or empty;
// then every backslash turns into a slash. With neither set and HOME=/home/u,
// %ALLUSERSPROFILE%\App\x.db becomes /home/u/.local/share/App/x.db.
std::string CKytDatabase_SQLite::ResolvePath(const std::string &path)
{
    std::string resolved = path;
    if (resolved.compare(0, kPlaceholderLength, kPlaceholder) == 0) {
        const char *value = std::getenv("ALLUSERSPROFILE");
        const std::string base = value && *value ? std::string(value) : XdgDataHome();
        resolved = base + resolved.substr(kPlaceholderLength);
    }
    for (char &c : resolved) {
        if (c == '\\')
            c = '/';
    }
    return resolved;
}

int CKytDatabase_SQLite::OwnChangeCount()
{
    return g_ownChangeCount;
}

bool CKytDatabase_SQLite::Open(std::string path)
{
    // The own count restarts with each open; the IsUnchanged call at the end sets it to the file's
    // stored counter, so later comparisons start level.
    g_ownChangeCount = 0;
    Close();
    m_lastError.clear();
    m_path = ResolvePath(path);

    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(m_path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK || !db) {
        m_lastError = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close_v2(db);
        return false;
    }
    if (!ConfigureLegacyCipher(db)) {
        m_lastError = "the AES-128 cipher is not available";
        sqlite3_close_v2(db);
        return false;
    }
    // A stored key is applied even when empty; an empty vector may give a null data pointer, so a
    // static byte's address is passed with length 0.
    if (m_key) {
        static const unsigned char empty = 0;
        sqlite3_key(db, m_key->empty() ? &empty : m_key->data(), int(m_key->size()));
    }
    m_db = db;
    sqlite3_update_hook(m_db, DatabaseUpdateHook, nullptr);
    sqlite3_busy_handler(m_db, DatabaseBusyHandler, this);
    IsUnchanged();
    return true;
}

void CKytDatabase_SQLite::Close()
{
    if (!m_db)
        return;
    // close_v2 never leaves the handle half open: unfinished statements keep
    // the connection alive until they are finalized.
    sqlite3_close_v2(m_db);
    m_db = nullptr;
}

// Returns the SQLite code; on failure SQLite's message, or the generic text for the code, goes
// into m_lastError.
int CKytDatabase_SQLite::Exec(const char *sql)
{
    char *err = nullptr;
    const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, &err);
    if (rc != SQLITE_OK)
        m_lastError = err ? err : sqlite3_errstr(rc);
    sqlite3_free(err);
    return rc;
}

// Returns 0 when the table exists, 1 when it does not, and -1 with no connection or on any SQLite
// error.
int CKytDatabase_SQLite::TableMissing(const std::string &table)
{
    if (!m_db)
        return -1;
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(m_db, "select * from sqlite_master where type='table' and name=?", -1, &st, nullptr)
        != SQLITE_OK)
        return -1;
    if (sqlite3_bind_text(st, 1, table.c_str(), int(table.size()), SQLITE_TRANSIENT) != SQLITE_OK) {
        sqlite3_finalize(st);
        return -1;
    }
    const int rc = sqlite3_step(st);
    sqlite3_finalize(st);
    if (rc == SQLITE_ROW)
        return 0;
    return rc == SQLITE_DONE ? 1 : -1;
}

// Returns MAX(ID)+1, or 0 on error. On an empty table MAX gives NULL, which reads as 0, so the
// first ID is 1; with IDs 3 and 7 it returns 8.
int CKytDatabase_SQLite::NextId(const std::string &table)
{
    if (!m_db)
        return 0;
    sqlite3_stmt *st = nullptr;
    const std::string sql = "SELECT MAX(ID) AS NEXTID FROM " + table;
    if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
        return 0;
    int next = 0;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        next = sqlite3_column_int(st, 0) + 1;
    sqlite3_finalize(st);
    return rc == SQLITE_DONE ? next : 0;
}

int CKytDatabase_SQLite::AddChangeCounter(const std::string &table)
{
    if (!m_db)
        return -1;
    const int missing = TableMissing("counter_table");
    if (missing == 1) {
        // Table and row in one transaction, checked again under the write lock,
        // so that neither a crash nor a second program leaves it without its row.
        const bool own = sqlite3_get_autocommit(m_db) != 0;
        if (own && Exec("BEGIN IMMEDIATE;") != SQLITE_OK)
            return -1;
        int rc = SQLITE_OK;
        if (TableMissing("counter_table") == 1)
            rc = Exec("CREATE TABLE counter_table(n INTEGER);INSERT INTO counter_table VALUES(0);");
        if (own) {
            if (rc == SQLITE_OK)
                rc = Exec("COMMIT;");
            if (rc != SQLITE_OK)
                sqlite3_exec(m_db, "ROLLBACK;", nullptr, nullptr, nullptr);
        }
        if (rc != SQLITE_OK)
            return -1;
    }
    // TEMP triggers belong to this connection and vanish when it closes. For Persons they are
    // named Persons_counter_trigger_insert, _update and _delete; a second call for the same table
    // fails on the existing names.
    static const char *const kEvents[][2] = {{"insert", "INSERT"}, {"update", "UPDATE"}, {"delete", "DELETE"}};
    for (const auto &event : kEvents) {
        const std::string sql = "CREATE TEMP TRIGGER " + table + "_counter_trigger_" + event[0] + " AFTER "
            + event[1] + " ON " + table + " FOR EACH ROW BEGIN UPDATE counter_table SET n = n + 1; END;";
        if (Exec(sql.c_str()) != SQLITE_OK)
            return -1;
    }
    return 0;
}

int CKytDatabase_SQLite::DropChangeCounter()
{
    if (!m_db)
        return -1;
    // Not "DROP TABLE": SQLite refuses this text, and so the shared table stays.
    return Exec("DROP counter_table;") == SQLITE_OK ? 0 : -1;
}

// Returns 1 and sets n from the last row read; returns 0 and leaves n untouched with no
// connection, no counter_table, or a step error.
int CKytDatabase_SQLite::ReadChangeCounter(int &n)
{
    if (!m_db)
        return 0;
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(m_db, "SELECT * FROM counter_table", -1, &st, nullptr) != SQLITE_OK)
        return 0;
    int value = 0;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        value = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        return 0;
    n = value;
    return 1;
}

// When the stored counter differs, the own count takes its value and false is returned, so each
// outside change is reported once: with own count 5 and counter 8 this returns false, and the next
// call returns true unless the counter moves again.
bool CKytDatabase_SQLite::IsUnchanged()
{
    // An unreadable counter (none yet in a new file) reads as unchanged.
    int n = g_ownChangeCount;
    ReadChangeCounter(n);
    if (n == g_ownChangeCount)
        return true;
    g_ownChangeCount = n;
    return false;
}

std::optional<std::string> CKytDatabase_SQLite::GetVersion() const
{
    if (!m_db)
        return std::nullopt;
    return std::string(sqlite3_libversion());
}

// Appends each result row and a newline to text without clearing it; errors are shown through
// DatabaseErrors.
bool CKytDatabase_SQLite::IntegrityCheck(std::string &text)
{
    if (!m_db)
        return false;
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(m_db, "PRAGMA integrity_check;", -1, &st, nullptr) != SQLITE_OK) {
        DatabaseErrors::ShowSqliteError(m_db);
        return false;
    }
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const auto *row = reinterpret_cast<const char *>(sqlite3_column_text(st, 0));
        text += row ? row : "";
        text += "\n";
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) {
        DatabaseErrors::ShowSqliteError(m_db);
        return false;
    }
    return true;
}

bool CKytDatabase_SQLite::Vacuum()
{
    return m_db && Exec("VACUUM;") == SQLITE_OK;
}

std::optional<std::string> CKytDatabase_SQLite::GetUserVersion()
{
    if (!m_db)
        return std::nullopt;
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(m_db, "PRAGMA user_version;", -1, &st, nullptr) != SQLITE_OK) {
        DatabaseErrors::ShowSqliteError(m_db);
        return std::nullopt;
    }
    std::optional<std::string> version;
    if (sqlite3_step(st) == SQLITE_ROW) {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(st, 0));
        version = std::string(text ? text : "");
    }
    sqlite3_finalize(st);
    return version;
}

// The file name is bound as a parameter; the schema name cannot be bound, so it goes in as a
// quoted identifier.
int CKytDatabase_SQLite::Attach(const std::string &file, const std::string &schema)
{
    if (!m_db)
        return 0;
    const std::string sql = "ATTACH DATABASE ? AS " + QuoteIdentifier(schema);
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
        return 0;
    int rc = sqlite3_bind_text(st, 1, file.c_str(), int(file.size()), SQLITE_TRANSIENT);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(st);
    sqlite3_finalize(st);
    return rc == SQLITE_DONE ? 1 : 0;
}

int CKytDatabase_SQLite::Detach(const std::string &schema)
{
    if (!m_db)
        return 0;
    const std::string sql = "DETACH DATABASE " + QuoteIdentifier(schema);
    return Exec(sql.c_str()) == SQLITE_OK ? 1 : 0;
}

// Returns 1 when a non-partial index has the column, compared without case, as its first column;
// an index on (A, B) counts for A but not for B.
int CKytDatabase_SQLite::HasIndexLedBy(const std::string &table, const std::string &column)
{
    SqlStatement st(m_db,
                    "SELECT 1 FROM pragma_index_list(?1) AS l JOIN pragma_index_info(l.name) AS i "
                    "WHERE l.partial = 0 AND i.seqno = 0 AND i.name = ?2 COLLATE NOCASE LIMIT 1",
                    SqlStatement::Errors::Quiet);
    if (!st.IsValid() || !st.BindText8(1, table) || !st.BindText8(2, column))
        return -1;
    const int rc = st.Step();
    if (rc == SQLITE_ROW)
        return 1;
    return rc == SQLITE_DONE ? 0 : -1;
}

// Refuses inside an open transaction or on a read-only file. Tables that are missing or cannot be
// checked are skipped, and an index check error returns false. All missing indexes are built in
// one transaction.
bool CKytDatabase_SQLite::AddIndexesIfMissing(const std::vector<PlainIndex> &indexes)
{
    if (!m_db || sqlite3_get_autocommit(m_db) == 0)
        return false;
    std::vector<const PlainIndex *> missing;
    for (const PlainIndex &index : indexes) {
        if (TableMissing(index.Table) != 0)
            continue;
        const int has = HasIndexLedBy(index.Table, index.Column);
        if (has < 0)
            return false;
        if (has == 0)
            missing.push_back(&index);
    }
    if (missing.empty())
        return true;
    if (sqlite3_db_readonly(m_db, "main") != 0)
        return false;

    // Another program writing now keeps the file: the next attachment tries again.
    const int busyLimit = m_busyRetryLimit;
    m_busyRetryLimit = std::min(busyLimit, kOptionalWriteBusyRetryLimit);
    bool ok = Exec("BEGIN IMMEDIATE;") == SQLITE_OK;
    if (ok) {
        for (const PlainIndex *index : missing) {
            const std::string sql = "CREATE INDEX IF NOT EXISTS " + QuoteIdentifier(index->Name) + " ON "
                + QuoteIdentifier(index->Table) + " (" + QuoteIdentifier(index->Column) + ");";
            if (Exec(sql.c_str()) != SQLITE_OK) {
                ok = false;
                break;
            }
        }
        if (ok)
            ok = Exec("COMMIT;") == SQLITE_OK;
        if (!ok)
            sqlite3_exec(m_db, "ROLLBACK;", nullptr, nullptr, nullptr);
    }
    m_busyRetryLimit = busyLimit;
    return ok;
}

bool CKytDatabase_SQLite::BeginTransaction()
{
    return m_db && Exec("BEGIN TRANSACTION;") == SQLITE_OK;
}

bool CKytDatabase_SQLite::Commit()
{
    return m_db && Exec("COMMIT;") == SQLITE_OK;
}

bool CKytDatabase_SQLite::Rollback()
{
    return m_db && Exec("ROLLBACK;") == SQLITE_OK;
}

bool CKytDatabase_SQLite::ClearKey()
{
    m_key.reset();
    return true;
}

// Only stores the key for the next Open. A null key leaves the stored key as it was; a negative
// length stores an empty key.
bool CKytDatabase_SQLite::SetKey(const unsigned char *key, int32_t length)
{
    if (!key)
        return true;
    m_key.emplace(key, key + (length > 0 ? length : 0));
    return true;
}

// On success the stored key follows the new one, so a later Open uses it; a null key clears it. A
// failed rekey leaves the stored key unchanged.
bool CKytDatabase_SQLite::Rekey(const unsigned char *key, int32_t length)
{
    if (!m_db)
        return false;
    const int rc = sqlite3_rekey(m_db, key, key ? (length > 0 ? length : 0) : 0);
    if (rc != SQLITE_OK) {
        m_lastError = sqlite3_errmsg(m_db);
        return false;
    }
    if (key)
        m_key.emplace(key, key + (length > 0 ? length : 0));
    else
        m_key.reset();
    return true;
}

std::optional<std::vector<unsigned char>> CKytDatabase_SQLite::GetKey() const
{
    return m_key;
}

// An empty stored key counts as no key.
bool CKytDatabase_SQLite::HasKey() const
{
    return m_key && !m_key->empty();
}

// Reading the schema is where a wrong key or a file that is not a database first shows up.
int CKytDatabase_SQLite::CheckReadable()
{
    if (!m_db) {
        m_lastError = "no database connection";
        return SQLITE_MISUSE;
    }
    return Exec("select * from sqlite_master;");
}

bool CKytDatabase_SQLite::IsReadable()
{
    return CheckReadable() == SQLITE_OK;
}
