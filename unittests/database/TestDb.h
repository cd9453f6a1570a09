/*
 * Gives tests a second, independent SQLite connection to a database file, which acts as another
 * program working on the same file, plus helpers that read or overwrite a file's raw bytes.
 * RawConnection owns its handle and closes it when destroyed, so it cannot be copied. Scalar
 * prepares, steps once and finalizes, and turns an error, a missing row and a NULL value into
 * marker strings. ReadAll returns an empty array when the file cannot be opened, while WriteAll
 * fails the test.
 */
#pragma once

#include "support/TempDir.h"

#include <sqlite3.h>

#include <QByteArray>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <string>

// A plain SQLite connection beside the system's own: another program on the same file.
class RawConnection
{
public:
    explicit RawConnection(const std::string &path)
    {
        // The failure is recorded but is not fatal. The destructor's sqlite3_close_v2 also
        // releases a handle that a failed open left behind.
        EXPECT_EQ(sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr), SQLITE_OK);
    }
    ~RawConnection() { sqlite3_close_v2(m_db); }
    RawConnection(const RawConnection &) = delete;
    RawConnection &operator=(const RawConnection &) = delete;

    int Exec(const std::string &sql) { return sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, nullptr); }
    // The first column of the first row as text; "<none>" without a row.
    std::string Scalar(const std::string &sql)
    {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
            return "<error: " + std::string(sqlite3_errmsg(m_db)) + ">";
        std::string out = "<none>";
        if (sqlite3_step(st) == SQLITE_ROW) {
            const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(st, 0));
            out = t ? t : "<null>";
        }
        sqlite3_finalize(st);
        return out;
    }
    sqlite3 *Handle() const { return m_db; }

private:
    sqlite3 *m_db = nullptr;
};

inline QByteArray ReadAll(const std::string &path)
{
    QFile f(QString::fromStdString(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void WriteAll(const std::string &path, const QByteArray &bytes)
{
    QFile f(QString::fromStdString(path));
    // ASSERT in a void helper only returns from the helper. The calling test goes on unless it
    // checks for fatal failures itself.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}
