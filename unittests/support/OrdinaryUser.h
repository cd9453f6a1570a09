#pragma once

#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <sys/types.h>
#include <unistd.h>

// File permissions do not stop root, and the tests may run as root. While this lives,
// the process runs as the account "nobody" (real and effective ids), so a folder or a
// file without write permission refuses writes as it would on a station; the saved id
// keeps the way back to root. Run as another user, it changes nothing.
class OrdinaryUser
{
public:
    OrdinaryUser()
    {
        if (geteuid() != 0)
            return;
        // The group first: once the user is nobody, the group can no longer change.
        EXPECT_EQ(setresgid(kNobody, kNobody, 0), 0);
        EXPECT_EQ(setresuid(kNobody, kNobody, 0), 0);
        m_switched = true;
    }
    ~OrdinaryUser()
    {
        if (!m_switched)
            return;
        EXPECT_EQ(setresuid(0, 0, 0), 0);
        EXPECT_EQ(setresgid(0, 0, 0), 0);
    }

    OrdinaryUser(const OrdinaryUser &) = delete;
    OrdinaryUser &operator=(const OrdinaryUser &) = delete;

    // Sets a file's or folder's permission bits (owner, group and others alike) as the
    // one who made it, before the switch.
    static void SetMode(const QString &path, QFile::Permissions permissions)
    {
        ASSERT_TRUE(QFile::setPermissions(path, permissions)) << path.toStdString();
    }

    static constexpr QFile::Permissions kReadOnly = QFile::ReadOwner | QFile::ReadUser | QFile::ReadGroup
        | QFile::ReadOther;
    static constexpr QFile::Permissions kReadWrite = kReadOnly | QFile::WriteOwner | QFile::WriteUser
        | QFile::WriteGroup | QFile::WriteOther;
    static constexpr QFile::Permissions kFolderReadOnly = kReadOnly | QFile::ExeOwner | QFile::ExeUser
        | QFile::ExeGroup | QFile::ExeOther;
    static constexpr QFile::Permissions kFolderReadWrite = kFolderReadOnly | kReadWrite;

private:
    static constexpr uid_t kNobody = 65534;
    bool m_switched = false;
};
