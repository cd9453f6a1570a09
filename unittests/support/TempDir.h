#pragma once

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A scratch folder that is removed with the test.
class TempDir
{
public:
    TempDir() { EXPECT_TRUE(m_dir.isValid()); }
    QString Path() const { return m_dir.path(); }
    QString File(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};
