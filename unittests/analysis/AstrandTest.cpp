/*
 * Tests the Astrand evaluation against the fixture tables. AstrandCalc is checked for its nomogram
 * cell and heart-rate factor, and AstrandAnalyze for VO2max, class, age, duration and the series
 * copied from a CKytAstrand record. Record builds a 40-year-old, 75 kg test with maximal heart
 * rate 180, and Lookup returns AstrandCalc's raw cell for the same person. Expected values are
 * written through MenCell, WomenCell and ClassName, so each one names the cell or class it means.
 */
#include "AnalysisFixture.h"

#include "analysis/AnalysisEnvironment.h"
#include "analysis/AstrandAnalyze.h"
#include "analysis/AstrandCalc.h"
#include "core/DayNumber.h"
#include "core/TextCtrl.h"
#include "core/TestRecords.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

class Astrand : public AnalysisFixture
{
protected:
    // A man or woman of 40 at the test, 75 kg, maximal heart rate 180 (factor 1.0 by default).
    CKytAstrand Record(const QString &sex, int32_t workload, int32_t hr)
    {
        CKytAstrand r(Person(sex, QDate(1970, 6, 15)));
        // Noon of the 40th birthday, so the age at the test is exactly 40.
        r.SetCreated(Day(2010, 6, 15) + 0.5);
        r.SetPersonWeight(75.0);
        r.SetMaxHeartRate(180);
        r.SetWorkload(workload);
        r.SetAcceptedHr(hr);
        return r;
    }

    float Lookup(const std::string &sex, int32_t workload, int32_t hr)
    {
        AstrandCalc calc;
        calc.SetPerson(40, sex, 180);
        calc.SetTest(workload, hr);
        calc.Calculate();
        // The raw nomogram cell, before any heart-rate factor is applied.
        return calc.GetTableValue();
    }
};

TEST_F(Astrand, ColumnAndRowSelection)
{
    struct Case { const char *sex; int32_t workload; int32_t hr; float value; };
    // The cases expect a workload to pick the first column whose workload is at least as large,
    // with anything up to 300 (0 and negatives included) picking column 0. A workload beyond the
    // last column or a heart rate outside 118..170 gives 0. Only "M" selects the men's table; "m"
    // and "" read the women's. For example, 451 passes 450 and lands on column 2.
    const Case cases[] = {
        {"M", 600, 140, MenCell(140, 2)}, // float number 200
        {"M", 0, 118, MenCell(118, 0)},
        {"M", -50, 150, MenCell(150, 0)},
        {"M", 300, 150, MenCell(150, 0)},
        {"M", 301, 150, MenCell(150, 1)},
        {"M", 450, 150, MenCell(150, 1)},
        {"M", 451, 150, MenCell(150, 2)},
        {"M", 1500, 150, MenCell(150, 8)},
        {"M", 1501, 150, 0.0f},
        {"M", 600, 117, 0.0f},
        {"M", 600, 0, 0.0f},
        {"M", 600, 170, MenCell(170, 2)},
        {"M", 600, 171, 0.0f},
        {"F", 300, 130, WomenCell(130, 0)},
        {"F", 376, 130, WomenCell(130, 2)},
        {"F", 825, 130, WomenCell(130, 7)},
        {"F", 900, 130, WomenCell(130, 8)},
        {"F", 901, 130, 0.0f},
        {"m", 900, 118, WomenCell(118, 8)},
        {"m", 1000, 118, 0.0f},
        {"", 300, 170, WomenCell(170, 0)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Lookup(c.sex, c.workload, c.hr), c.value) << c.sex << " " << c.workload << " " << c.hr;
}

TEST_F(Astrand, HeartRateFactorFallBacks)
{
    struct Case { int32_t maxHr; double factor; };
    // No rows at all: the defaults apply on both sides of the table's range.
    const Case defaults[] = {{222, 1.13}, {250, 1.13}, {221, 1.0}, {180, 1.0}, {141, 1.0}, {140, 0.58}, {0, 0.58}};
    for (const Case &c : defaults) {
        AstrandCalc calc;
        calc.SetPerson(40, "M", c.maxHr);
        calc.SetTest(600, 140);
        EXPECT_EQ(calc.Calculate(), c.factor * double(MenCell(140, 2))) << c.maxHr;
        EXPECT_EQ(calc.GetFactor(), c.factor) << c.maxHr;
    }

    // A row's factor is used whatever it is, 0 and values beyond the defaults included.
    m_factors.Rows = {{180, 0.83}, {140, 0.5}, {230, 2.0}, {190, 0.0}};
    // Each maximal heart rate matches a row, so the row's factor is expected unchanged, even 0.0
    // or 2.0.
    for (const Case &c : std::initializer_list<Case>{{180, 0.83}, {140, 0.5}, {230, 2.0}, {190, 0.0}}) {
        AstrandCalc calc;
        calc.SetPerson(40, "F", c.maxHr);
        calc.SetTest(300, 118);
        EXPECT_EQ(calc.Calculate(), c.factor * double(WomenCell(118, 0))) << c.maxHr;
        EXPECT_EQ(calc.GetFactor(), c.factor) << c.maxHr;
    }

    // A query that cannot run leaves the factor at 0.
    m_factors.QueryFails = true;
    AstrandCalc calc;
    calc.SetPerson(40, "M", 180);
    calc.SetTest(600, 140);
    EXPECT_EQ(calc.Calculate(), 0.0);
    EXPECT_EQ(calc.GetFactor(), 0.0);
}

TEST_F(Astrand, WithoutARegisteredSourceTheFactorIsZero)
{
    HrFactorSource::Register(nullptr);
    int32_t maxHr = 180, age = 7;
    double factor = 3.5;
    // With no source registered, the instance refuses the query and leaves all three arguments as
    // they were passed.
    EXPECT_FALSE(HrFactorSource::Instance().GetHrFactor(maxHr, age, factor));
    EXPECT_EQ(maxHr, 180);
    EXPECT_EQ(age, 7);
    EXPECT_EQ(factor, 3.5);

    const CKytAstrand r = Record("M", 600, 140);
    const AstrandAnalyze a(&r);
    // Without a factor, VO2max is 0 and the class falls to class 0.
    EXPECT_EQ(a.GetVO2MaxLitres(), 0.0);
    EXPECT_EQ(a.GetHrFactor(), 0.0f);
    EXPECT_EQ(a.GetClassText(), ClassName(0));
}

TEST_F(Astrand, EvaluationResultsAndClass)
{
    // A factor that brings the fixture's cell into a plausible range: 2203 x 0.001 L/min.
    m_factors.Rows = {{180, 0.001}};
    const CKytAstrand r = Record("M", 600, 140);
    const AstrandAnalyze a(&r);
    const double litres = 0.001 * double(MenCell(140, 2));
    EXPECT_EQ(a.GetVO2MaxLitres(), litres);
    EXPECT_EQ(a.GetVO2MaxPerKg(), litres * 1000.0 / 75.0); // 29.37
    EXPECT_EQ(a.GetHrFactor(), 0.001f);
    EXPECT_EQ(a.GetAge(), 40);
    // Men of 40..44, group 8: 28 33 38 43 48 53.
    EXPECT_EQ(a.GetClassText(), ClassName(2));
    // Exactly one factor query is expected for one analysis.
    EXPECT_EQ(m_factors.Calls, 1);
}

TEST_F(Astrand, WorkloadBeyondTheNomogramIsClassEight)
{
    struct Case { const char *sex; int32_t workload; std::string cls; };
    // The last nomogram column still gets a class (7 for its large fixture value at factor 1.0),
    // while one kpm/min more is class 8 with VO2max 0.
    const Case cases[] = {
        {"M", 1500, ClassName(7)}, {"M", 1501, ClassName(8)},
        {"F", 900, ClassName(7)}, {"F", 901, ClassName(8)}, {"m", 1000, ClassName(8)},
    };
    for (const Case &c : cases) {
        const CKytAstrand r = Record(c.sex, c.workload, 150);
        const AstrandAnalyze a(&r);
        EXPECT_EQ(a.GetClassText(), c.cls) << c.sex << " " << c.workload;
        if (c.cls == ClassName(8)) {
            EXPECT_EQ(a.GetVO2MaxLitres(), 0.0);
        }
    }
}

TEST_F(Astrand, AgeAtTheTestDay)
{
    struct Case { QDate birth; QDate test; int32_t age; };
    // Whole years with the birthday reached on its date: a 29 February birthday is expected to
    // count from 1 March in a common year, so the age is 28 on 28 February and 29 on 1 March.
    const Case cases[] = {
        {{1970, 6, 15}, {2010, 6, 14}, 39},
        {{1970, 6, 15}, {2010, 6, 15}, 40},
        {{1992, 2, 29}, {2021, 2, 28}, 28},
        {{1992, 2, 29}, {2021, 3, 1}, 29},
        {{1992, 2, 29}, {2024, 2, 29}, 32},
    };
    for (const Case &c : cases) {
        CKytAstrand r(Person("M", c.birth));
        // Late in the test day, so the time of day is shown not to move the age.
        r.SetCreated(DayNumber::FromDate(c.test) + 0.99);
        const AstrandAnalyze a(&r);
        EXPECT_EQ(a.GetAge(), c.age) << c.test.toString().toStdString();
    }
}

TEST_F(Astrand, DurationFromTheNewestSamples)
{
    struct Case { int32_t seconds; float duration; };
    // The newest sample's seconds shown as minutes.seconds: 390 s is 6 min 30 s, so 6.30, and 3599
    // s is 59.59.
    const Case cases[] = {{390, 6.30f}, {59, 0.59f}, {600, 10.00f}, {1, 0.01f}, {3599, 59.59f}};
    for (const Case &c : cases) {
        CKytAstrand r = Record("M", 600, 140);
        r.SetMiscFlag(1);
        r.SetData(Samples(c.seconds, 0));
        const AstrandAnalyze a(&r);
        EXPECT_EQ(a.GetDuration(), c.duration) << c.seconds;
    }

    CKytAstrand r = Record("M", 600, 140);
    r.SetData(Samples(390, 0));
    r.SetMiscFlag(0);
    // Miscellaneous flag 0 gives duration 0 even with samples present.
    EXPECT_EQ(AstrandAnalyze(&r).GetDuration(), 0.0f) << "not saved by this system";
    r.SetMiscFlag(1);
    // One sample at second 0, one sample at second 5, or none at all each give duration 0.
    for (auto samples : {Samples(0, 0), Samples(5, 5), std::vector<TestParams::TestData>{}}) {
        r.SetData(samples);
        EXPECT_EQ(AstrandAnalyze(&r).GetDuration(), 0.0f) << samples.size() << " samples";
    }
}

TEST_F(Astrand, CopiesBothSeries)
{
    CKytAstrand r = Record("M", 600, 140);
    r.SetData(Samples(3, 0, 99));
    r.SetWorkloadInfo({600, 600, 600});
    const AstrandAnalyze a(&r);
    EXPECT_EQ(a.GetSamples(), r.GetData());
    EXPECT_EQ(a.GetWorkloadInfo(), r.GetWorkloadInfo());
}

TEST_F(Astrand, MissingOrShortNomogramFiles)
{
    // One flag covers both tables: without the men's file a woman gets 0 too.
    QFile::remove(File("menAstrand.bin"));
    {
        const CKytAstrand r = Record("F", 300, 130);
        const AstrandAnalyze a(&r);
        EXPECT_EQ(a.GetVO2MaxLitres(), 0.0);
        EXPECT_EQ(a.GetVO2MaxPerKg(), 0.0);
        EXPECT_EQ(a.GetClassText(), ClassName(0));
    }
    // A short file fills what it holds; the rest reads as 0, never as garbage.
    WriteFile(File("menAstrand.bin"), NomogramBytes(false, 10) + QByteArray(2, '\x7f'));
    EXPECT_EQ(Lookup("M", 300, 118), MenCell(118, 0));
    EXPECT_EQ(Lookup("M", 300, 119), MenCell(119, 0)); // float number 9
    EXPECT_EQ(Lookup("M", 450, 119), 0.0f);            // float number 10: only 2 bytes were there
    EXPECT_EQ(Lookup("M", 1500, 170), 0.0f);
    // Bytes after the table are ignored.
    WriteFile(File("womenAstrand.bin"), NomogramBytes(true) + QByteArray(100, '\x01'));
    EXPECT_EQ(Lookup("F", 900, 170), WomenCell(170, 8));
}

TEST_F(Astrand, WeightZeroGivesNoPerKilogramValueAndNoClass)
{
    // The litre value is unaffected by weight, but per kilogram and the class both drop to 0.
    m_factors.Rows = {{180, 0.001}};
    CKytAstrand r = Record("M", 600, 140);
    r.SetPersonWeight(0.0);
    const AstrandAnalyze a(&r);
    EXPECT_EQ(a.GetVO2MaxLitres(), 0.001 * double(MenCell(140, 2)));
    EXPECT_EQ(a.GetVO2MaxPerKg(), 0.0);
    EXPECT_EQ(a.GetClassText(), ClassName(0));
}

TEST_F(Astrand, TablesComeFromTheTableFolderNotTheCurrentDirectory)
{
    // Other tables in the current directory must not be read, nor may the
    // evaluation move the current directory.
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    // Decoys in the current directory: 1908 bytes is a full-size men's table of zeros, and the
    // class file holds 96 ones; reading either would change the expected results.
    WriteFile(elsewhere.filePath("menAstrand.bin"), QByteArray(1908, '\0'));
    WriteFile(elsewhere.filePath("Male_class.num"), QByteArray("1 ").repeated(96));
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));

    m_factors.Rows = {{180, 0.001}};
    const CKytAstrand r = Record("M", 600, 140);
    const AstrandAnalyze a(&r);
    EXPECT_EQ(a.GetVO2MaxLitres(), 0.001 * double(MenCell(140, 2)));
    EXPECT_EQ(a.GetClassText(), ClassName(2));
    // The evaluation must not change the current directory, which is compared in canonical form.
    EXPECT_EQ(QDir::currentPath(), QDir(elsewhere.path()).canonicalPath());
    // Restores the directory before the temporary folder is removed, for the tests that follow.
    QDir::setCurrent(before);
}

TEST_F(Astrand, ClassNamesComeFromTheLookup)
{
    m_factors.Rows = {{180, 0.001}};
    const CKytAstrand r = Record("M", 600, 140);
    AnalysisEnvironment::SetTextLookup([](const QString &context, const QString &key) {
        // Class 2 is looked up with context "Classify" and key "_ClassifyNames2", and the result
        // is compared as UTF-8 bytes.
        return context == "Classify" && key == "_ClassifyNames2" ? QStringLiteral("Mäßig") : QString();
    });
    EXPECT_EQ(AstrandAnalyze(&r).GetClassText(), "M\xc3\xa4\xc3\x9fig");

    // Unset, the names come from the loaded language file.
    AnalysisEnvironment::SetTextLookup({});
    QTemporaryDir dir;
    QFile file(dir.filePath("lang.xml"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TorvanQX9Translation>\n"
               "<Control name=\"Classify\"><_ClassifyNames2>Poor</_ClassifyNames2></Control>\n"
               "</TorvanQX9Translation>\n");
    file.close();
    ASSERT_TRUE(TextCtrl::Instance().LoadFile(file.fileName()));
    EXPECT_EQ(AstrandAnalyze(&r).GetClassText(), "Poor");
}
