// The index on PersonID of each own test table: made at attachment when the
// file can be written, reused afterwards, and never a reason for an attachment
// to fail or wait.
#include "DataManagerFixture.h"
#include "support/WithoutFileOverride.h"

#include <sys/wait.h>
#include <unistd.h>

#include <QFile>

#include <chrono>

namespace {

// SQLite's query plan of a statement, its lines joined by "; ".
std::string QueryPlan(const std::string &path, const std::string &sql)
{
    RawConnection raw(path);
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(raw.Handle(), ("EXPLAIN QUERY PLAN " + sql).c_str(), -1, &st, nullptr) != SQLITE_OK)
        return "<error>";
    std::string plan;
    while (sqlite3_step(st) == SQLITE_ROW)
        plan += std::string(plan.empty() ? "" : "; ") + reinterpret_cast<const char *>(sqlite3_column_text(st, 3));
    sqlite3_finalize(st);
    return plan;
}

// Another process holding the file's write lock (an open write transaction)
// until the object goes.
class LockingProcess
{
public:
    explicit LockingProcess(const std::string &path)
    {
        int ready[2], release[2];
        if (pipe(ready) != 0 || pipe(release) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            close(ready[0]);
            close(release[1]);
            sqlite3 *db = nullptr;
            char state = 'n';
            if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK
                && sqlite3_exec(db, "BEGIN IMMEDIATE; UPDATE Groups SET Name = Name;", nullptr, nullptr, nullptr)
                    == SQLITE_OK)
                state = 'y';
            (void)!write(ready[1], &state, 1);
            (void)!read(release[0], &state, 1);
            _exit(0);
        }
        close(ready[1]);
        close(release[0]);
        m_release = release[1];
        char state = 'n';
        m_locked = read(ready[0], &state, 1) == 1 && state == 'y';
        close(ready[0]);
    }
    ~LockingProcess()
    {
        if (m_pid <= 0)
            return;
        close(m_release);
        int status = 0;
        waitpid(m_pid, &status, 0);
    }
    LockingProcess(const LockingProcess &) = delete;
    LockingProcess &operator=(const LockingProcess &) = delete;

    bool Locked() const { return m_locked; }

private:
    pid_t m_pid = -1;
    int m_release = -1;
    bool m_locked = false;
};

constexpr const char *kIndexCount = "SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name LIKE '%_PersonID'";

} // namespace

TEST_F(DataManagerFixture, PersonIndexesAreMadeOnceAndReused)
{
    AttachStandardFile();
    EXPECT_EQ(Scalar(kIndexCount), "7");
    for (const char *table : CKytBDataManager::OwnTestTables()) {
        const std::string name = std::string(table) + "_PersonID";
        // Plain: no condition, no expression, nothing an older SQLite cannot read.
        EXPECT_EQ(Scalar("SELECT sql FROM sqlite_master WHERE name = '" + name + "'"),
                  "CREATE INDEX \"" + name + "\" ON \"" + table + "\" (\"PersonID\")");
        EXPECT_NE(QueryPlan(m_path, std::string("SELECT * FROM ") + table + " WHERE PersonID = 2 ORDER BY Name")
                      .find("USING INDEX " + name),
                  std::string::npos)
            << table;
    }

    // The next attachment finds them and writes nothing to the schema.
    const std::string schema = Scalar("PRAGMA schema_version");
    Attach(m_path);
    EXPECT_EQ(Scalar("PRAGMA schema_version"), schema);

    // An index of another program led by PersonID counts; a partial one does not.
    ASSERT_EQ(Exec("DROP INDEX Torvan551WHOTests_PersonID; DROP INDEX Torvan551PWCTests_PersonID;"
                   "CREATE INDEX OtherWho ON Torvan551WHOTests (PersonID, Created);"
                   "CREATE INDEX OtherPwc ON Torvan551PWCTests (PersonID) WHERE PersonID > 100;"),
              SQLITE_OK);
    Attach(m_path);
    EXPECT_EQ(Scalar("SELECT group_concat(name, ',') FROM (SELECT name FROM sqlite_master WHERE type = 'index' AND "
                     "tbl_name IN ('Torvan551WHOTests', 'Torvan551PWCTests') ORDER BY name)"),
              "OtherPwc,OtherWho,Torvan551PWCTests_PersonID");

    CKytPerson *brown = m_manager.FindPersonById(2);
    CKytWHO test(brown);
    ASSERT_TRUE(m_manager.AddWHOTest(test, false));
    ASSERT_EQ(Exec("INSERT INTO Torvan551PWCTests (ID, PersonID, Created, Name) VALUES (9, 2, 1.0, 'p')"), SQLITE_OK);
    Attach(m_path);
    brown = m_manager.FindPersonById(2);
    EXPECT_EQ(m_manager.GetWHOTests(brown).size(), 1u);
    EXPECT_EQ(m_manager.GetPWCTests(brown).size(), 1u);
    EXPECT_TRUE(m_reporter.Messages.isEmpty()) << m_reporter.Messages.join('\n').toStdString();
}

// A file made by this program before it had the indexes, with one test of Brown's.
class FileWithoutIndexes : public DataManagerFixture
{
protected:
    void SetUp() override
    {
        AttachStandardFile();
        ASSERT_EQ(Exec("INSERT INTO Torvan551AstrandTests (ID, PersonID, Created, Name) VALUES (1, 2, 5.0, 'a')"),
                  SQLITE_OK);
        m_manager.AttachDatabase(nullptr);
        for (const char *table : CKytBDataManager::OwnTestTables())
            ASSERT_EQ(Exec(std::string("DROP INDEX ") + table + "_PersonID"), SQLITE_OK);
        ASSERT_EQ(Scalar(kIndexCount), "0");
    }

    // Attaches as the program does and checks that nothing else changed.
    void ExpectAttachedAsBefore()
    {
        const auto start = std::chrono::steady_clock::now();
        Attach(m_path);
        const auto elapsed = std::chrono::steady_clock::now() - start;
        EXPECT_LT(elapsed, std::chrono::milliseconds(1000));
        EXPECT_EQ(m_manager.FindPersonById(4)->LastName.toStdString(), "Dunn");
        CKytPerson *brown = m_manager.FindPersonById(2);
        ASSERT_EQ(m_manager.GetAstrandTests(brown).size(), 1u);
        EXPECT_EQ(m_manager.GetAstrandTests(brown)[0].GetName().toStdString(), "a");
        EXPECT_TRUE(m_reporter.Messages.isEmpty()) << m_reporter.Messages.join('\n').toStdString();
    }
};

TEST_F(FileWithoutIndexes, AReadOnlyFileAttachesWithoutThem)
{
    QFile file(QString::fromStdString(m_path));
    const auto permissions = file.permissions();
    ASSERT_TRUE(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    {
        WithoutFileOverride readOnly;
        ExpectAttachedAsBefore();
        ASSERT_TRUE(sqlite3_db_readonly(m_manager.GetDatabase()->GetHandle(), "main") == 1)
            << "the file was writable after all";
        m_manager.AttachDatabase(nullptr);
    }
    file.setPermissions(permissions);
    EXPECT_EQ(Scalar(kIndexCount), "0");

    // Writable again: the next attachment makes them.
    Attach(m_path);
    EXPECT_EQ(Scalar(kIndexCount), "7");
}

TEST_F(FileWithoutIndexes, AFileLockedByAnotherProcessAttachesWithoutThem)
{
    {
        LockingProcess other(m_path);
        ASSERT_TRUE(other.Locked());
        ExpectAttachedAsBefore();
        m_manager.AttachDatabase(nullptr);
    }
    EXPECT_EQ(Scalar(kIndexCount), "0");
    Attach(m_path);
    EXPECT_EQ(Scalar(kIndexCount), "7");
}
