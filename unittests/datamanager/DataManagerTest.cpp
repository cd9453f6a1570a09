// The data manager: start-up records, caches of persons' tests, attachments,
// persons, and the state without a database.
#include "DataManagerFixture.h"

#include "analysis/HrFactorSource.h"
#include "core/TorvanVersion.h"
#include "database/CKytTagDataCtrl.h"

#include <QStringList>

// Runs one set of checks in three states: never attached, attached but not opened, and nullptr
// attached. In each state readers return empty lists or null, writers return false, and
// out-parameters keep the values they had on entry.
TEST_F(DataManagerFixture, WithoutADatabaseEverythingIsEmptyOrFalse)
{
    // Person 1 exists only in memory. With no database no persons are loaded, so FindPersonById(1)
    // below must still give null.
    CKytPerson stranger(nullptr);
    stranger.SetID(1);
    // Captures by reference, so each call checks the manager as it is at that moment; SCOPED_TRACE
    // tags any failure with the state it happened in.
    auto check = [&](const char *state) {
        SCOPED_TRACE(state);
        EXPECT_TRUE(m_manager.GetAstrandTests(&stranger).empty());
        EXPECT_TRUE(m_manager.GetRampTests(&stranger).empty());
        // A null person is passed on purpose: the call must return an empty list rather than use
        // the pointer.
        EXPECT_TRUE(m_manager.GetCustomTests(nullptr).empty());
        CKytPWC test(&stranger);
        // Samples(3) yields samples whose elapsed seconds read 3, 2, 1. The refused save must
        // leave them in that order and that count.
        test.SetData(Samples(3));
        EXPECT_FALSE(m_manager.AddPWCTest(test, true));
        EXPECT_EQ(Seconds(test.GetData()), std::vector<int32_t>({3, 2, 1}));
        EXPECT_FALSE(m_manager.LoadPWCTestData(test));
        EXPECT_FALSE(m_manager.DeletePWCTest(&test));
        std::vector<TestTag> tags;
        EXPECT_FALSE(m_manager.GetTestTags(tags, 1.0));
        std::vector<TestSignal> signalList;
        EXPECT_FALSE(m_manager.GetTestSignals(signalList, 1.0));
        CKytTestSettings settings;
        settings.SetPerson(&stranger);
        EXPECT_FALSE(m_manager.GetTestSettings(settings));
        EXPECT_FALSE(m_manager.InsertTestSettings(settings));
        // The values 5 and 2.5 are sentinels: a failed lookup must write neither age nor factor.
        int32_t maxHr = 190, age = 5;
        double factor = 2.5;
        EXPECT_FALSE(m_manager.GetHrFactor(maxHr, age, factor));
        EXPECT_EQ(age, 5);
        EXPECT_EQ(factor, 2.5);
        EXPECT_EQ(m_manager.GetNewestPerson(), nullptr);
        EXPECT_EQ(m_manager.FindPersonById(1), nullptr);
        EXPECT_EQ(m_manager.CountAllTests(), 0);
        EXPECT_FALSE(m_manager.DeletePersonTests(&stranger));
        // CustomProtocols is filled only on attachment, so it stays empty in all three states.
        EXPECT_TRUE(m_manager.CustomProtocols.empty());
    };
    check("never attached");
    // A start-up whose opening failed attaches a database without a connection.
    m_manager.AttachDatabase(std::make_unique<CKytDatabase_SQLite>("Kyt Database v.3.0"));
    check("attached, not open");
    // Attaching nullptr replaces the unopened database, leaving the manager with no database at
    // all.
    m_manager.AttachDatabase(nullptr);
    check("attached nothing");
    // No state may report an error: without a database the answers are silent rather than failures
    // sent to the reporter.
    EXPECT_TRUE(m_reporter.Messages.isEmpty()) << m_reporter.Messages.join('\n').toStdString();
}

// Attaching the standard file writes one version row and seven reference rows, one per own test
// table, and creates those tables. Reattaching adds no rows, but it replaces an older version and
// moves that row's LastChange forward.
TEST_F(DataManagerFixture, AFreshFileGetsTheVersionRowAndSevenReferencesOnce)
{
    AttachStandardFile();
    const std::string version = TORVAN_VERSION;
    // Guards the comparisons below, which would otherwise also hold when both sides carry an unset
    // version.
    ASSERT_FALSE(version.empty());
    EXPECT_EQ(m_manager.GetExeFileVersion("FileVersion"), version);
    // Only the FileVersion key is answered; any other key, here Comments, gives an empty string.
    EXPECT_EQ(m_manager.GetExeFileVersion("Comments"), "");
    // One string carries four facts: a single row, the software name, the build's version, and a 1
    // showing that Created equals LastChange on a row written once.
    EXPECT_EQ(Scalar("SELECT count(*) || '|' || Software || '|' || Version || '|' || (Created = LastChange) FROM "
                     "SoftwareVersion"),
              "1|Torvan 551E Software|" + version + "|1");
    // Ordering by ID pins the IDs 1 to 7 as well as which table each ID names.
    EXPECT_EQ(Scalar("SELECT group_concat(ID || ':' || TableName || ':' || Software, ', ') FROM (SELECT * FROM "
                     "TestReferences ORDER BY ID)"),
              "1:Torvan551AstrandTests:Torvan 551E Software, 2:Torvan551CustomTests:Torvan 551E Software, "
              "3:Torvan551ManualTests:Torvan 551E Software, 4:Torvan551YMCATests:Torvan 551E Software, "
              "5:Torvan551WHOTests:Torvan 551E Software, 6:Torvan551PWCTests:Torvan 551E Software, "
              "7:Torvan551RampTests:Torvan 551E Software");
    // count(*) fails on a table that does not exist, so "0" for each name proves the table exists
    // and starts empty.
    for (const char *table : CKytBDataManager::OwnTestTables())
        EXPECT_EQ(Scalar(std::string("SELECT count(*) FROM ") + table), "0") << table; // the tables exist

    // A second start adds nothing; an older version row is brought up to date.
    Attach(m_path);
    EXPECT_EQ(Scalar("SELECT count(*) FROM SoftwareVersion"), "1");
    EXPECT_EQ(Scalar("SELECT count(*) FROM TestReferences"), "7");
    // Version '0.9' and LastChange 1 make the row look older, so any update then shows as
    // LastChange > 1.
    ASSERT_EQ(Exec("UPDATE SoftwareVersion SET Version = '0.9', LastChange = 1"), SQLITE_OK);
    Attach(m_path);
    EXPECT_EQ(Scalar("SELECT Version || '|' || (LastChange > 1) FROM SoftwareVersion"), version + "|1");
    EXPECT_TRUE(m_reporter.Messages.isEmpty()) << m_reporter.Messages.join('\n').toStdString();
}

// Attaches a file from another program. Its PWC reference row counts even though its Software
// differs, so only the six other tables get references. A settings table without RampProtocolID
// gets that column added on attachment.
TEST_F(DataManagerFixture, AnotherProgramsReferenceCountsAndOldSettingsTablesGetTheColumn)
{
    // A file with no persons, so only the two tables created below exist before the attachment.
    m_path = MakeFile("kyt.s3db", {});
    ASSERT_EQ(Exec("CREATE TABLE TestReferences ( ID integer primary key not null, Created double, Software "
                   "varchar(100), TableName varchar(100))"),
              SQLITE_OK);
    ASSERT_EQ(Exec("INSERT INTO TestReferences VALUES (1, 1.0, 'Other Software', 'Torvan551PWCTests')"), SQLITE_OK);
    ASSERT_EQ(Exec("CREATE TABLE Torvan551TestSettings ( PersonID integer primary key not null, SeatHeight integer, "
                   "RPM integer)"),
              SQLITE_OK);
    Attach(m_path);
    EXPECT_EQ(Scalar("SELECT count(*) FROM TestReferences WHERE TableName = 'Torvan551PWCTests'"), "1");
    // Six is the seven own tables minus the PWC table, which the other program already references.
    EXPECT_EQ(Scalar("SELECT count(*) FROM TestReferences WHERE Software = 'Torvan 551E Software'"), "6");
    EXPECT_EQ(Scalar("SELECT count(*) FROM pragma_table_info('Torvan551TestSettings') WHERE name = "
                     "'RampProtocolID'"),
              "1");
}

// Test lists are cached per person object, keyed by its address. A read fills the list once, later
// saves append to it, and a copy of a person gets its own list.
TEST_F(DataManagerFixture, TestsAreCachedPerPersonObject)
{
    AttachStandardFile();
    CKytPerson *adams = m_manager.FindPersonById(1);
    CKytPerson *brown = m_manager.FindPersonById(2);
    ASSERT_NE(adams, nullptr);
    ASSERT_NE(brown, nullptr);

    // Saved before the list was read: not cached, and listed with the next read.
    CKytAstrand first(adams);
    first.SetData(Samples(3));
    first.SetMiscFlag(1);
    // No list has been read for person 1 yet, so the save only writes the row and sets the
    // object's ID to 1.
    ASSERT_TRUE(m_manager.AddAstrandTest(first, true));
    EXPECT_EQ(first.GetID(), 1);
    EXPECT_EQ(Seconds(first.GetData()), std::vector<int32_t>({3, 2, 1}));
    // Holds a reference into the cache, so later saves can be seen through it without calling the
    // getter again.
    std::vector<CKytAstrand> &list = m_manager.GetAstrandTests(adams);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].GetID(), 1);
    EXPECT_TRUE(list[0].GetData().empty()); // read from the table: no blobs

    // Saved after: appended whole, samples in stored order.
    CKytAstrand second(adams);
    second.SetData(Samples(4));
    // The list now exists, so the saved object is appended with its samples and with the creation
    // time the save gave it.
    ASSERT_TRUE(m_manager.AddAstrandTest(second, true));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].GetID(), 2);
    EXPECT_EQ(list[1].GetCreated(), second.GetCreated());
    EXPECT_EQ(Seconds(list[1].GetData()), std::vector<int32_t>({4, 3, 2, 1}));

    // Loading blobs into a copy.
    CKytAstrand copy = list[0];
    // The copy is filled from the stored blobs, found by its ID; the cached element itself stays
    // without samples.
    ASSERT_TRUE(m_manager.LoadAstrandTestData(copy));
    EXPECT_EQ(Seconds(copy.GetData()), std::vector<int32_t>({3, 2, 1}));

    // An empty list is kept and not read again in this attachment.
    EXPECT_TRUE(m_manager.GetWHOTests(brown).empty());
    // This row is written past the manager, so the cached empty list hides it until the next
    // attachment.
    ASSERT_EQ(Exec("INSERT INTO Torvan551WHOTests (ID, PersonID, Name) VALUES (1, 2, 'other program')"), SQLITE_OK);
    EXPECT_TRUE(m_manager.GetWHOTests(brown).empty());

    // A save that does not complete is not cached.
    ASSERT_EQ(Exec("CREATE TRIGGER refuse BEFORE INSERT ON Torvan551AstrandTests BEGIN SELECT RAISE(ABORT, 'full'); "
                   "END"),
              SQLITE_OK);
    CKytAstrand refused(adams);
    refused.SetData(Samples(2));
    // The failed save returns false, reports exactly one message, keeps the list at two entries
    // and leaves the refused object's samples as they were.
    EXPECT_FALSE(m_manager.AddAstrandTest(refused, true));
    EXPECT_EQ(list.size(), 2u);
    EXPECT_EQ(Seconds(refused.GetData()), std::vector<int32_t>({2, 1}));
    EXPECT_EQ(m_reporter.Messages.size(), 1);

    // A copy of a person is not the person: it gets a list of its own.
    CKytPerson adamsCopy(*adams);
    // The copy has another address, so its list is read from the table afresh. It holds the same
    // two rows, each pointing at the copy, while the original list is untouched.
    const std::vector<CKytAstrand> &copyList = m_manager.GetAstrandTests(&adamsCopy);
    EXPECT_NE(&copyList, &list);
    ASSERT_EQ(copyList.size(), 2u);
    EXPECT_EQ(copyList[0].GetPerson(), &adamsCopy);
    EXPECT_EQ(list.size(), 2u);
}

// A read that fails is not cached as an empty list. With the table renamed away the list is empty
// and one message is reported; once the table is back with a row, the next call reads that row.
TEST_F(DataManagerFixture, AFailedReadIsTriedAgain)
{
    AttachStandardFile();
    CKytPerson *adams = m_manager.FindPersonById(1);
    ASSERT_EQ(Exec("ALTER TABLE Torvan551YMCATests RENAME TO Away"), SQLITE_OK);
    EXPECT_TRUE(m_manager.GetYMCATests(adams).empty());
    EXPECT_EQ(m_reporter.Messages.size(), 1);
    ASSERT_EQ(Exec("ALTER TABLE Away RENAME TO Torvan551YMCATests"), SQLITE_OK);
    ASSERT_EQ(Exec("INSERT INTO Torvan551YMCATests (ID, PersonID, Name) VALUES (1, 1, '')"), SQLITE_OK);
    EXPECT_EQ(m_manager.GetYMCATests(adams).size(), 1u);
}

// Deleting a PWC test removes its row and the tags and signals that carry its creation time and
// table name. The table name matches regardless of case, while other tables' tags and other times'
// signals stay.
TEST_F(DataManagerFixture, DeletingATestTakesItsOwnTagsAndSignalsOnly)
{
    AttachStandardFile();
    CKytPerson *clark = m_manager.FindPersonById(3);
    std::vector<CKytPWC> &list = m_manager.GetPWCTests(clark);
    // The two tests differ only by creation time, which is what tags and signals refer to.
    for (double created : {44000.5, 44001.5}) {
        CKytPWC t(clark);
        t.SetCreated(created);
        ASSERT_TRUE(m_manager.AddPWCTest(t, true));
    }
    ASSERT_EQ(list.size(), 2u);
    {
        // Tags are written through their own controller on the manager's database, inside a block
        // so the controller is gone before the manager deletes anything.
        CKytTagDataCtrl tags(m_manager.GetDatabase());
        // The lower-case spelling is deleted as well (see the check after the deletion), so the
        // table name is compared regardless of case.
        for (const char *table : {"Torvan551PWCTests", "torvan551pwctests", "OtherProgramTests"}) {
            TestTag tag;
            tag.TestCreated = 44000.5;
            tag.TableName = QString::fromLatin1(table);
            ASSERT_TRUE(tags.Insert(tag));
        }
    }
    ASSERT_EQ(Exec("INSERT INTO Torvan551TestSignals (ID, TestCreated, TableName, SignalName, Data) VALUES "
                   "(1, 44000.5, 'Torvan551PWCTests', 'SpO2', x'000000000000F03F'), "
                   "(2, 44000.5, 'OtherProgramTests', 'SpO2', NULL), (3, 44001.5, 'Torvan551PWCTests', 'x', NULL)"),
              SQLITE_OK);

    // GetTestTags appends, by time alone.
    std::vector<TestTag> found(1);
    // The vector starts with one element. The three tags at 44000.5 are appended whatever their
    // table, giving four.
    ASSERT_TRUE(m_manager.GetTestTags(found, 44000.5));
    EXPECT_EQ(found.size(), 4u);

    // Removing list[0] moves the remaining test, created at 44001.5, to the front.
    ASSERT_TRUE(m_manager.DeletePWCTest(&list[0]));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].GetCreated(), 44001.5);
    EXPECT_EQ(Scalar("SELECT group_concat(TableName) FROM Torvan551TestTags"), "OtherProgramTests");
    EXPECT_EQ(Scalar("SELECT group_concat(ID) FROM Torvan551TestSignals"), "2,3");
    EXPECT_EQ(Scalar("SELECT group_concat(Created) FROM Torvan551PWCTests"), "44001.5");

    // Not an element of the person's list, nor one of its IDs: the row goes, false.
    CKytPWC stray(clark);
    stray.SetID(77);
    EXPECT_FALSE(m_manager.DeletePWCTest(&stray));
    // A copy of an element is found by its ID.
    CKytPWC copy = list[0];
    // The copy is not an element of the list, yet its ID is enough to find the element to remove.
    EXPECT_TRUE(m_manager.DeletePWCTest(&copy));
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(m_reporter.Messages.isEmpty()) << m_reporter.Messages.join('\n').toStdString();
}

// Attaching another file replaces persons, protocols and cached tests: IDs resolve to the new
// file's persons, and every list is read from the new file.
TEST_F(DataManagerFixture, AnotherAttachmentDropsEverythingOfTheOldFile)
{
    AttachStandardFile();
    ASSERT_EQ(Exec("INSERT INTO Torvan551Protocols (ID, Name, Mode) VALUES (5, 'Old', 0)"), SQLITE_OK);
    // Protocols are read only at attachment, so the row inserted above appears only after this
    // reattachment.
    Attach(m_path); // reread the protocols
    ASSERT_EQ(m_manager.CustomProtocols.size(), 1u);
    CKytPerson *adams = m_manager.FindPersonById(1);
    CKytCustom t(adams);
    // The test points into CustomProtocols, and the cached test keeps that same address after the
    // save.
    t.SetProtocol(&m_manager.CustomProtocols[0]);
    ASSERT_TRUE(m_manager.AddCustomTest(t, true));
    ASSERT_EQ(m_manager.GetCustomTests(adams).size(), 1u);
    EXPECT_EQ(m_manager.GetCustomTests(adams)[0].GetProtocol(), &m_manager.CustomProtocols[0]);

    // A second file with one person, ID 1, and no tests.
    const std::string other = MakeFile("other.s3db", {{1, 1, "Zed", 50.0}});
    {
        RawConnection raw(other);
        ASSERT_EQ(raw.Exec("CREATE TABLE Torvan551Protocols ( ID integer primary key not null, Created double, Name "
                           "varchar(50), Creator varchar(50), AdditionalInfo text, Mode integer, Data blob )"),
                  SQLITE_OK);
        ASSERT_EQ(raw.Exec("INSERT INTO Torvan551Protocols (ID, Name, Mode) VALUES (9, 'New', 1), (10, 'Newer', 2)"),
                  SQLITE_OK);
    }
    Attach(other);
    CKytPerson *zed = m_manager.FindPersonById(1);
    ASSERT_NE(zed, nullptr);
    EXPECT_EQ(zed->LastName, "Zed");
    EXPECT_EQ(m_manager.GetNewestPerson(), zed);
    ASSERT_EQ(m_manager.CustomProtocols.size(), 2u);
    EXPECT_EQ(m_manager.CustomProtocols[0].ID, 9);
    // The cache for the old file's person 1 is gone, so the new person's list is read from the new
    // file, which has no tests.
    EXPECT_TRUE(m_manager.GetCustomTests(zed).empty()); // read from the new file
    EXPECT_EQ(m_manager.CountAllTests(), 0);
    // Attaching the new file also wrote its seven reference rows.
    EXPECT_EQ(RawConnection(other).Scalar("SELECT count(*) FROM TestReferences"), "7");
}

// The newest person is the one with the greatest time, with ties going to the first one found.
// When every time is 0.0 there is no newest person, yet lookup by ID still works.
TEST_F(DataManagerFixture, NewestPersonAndPersonById)
{
    AttachStandardFile();
    // Brown (group 1) and Clark (group 2) share the greatest time: the first found wins.
    CKytPerson *newest = m_manager.GetNewestPerson();
    ASSERT_NE(newest, nullptr);
    EXPECT_EQ(newest->LastName, "Brown");
    EXPECT_EQ(m_manager.FindPersonById(4)->LastName, "Dunn");
    EXPECT_EQ(m_manager.FindPersonById(99), nullptr);

    // Both persons have time 0.0, which does not count as a time.
    m_path = MakeFile("zero.s3db", {{1, 1, "A", 0.0}, {2, 2, "B", 0.0}});
    Attach(m_path);
    EXPECT_EQ(m_manager.GetNewestPerson(), nullptr);
    EXPECT_NE(m_manager.FindPersonById(2), nullptr);
}

// Settings are inserted once and then updated for the same person. The heart-rate factor is looked
// up by maximum heart rate in the standard file's table.
TEST_F(DataManagerFixture, SettingsAndTheHeartRateFactorTable)
{
    AttachStandardFile();
    CKytPerson *dunn = m_manager.FindPersonById(4);
    CKytTestSettings settings;
    settings.SetPerson(dunn);
    // Person 4 has no settings row yet, so the read fails before the insert.
    EXPECT_FALSE(m_manager.GetTestSettings(settings));
    settings.SetSeatHeight(12);
    settings.SetRPM(60);
    ASSERT_TRUE(m_manager.InsertTestSettings(settings));
    settings.SetRPM(70);
    ASSERT_TRUE(m_manager.UpdateTestSettings(settings));
    CKytTestSettings read;
    read.SetPerson(dunn);
    ASSERT_TRUE(m_manager.GetTestSettings(read));
    EXPECT_EQ(read.RPM, 70);
    EXPECT_EQ(read.SeatHeight, 12);

    // For a maximum heart rate of 190 the table gives age 30 and factor 0.93.
    int32_t maxHr = 190, age = 0;
    double factor = 0.0;
    ASSERT_TRUE(m_manager.GetHrFactor(maxHr, age, factor));
    EXPECT_EQ(age, 30);
    EXPECT_EQ(factor, 0.93);
    maxHr = 100;
    // For 100 the call still returns true, but it sets age and factor to -1 and leaves maxHr as it
    // was passed.
    ASSERT_TRUE(m_manager.GetHrFactor(maxHr, age, factor));
    EXPECT_EQ(age, -1);
    EXPECT_EQ(factor, -1.0);
    EXPECT_EQ(maxHr, 100);
}

// The singleton is the same object that HrFactorSource::Instance returns. Before any attachment
// the factor lookup fails and leaves its output alone; a freshly created file answers it at once.
TEST(DataManagerInstance, OneObjectThatAnswersTheEvaluations)
{
    RecordingReporter reporter;
    CKytBDataManager *manager = CKytBDataManager::Instance();
    EXPECT_EQ(manager, CKytBDataManager::Instance());
    // The static_cast adjusts the pointer to the HrFactorSource base, so equal addresses mean the
    // same object.
    EXPECT_EQ(&HrFactorSource::Instance(), static_cast<HrFactorSource *>(manager));
    int32_t maxHr = 190, age = 0;
    double factor = 7.0;
    EXPECT_FALSE(HrFactorSource::Instance().GetHrFactor(maxHr, age, factor)); // nothing attached yet
    EXPECT_EQ(factor, 7.0);

    TempDir dir;
    auto db = std::make_unique<CKytDatabase_SQLite>("Kyt Database v.3.0");
    ASSERT_TRUE(db->Open(dir.File("kyt.s3db").toStdString()));
    manager->AttachDatabase(std::move(db));
    // The file was empty before attachment, so the table behind 0.93 was written by the attachment
    // itself.
    EXPECT_TRUE(HrFactorSource::Instance().GetHrFactor(maxHr, age, factor));
    EXPECT_EQ(factor, 0.93);
    manager->AttachDatabase(nullptr); // let the scratch file go with the folder
}
