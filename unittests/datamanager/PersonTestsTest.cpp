// Deleting all of a person's tests, counting every test, and the previous result.
#include "DataManagerFixture.h"

#include "analysis/AnalysisEnvironment.h"
#include "analysis/HrFactorSource.h"
#include "analysis/TTestClassification.h"
#include "core/DayNumber.h"
#include "core/TextCtrl.h"
#include "database/CKytTagDataCtrl.h"
#include "database/CKytTestSettingsDataCtrl.h"

#include <QFile>
#include <QLocale>
#include <QtEndian>

namespace {

void WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // ASSERT_* inside a void helper returns only from this helper on failure, so the calling SetUp
    // carries on and the failure shows later as an unreadable table.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Attaches the standard file and looks up Adams (ID 1) and Brown (ID 2). Tests that call Attach
// again look the person up anew rather than use these pointers.
class PersonTestsTest : public DataManagerFixture
{
protected:
    void SetUp() override
    {
        AttachStandardFile();
        m_adams = m_manager.FindPersonById(1);
        m_brown = m_manager.FindPersonById(2);
        ASSERT_NE(m_adams, nullptr);
    }

    CKytPerson *m_adams = nullptr;
    CKytPerson *m_brown = nullptr;
};

// The evaluations on small fixture tables: every nomogram cell 3.0 l/min, class
// thresholds 20, 30, 40, 45, 50, 60 ml/kg/min at every age; class names name
// their key; this data manager answers the factor queries.
class PreviousResultTest : public PersonTestsTest
{
protected:
    void SetUp() override
    {
        PersonTestsTest::SetUp();
        // 477 cells, each the float 3.0 in little-endian byte order, four bytes apiece: 1908
        // bytes. Every cell gives the same value, so the Astrand result depends only on the
        // heart-rate factor and the weight.
        QByteArray nomogram;
        for (int i = 0; i < 477; ++i) {
            char le[4];
            qToLittleEndian(3.0f, le);
            nomogram.append(le, 4);
        }
        // Text of 96 space-separated numbers: each threshold written 16 times in a row, so every
        // group gets the same six thresholds.
        QByteArray classes;
        for (const char *threshold : {"20", "30", "40", "45", "50", "60"})
            for (int group = 0; group < 16; ++group)
                classes += QByteArray(threshold) + ' ';
        WriteFile(m_tables.File("menAstrand.bin"), nomogram);
        WriteFile(m_tables.File("womenAstrand.bin"), nomogram);
        WriteFile(m_tables.File("Male_class.num"), classes);
        WriteFile(m_tables.File("Female_class.num"), classes);
        // Called here and again in TearDown, so tables read by one test are not reused by the next
        // and the files just written are the ones read.
        TTestClassification::ResetTables();
        AnalysisEnvironment::SetTableFolder(m_tables.Path());
        // Each lookup returns "context/key" unchanged, which is why the expected texts end in
        // "Classify/_ClassifyNames" plus the class number.
        AnalysisEnvironment::SetTextLookup(
            [](const QString &context, const QString &key) { return context + QLatin1Char('/') + key; });
        // TearDown registers nullptr, so the global source never keeps pointing at this fixture's
        // manager after the test.
        HrFactorSource::Register(&m_manager);
    }
    void TearDown() override
    {
        HrFactorSource::Register(nullptr);
        AnalysisEnvironment::SetTextLookup({});
        AnalysisEnvironment::SetTableFolder(QString());
        TTestClassification::ResetTables();
        // Resets the default locale, because WhoYmcaAndPwcWithTheLocalesSeparator switches it to
        // German.
        QLocale::setDefault(QLocale::c());
    }

    // Builds an Adams test that differs only in weight. 3.0 l/min x 0.93 = 2.79 l/min gives 46.5
    // ml/kg/min at 60 kg, 37.2 at 75 kg and 34.875 (shown as 34.88) at 80 kg.
    CKytAstrand Astrand(double weight)
    {
        CKytAstrand t(m_adams);
        t.SetMaxHeartRate(190); // factor 0.93
        t.SetWorkload(900);
        t.SetAcceptedHr(140);
        t.SetPersonWeight(weight);
        t.SetMiscFlag(1);
        t.SetData(Samples(360));
        return t;
    }

    // Folder for the four table files written in SetUp; its path is given to AnalysisEnvironment
    // for the whole test.
    TempDir m_tables;
};

} // namespace

TEST_F(PreviousResultTest, KindsWithoutAResultReadNothing)
{
    // The two tables are dropped so that any read of them would fail and leave a message; the
    // empty reporter at the end shows these kinds read nothing.
    for (const char *table : {"Torvan551CustomTests", "Torvan551ManualTests"})
        ASSERT_EQ(Exec(std::string("DROP TABLE ") + table), SQLITE_OK);
    // Kinds 3, 5 and 6, a negative kind, a kind out of range, and a null person all give an empty
    // string.
    for (int kind : {3, 5, 6, -1, 100})
        EXPECT_EQ(m_manager.GetPreviousResultText(m_adams, kind), QString()) << kind;
    EXPECT_EQ(m_manager.GetPreviousResultText(nullptr, 0), QString());
    EXPECT_TRUE(m_reporter.Messages.isEmpty()) << m_reporter.Messages.join('\n').toStdString();
}

TEST_F(PreviousResultTest, AstrandGivesTheSecondNewestTest)
{
    CKytAstrand only = Astrand(60.0);
    ASSERT_TRUE(m_manager.AddAstrandTest(only, true));
    EXPECT_EQ(m_manager.GetPreviousResultText(m_adams, 0), QString()); // one test: nothing before it

    // With tests of 60, 75 and 80 kg saved in that order, the second newest is the 75-kg one: 37.2
    // lies between thresholds 30 and 40, so class 3.
    CKytAstrand second = Astrand(75.0);
    CKytAstrand third = Astrand(80.0);
    ASSERT_TRUE(m_manager.AddAstrandTest(second, true));
    ASSERT_TRUE(m_manager.AddAstrandTest(third, true));
    // 3.0 x 0.93 = 2.79 l/min, by 75 kg: 37.2 ml/kg/min, class 3.
    EXPECT_EQ(m_manager.GetPreviousResultText(m_adams, 0), "37.20 - Classify/_ClassifyNames3");

    // Read anew after a switch: the tests in storage order, the last saved last.
    Attach(m_path);
    CKytPerson *adams = m_manager.FindPersonById(1);
    CKytAstrand fourth = Astrand(60.0);
    fourth.SetPerson(adams);
    // Added right after re-attachment, before the person's list is read. The list then comes from
    // storage with this 60-kg test last, so the previous one is the 80-kg test.
    ASSERT_TRUE(m_manager.AddAstrandTest(fourth, true)); // before the list was read
    EXPECT_EQ(m_manager.GetPreviousResultText(adams, 0), "34.88 - Classify/_ClassifyNames3"); // the 80-kg test
    EXPECT_EQ(m_manager.GetAstrandTests(adams).size(), 4u);
    // Brown has no Astrand tests, so there is no previous result.
    EXPECT_EQ(m_manager.GetPreviousResultText(m_manager.FindPersonById(2), 0), QString());
    EXPECT_TRUE(m_reporter.Messages.isEmpty()) << m_reporter.Messages.join('\n').toStdString();
}

TEST_F(PreviousResultTest, WhoYmcaAndPwcWithTheLocalesSeparator)
{
    // Two rounds of each kind. The first uses 75, 80 and 70 kg, the second 60, 60 and 50 kg. The
    // previous result comes from the first round, so its weights set the expected numbers.
    for (int i = 0; i < 2; ++i) {
        CKytWHO who(m_adams); // 50/100/150 W at 100/120/140 bpm, maximal 190, 75 kg: 48.653332 ml/kg/min
        who.SetPower1(50.0f);
        who.SetPower2(100.0f);
        who.SetPower3(150.0f);
        who.SetRate1(100);
        who.SetRate2(120);
        who.SetRate3(140);
        who.SetMaxHeartRate(190);
        who.SetPersonWeight(i == 0 ? 75.0 : 60.0);
        ASSERT_TRUE(m_manager.AddWHOTest(who, true));

        CKytYMCA ymca(m_adams); // a man: 450/600 kpm/min at 120/135, maximal 185, 80 kg: 31.67 ml/kg/min
        ymca.SetPassed3(true);
        ymca.SetWorkload2(450.0f);
        ymca.SetWorkload3(600.0f);
        ymca.SetRate1(100);
        ymca.SetRate2(120);
        ymca.SetRate3(135);
        ymca.SetMaxHeartRate(185);
        ymca.SetPersonWeight(i == 0 ? 80.0 : 60.0);
        ASSERT_TRUE(m_manager.AddYMCATest(ymca, true));

        // Stages of 120 s from 50 W by 25 W; 120 bpm at 240 s and 140 bpm at 360 s: 87.5 W at 130 bpm.
        CKytPWC pwc(m_adams);
        pwc.SetTimePeriod(120);
        pwc.SetStartWatt(50.0f);
        pwc.SetIncreaseWatt(25.0f);
        pwc.SetHRLimit(130.0f);
        pwc.SetPersonWeight(i == 0 ? 70.0 : 50.0);
        std::vector<TestParams::TestData> samples = Samples(360);
        for (auto &s : samples)
            s.HeartRate = s.Second == 240 ? 120 : 140;
        pwc.SetData(samples);
        ASSERT_TRUE(m_manager.AddPWCTest(pwc, true));
    }
    EXPECT_EQ(m_manager.GetPreviousResultText(m_adams, 2), "48.65 - Classify/_ClassifyNames5");
    EXPECT_EQ(m_manager.GetPreviousResultText(m_adams, 1), "31.67 - Classify/_ClassifyNames3");
    // Kind 4 is PWC: 87.5 W / 70 kg = 1.25 W/kg, with nothing after the dash.
    EXPECT_EQ(m_manager.GetPreviousResultText(m_adams, 4), "1.25 - "); // no class for PWC

    // The number is formatted with the default locale's decimal separator, so it reads 48,65 after
    // the switch to German.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(m_manager.GetPreviousResultText(m_adams, 2), "48,65 - Classify/_ClassifyNames5");
    EXPECT_EQ(m_manager.GetPreviousResultText(m_adams, 4), "1,25 - ");
    EXPECT_TRUE(m_reporter.Messages.isEmpty()) << m_reporter.Messages.join('\n').toStdString();
}

// Adams ends with six tests counted: two Astrand, one manual, one YMCA, the Ramp row inserted
// directly, and Brown's WHO test.
TEST_F(PersonTestsTest, DeletingAllTestsOfAPerson)
{
    // Adams: tests of four kinds, one with a tag; Brown: one test that stays.
    CKytAstrand a(m_adams);
    a.SetCreated(44000.5);
    ASSERT_TRUE(m_manager.AddAstrandTest(a, true));
    CKytAstrand a2(m_adams);
    ASSERT_TRUE(m_manager.AddAstrandTest(a2, true));
    CKytManual manual(m_adams);
    ASSERT_TRUE(m_manager.AddManualTest(manual, true));
    CKytYMCA ymca(m_adams);
    ASSERT_TRUE(m_manager.AddYMCATest(ymca, true));
    CKytWHO kept(m_brown);
    ASSERT_TRUE(m_manager.AddWHOTest(kept, true));
    ASSERT_EQ(Exec("INSERT INTO Torvan551RampTests (ID, PersonID, Name) VALUES (1, 1, 'r')"), SQLITE_OK);
    {
        // The tag is tied to Adams' first Astrand test by its creation time 44000.5 and the table
        // name, and must go with that test.
        CKytTagDataCtrl tags(m_manager.GetDatabase());
        TestTag tag;
        tag.TestCreated = 44000.5;
        tag.TableName = QStringLiteral("Torvan551AstrandTests");
        ASSERT_TRUE(tags.Insert(tag));
        CKytTestSettingsDataCtrl settingsCtrl(m_manager.GetDatabase());
        CKytTestSettings settings;
        settings.SetPerson(m_adams);
        ASSERT_TRUE(settingsCtrl.Insert(settings));
    }
    EXPECT_EQ(m_manager.CountAllTests(), 6);

    ASSERT_TRUE(m_manager.DeletePersonTests(m_adams));
    EXPECT_EQ(m_manager.CountAllTests(), 1);
    EXPECT_EQ(Scalar("SELECT PersonID FROM Torvan551WHOTests"), "2");
    EXPECT_EQ(Scalar("SELECT count(*) FROM Torvan551TestTags"), "0");
    // Only test rows and their tags are removed; Adams' settings row, the persons and the seven
    // references stay.
    EXPECT_EQ(Scalar("SELECT count(*) FROM Torvan551TestSettings"), "1"); // settings and person stay
    EXPECT_EQ(Scalar("SELECT count(*) FROM Persons"), "4");
    EXPECT_EQ(Scalar("SELECT count(*) FROM TestReferences"), "7");
    EXPECT_TRUE(m_manager.GetAstrandTests(m_adams).empty());
    EXPECT_TRUE(m_manager.GetRampTests(m_adams).empty());

    // Nothing left: true again, nothing changed.
    EXPECT_TRUE(m_manager.DeletePersonTests(m_adams));
    EXPECT_TRUE(m_manager.DeletePersonTests(m_manager.FindPersonById(4)));
    EXPECT_EQ(m_manager.CountAllTests(), 1);
    EXPECT_FALSE(m_manager.DeletePersonTests(nullptr));
    EXPECT_TRUE(m_reporter.Messages.isEmpty()) << m_reporter.Messages.join('\n').toStdString();
}

TEST_F(PersonTestsTest, AnotherProgramsTestsOfThePersonRefuseTheDeletion)
{
    ASSERT_TRUE(TextCtrl::Instance().LoadFile(QStringLiteral(TORVAN_ENGLISH_XML)));
    CKytAstrand a(m_adams);
    ASSERT_TRUE(m_manager.AddAstrandTest(a, true));
    ASSERT_EQ(Exec("CREATE TABLE GoneTests (ID integer, PersonID integer)"), SQLITE_OK);
    ASSERT_EQ(Exec("CREATE TABLE OtherTests (ID integer, PersonID integer)"), SQLITE_OK);
    ASSERT_EQ(Exec("INSERT INTO OtherTests VALUES (1, 2)"), SQLITE_OK);
    // Reference 8 names a table that is dropped below, 10 a table that never existed, and 9
    // OtherTests, which holds one row of Brown (PersonID 2).
    ASSERT_EQ(Exec("INSERT INTO TestReferences VALUES (8, 1.0, 'Gone Software', 'GoneTests'), "
                   "(9, 1.0, 'Other Software', 'OtherTests'), (10, 1.0, 'Old Software', 'NoSuchTable')"),
              SQLITE_OK);
    ASSERT_EQ(Exec("INSERT INTO GoneTests VALUES (1, 1)"), SQLITE_OK);
    ASSERT_EQ(Exec("DROP TABLE GoneTests"), SQLITE_OK);

    // Adams has no rows in OtherTests: deleted; the reference to a missing table goes.
    ASSERT_TRUE(m_manager.DeletePersonTests(m_adams));
    EXPECT_EQ(m_manager.CountAllTests(), 0);
    EXPECT_EQ(Scalar("SELECT group_concat(ID) FROM TestReferences WHERE ID > 7"), "9");
    EXPECT_TRUE(m_reporter.Messages.isEmpty());

    // Brown has: one message, nothing deleted.
    CKytAstrand b(m_brown);
    ASSERT_TRUE(m_manager.AddAstrandTest(b, true));
    // The "%n" in the name must appear literally in the message, which shows that the name is
    // inserted as plain text.
    m_brown->SetLastName(QStringLiteral("Brown%n"));
    // Brown's row in OtherTests refuses the deletion: false, one message, and his own Astrand test
    // stays.
    EXPECT_FALSE(m_manager.DeletePersonTests(m_brown));
    ASSERT_EQ(m_reporter.Messages.size(), 1);
    EXPECT_EQ(m_reporter.Messages[0], QStringLiteral("The tests of Brown%n, Eva were not deleted: Other Software also "
                                                     "keeps tests of this person in the database."));
    EXPECT_EQ(m_manager.CountAllTests(), 1);
    EXPECT_EQ(m_manager.GetAstrandTests(m_brown).size(), 1u);
}

TEST_F(PersonTestsTest, AFailedDeletionStopsWithFalse)
{
    for (int i = 0; i < 3; ++i) {
        CKytAstrand a(m_adams);
        ASSERT_TRUE(m_manager.AddAstrandTest(a, true));
    }
    CKytPWC p(m_adams);
    ASSERT_TRUE(m_manager.AddPWCTest(p, true));
    // The trigger aborts only the deletion of row 2, so the rows are deleted one at a time and the
    // deletion stops at the first refusal.
    ASSERT_EQ(Exec("CREATE TRIGGER keep BEFORE DELETE ON Torvan551AstrandTests WHEN old.ID = 2 BEGIN "
                   "SELECT RAISE(ABORT, 'kept'); END"),
              SQLITE_OK);
    EXPECT_FALSE(m_manager.DeletePersonTests(m_adams));
    EXPECT_EQ(m_reporter.Messages.size(), 1);
    // The first went, the refused one stays first; later kinds are untouched.
    EXPECT_EQ(Scalar("SELECT group_concat(ID) FROM Torvan551AstrandTests"), "2,3");
    ASSERT_EQ(m_manager.GetAstrandTests(m_adams).size(), 2u);
    EXPECT_EQ(m_manager.GetAstrandTests(m_adams)[0].GetID(), 2);
    EXPECT_EQ(Scalar("SELECT count(*) FROM Torvan551PWCTests"), "1");

    // A kind that cannot be read is not reported as deleted either.
    ASSERT_EQ(Exec("DROP TRIGGER keep"), SQLITE_OK);
    Attach(m_path);
    // After renaming, the PWC kind cannot be read. The Astrand rows are still all deleted, but the
    // result is false and the row in Away stays.
    ASSERT_EQ(Exec("ALTER TABLE Torvan551PWCTests RENAME TO Away"), SQLITE_OK);
    EXPECT_FALSE(m_manager.DeletePersonTests(m_manager.FindPersonById(1)));
    EXPECT_EQ(Scalar("SELECT count(*) FROM Torvan551AstrandTests"), "0");
    EXPECT_EQ(Scalar("SELECT count(*) FROM Away"), "1");
}

TEST_F(PersonTestsTest, CountingAllTests)
{
    EXPECT_EQ(m_manager.CountAllTests(), 0);
    CKytCustom c(m_adams);
    ASSERT_TRUE(m_manager.AddCustomTest(c, true));
    CKytPWC p(m_brown);
    ASSERT_TRUE(m_manager.AddPWCTest(p, true));
    // Rows of a person ID with no matching person (9) are still counted: 1 custom + 1 PWC + 2 Ramp
    // = 4.
    ASSERT_EQ(Exec("INSERT INTO Torvan551RampTests (ID, PersonID) VALUES (1, 9), (2, 9)"), SQLITE_OK);
    EXPECT_EQ(m_manager.CountAllTests(), 4);
    ASSERT_EQ(Exec("DROP TABLE Torvan551RampTests"), SQLITE_OK);
    EXPECT_EQ(m_manager.CountAllTests(), 2); // a table that cannot be counted adds 0
}
