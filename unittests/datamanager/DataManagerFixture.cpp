/*
 * Builds database files for the data manager tests in two phases. First the system's own database
 * class and the group and person controllers set up the file, since constructing the controllers
 * creates their tables. Then a separate raw connection writes group and person rows, as another
 * program would. OpenFile and Attach hand an opened database to the fixture's manager, and
 * AttachStandardFile combines both steps for the common four-person file. Samples and Seconds
 * produce and unpack simple test data.
 */
#include "DataManagerFixture.h"

#include "database/CGroupKytDataCtrl.h"
#include "database/CPersonKytDataCtrl.h"

std::string DataManagerFixture::MakeFile(const char *name, const std::vector<PersonRow> &persons)
{
    const std::string path = m_dir.File(QString::fromUtf8(name)).toStdString();
    {
        CKytDatabase_SQLite db("Kyt Database v.3.0");
        EXPECT_TRUE(db.Open(path));
        CGroupKytDataCtrl groups(&db);
        CPersonKytDataCtrl personCtrl(&db);
    }
    RawConnection raw(path);
    EXPECT_EQ(raw.Exec("INSERT INTO Groups (ID, Name) VALUES (1, 'G1'), (2, 'G2')"), SQLITE_OK);
    for (const PersonRow &p : persons) {
        // std::to_string writes doubles with six decimals, e.g. 29221.000000 for the default
        // birth.
        const std::string sql = "INSERT INTO Persons (ID, LastName, FirstName, GroupID, Sex, DateOfBirth, Weight, "
                                "Created) VALUES ("
            + std::to_string(p.id) + ", '" + p.lastName + "', 'Eva', " + std::to_string(p.groupId) + ", '" + p.sex
            + "', " + std::to_string(p.birth) + ", " + std::to_string(p.weightGrams) + ", "
            + std::to_string(p.created) + ")";
        EXPECT_EQ(raw.Exec(sql), SQLITE_OK) << sql;
    }
    return path;
}

std::unique_ptr<CKytDatabase_SQLite> DataManagerFixture::OpenFile(const std::string &path)
{
    auto db = std::make_unique<CKytDatabase_SQLite>("Kyt Database v.3.0");
    EXPECT_TRUE(db->Open(path));
    return db;
}

void DataManagerFixture::AttachStandardFile()
{
    // Created is 100, 300, 300 and 0 in ID order, and Dunn is the only person with sex F.
    m_path = MakeFile("kyt.s3db", {{1, 1, "Adams", 100.0}, {2, 1, "Brown", 300.0}, {3, 2, "Clark", 300.0},
                                   {4, 2, "Dunn", 0.0, "F"}});
    Attach(m_path);
}

std::vector<TestParams::TestData> DataManagerFixture::Samples(int32_t count)
{
    std::vector<TestParams::TestData> samples;
    for (int32_t s = 1; s <= count; ++s)
        samples.push_back({s, 100 + s, 50, 0, 60});
    return samples;
}

std::vector<int32_t> DataManagerFixture::Seconds(const std::vector<TestParams::TestData> &samples)
{
    std::vector<int32_t> out;
    for (const auto &s : samples)
        out.push_back(s.Second);
    return out;
}
