#pragma once

#include "database/RecordingReporter.h"
#include "database/TestDb.h"

#include "database/CBaseKytDataManager.h"
#include "datamanager/CKytBDataManager.h"
#include "database/CKytDatabase_SQLite.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// Database files with groups and persons as another program writes them, and a
// data manager of the test's own (not the process-wide one).
class DataManagerFixture : public ::testing::Test
{
protected:
    struct PersonRow
    {
        int id;
        int groupId;
        const char *lastName;
        double created;
        const char *sex = "M";
        double birth = 29221.0; // 1 January 1980
        int weightGrams = 75000;
    };

    // A new file with groups 1 and 2 and the given persons.
    std::string MakeFile(const char *name, const std::vector<PersonRow> &persons);
    std::unique_ptr<CKytDatabase_SQLite> OpenFile(const std::string &path);
    void Attach(const std::string &path) { m_manager.AttachDatabase(OpenFile(path)); }

    std::string Scalar(const std::string &sql) { return RawConnection(m_path).Scalar(sql); }
    int Exec(const std::string &sql) { return RawConnection(m_path).Exec(sql); }

    // Four persons: 1 Adams and 2 Brown in group 1, 3 Clark and 4 Dunn in group 2.
    void AttachStandardFile();

    static std::vector<TestParams::TestData> Samples(int32_t count);
    static std::vector<int32_t> Seconds(const std::vector<TestParams::TestData> &samples);

    RecordingReporter m_reporter;
    TempDir m_dir;
    std::string m_path;
    CKytBDataManager m_manager;
};
