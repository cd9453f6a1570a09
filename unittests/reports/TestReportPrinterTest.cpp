// What each print operation puts into its report: captions, values, pictures.
#include "ReportFixture.h"

#include "analysis/AstrandAnalyze.h"
#include "analysis/CustomAnalyze.h"
#include "analysis/PWCAnalyze.h"
#include "analysis/WhoAnalyze.h"
#include "analysis/YmcaAnalyze.h"
#include "reports/ReportLayout.h"
#include "reports/ReportValues.h"
#include "support/RecordingMessageBoxes.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>

#include <map>

namespace {

using Params = std::map<QString, QString>;

// Checks only the listed params and ignores any others the document carries. Each failure names
// the report and the param, so a bad row inside a loop over kinds can still be told apart.
void ExpectParams(const ReportDocument &document, const Params &expected)
{
    for (const auto &[name, value] : expected)
        EXPECT_EQ(document.Param(name), value) << document.Name().toStdString() << " " << name.toStdString();
}

} // namespace

// The tests read m_printer, m_person, m_output, m_texts, m_project and m_protocol from
// ReportFixture. Each print appends the document it sent out to m_output.seen, and tests read that
// list after every print.
class ReportPrinting : public ReportFixture
{
protected:
    void SetUp() override
    {
        ReportFixture::SetUp();
        // With cancel set, an output ends as Cancelled and writes no file, but the document is
        // still recorded in m_output.seen. The tests that need a real file or a failure clear the
        // flag themselves.
        m_output.cancel = true; // the documents are what these tests look at
    }

    // Prints the kind's worked example and gives the report as it went to the output.
    ReportDocument Print(int kind)
    {
        // The count is taken first so that a print which sends no document, or more than one,
        // fails here. When nothing was seen at all, a default document is returned so callers
        // never index an empty list.
        const size_t before = m_output.seen.size();
        PrintKind(kind);
        EXPECT_EQ(m_output.seen.size(), before + 1);
        return m_output.seen.empty() ? ReportDocument() : m_output.seen.back();
    }

    // Kinds 0 to 4 are Astrand, YMCA, WHO, Custom and PWC, and every other value prints a manual
    // test; the tests use 5 for that. Each analyzer is built from a pointer to the local record in
    // the same block, so the record outlives it. The outcome is returned so tests can check its
    // status or expect a throw.
    ReportOutcome PrintKind(int kind)
    {
        switch (kind) {
        case 0: {
            CKytAstrand test = AstrandRecord();
            AstrandAnalyze analyze(&test);
            return m_printer.PrintAstrand(m_person, test, analyze, Charts("Astrand chart", "Test chart"));
        }
        case 1: {
            // m_passed3 feeds the YMCA record, so a test can flip it and print again.
            CKytYMCA test = YMCARecord(m_passed3);
            YmcaAnalyze analyze(&test);
            return m_printer.PrintYMCA(m_person, test, analyze, Charts("YMCA chart", "Test chart"));
        }
        case 2: {
            CKytWHO test = WHORecord();
            WhoAnalyze analyze(&test);
            return m_printer.PrintWHO(m_person, test, analyze, Charts("WHO chart", "Test chart"));
        }
        case 3: {
            CKytCustom test = CustomRecord();
            CustomAnalyze analyze(&test);
            // m_customProtocol may be null; ManualAndCustomDurationAndFinalHeartRate prints that
            // case and gets an empty TestType.
            return m_printer.PrintCustom(m_person, test, analyze, m_customProtocol, Charts("Protocol chart", "Test chart"));
        }
        case 4: {
            CKytPWC test = PWCRecord();
            PWCAnalyze analyze(&test);
            return m_printer.PrintPWC(m_person, test, analyze, Charts("PWC chart", "Test chart"));
        }
        default: {
            // When m_manualSamples is false, the manual record has no samples, and the duration
            // and final rate print as zero.
            CKytManual test = ManualRecord(m_manualSamples);
            ManualAnalyze analyze(&test);
            return m_printer.PrintManual(m_person, test, analyze, Charts("Manual chart", "Test chart"));
        }
        }
    }

    bool m_passed3 = true;
    bool m_manualSamples = true;
    const CKytCustomProtocol *m_customProtocol = &m_protocol;
};

// The tagged language file makes every caption come out as "context/key", so each expected value
// shows which context a report reads. YMCA reads from WHOPrint and Custom reads from ManualPrint,
// and even the Sex text is tagged, for example "WHOPrint/Male". TestType is not tagged: it is the
// kind's own name, or the custom protocol's name.
TEST_F(ReportPrinting, EachKindTakesItsReportCaptionContextAndTestType)
{
    ASSERT_TRUE(m_texts.LoadFile(TaggedLanguageFile()));
    // The captions list holds three keys per kind, and a key may repeat, as TOTText does for
    // Custom.
    struct Case { int kind; const char *report; const char *context; QString testType; const char *captions[3]; };
    const Case cases[] = {
        {0, "AstrandReport", "AstrandPrint", QStringLiteral("\u00C5strand"), {"TestWorkloadText", "VO2CorrText", "ClassificationText"}},
        {1, "YMCAReport", "WHOPrint", QStringLiteral("YMCA"), {"FirstLevelText", "WorkloadWattText", "NumberOfLevelsPassedText"}},
        {2, "WHOReport", "WHOPrint", QStringLiteral("WHO"), {"MaxHRText", "TestClassificationText", "HeartRateText"}},
        {3, "CustomReport", "ManualPrint", QStringLiteral("Ramp 25 W per 2 min"), {"TOTText", "FinalHRText", "TOTText"}},
        {4, "PWCReport", "PWCPrint", QStringLiteral("PWC"), {"InitialWorkloadText", "ResultsText", "PWC100kgText"}},
        {5, "ManualReport", "ManualPrint", QStringLiteral("Manual"), {"TOTText", "FinalHRText", "FinalHRText"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.report);
        const ReportDocument document = Print(c.kind);
        EXPECT_EQ(document.Name(), QLatin1String(c.report));
        EXPECT_EQ(document.Param("TestType"), c.testType);
        EXPECT_EQ(document.Param("Sex"), QStringLiteral("%1/Male").arg(QLatin1String(c.context)));
        for (const char *caption : c.captions)
            EXPECT_EQ(document.Param(caption), QStringLiteral("%1/%2").arg(QLatin1String(c.context), QLatin1String(caption)));
        // Caption and AdditionalInfoText come from the GlobalPrint context for every kind,
        // whatever its own context is.
        EXPECT_EQ(document.Param("Caption"), QStringLiteral("GlobalPrint/Caption"));
        EXPECT_EQ(document.Param("AdditionalInfoText"), QStringLiteral("GlobalPrint/AdditionalInfoText"));
    }
}

// The test gathers every name the layout refers to: title, subtitle, headings, field captions,
// values, unit params, and table column and row captions and row values. It requires a param for
// each name, and a non-empty one except for AdditionalInfo and Supervisor.
TEST_F(ReportPrinting, EveryTextAndPictureOfEachLayoutIsFilled)
{
    for (int kind = 0; kind <= 5; ++kind) {
        const ReportDocument document = Print(kind);
        ASSERT_NE(document.layout, nullptr);
        SCOPED_TRACE(document.Name().toStdString());
        QStringList names = {document.layout->title, document.layout->subtitle};
        // r.values is a whole list and is appended in one step.
        auto fields = [&](const ReportColumn &column) {
            names << column.heading;
            for (const ReportField &f : column.fields)
                names << f.caption << f.value << f.unitParam;
            for (const ReportTable &t : column.tables) {
                for (const ReportTable::Column &c : t.columns)
                    names << c.caption;
                for (const ReportTable::Row &r : t.rows)
                    names << r.caption << r.values;
            }
        };
        fields(document.layout->person);
        fields(document.layout->test);
        for (const ReportColumn &column : document.layout->results)
            fields(column);
        // Empty strings mark unused slots in the layout and must not count as missing params.
        names.removeAll(QString());
        names.removeAll(QStringLiteral("HeightUnit")); // empty in imperial units, "cm" here
        for (const QString &name : names) {
            EXPECT_TRUE(document.params.count(name)) << name.toStdString();
            if (name != QLatin1String("AdditionalInfo") && name != QLatin1String("Supervisor")) {
                EXPECT_FALSE(document.Param(name).isEmpty()) << name.toStdString();
            }
        }
        // Every layout has exactly two picture fields, and each one must get a picture that is not
        // empty.
        ASSERT_EQ(document.layout->pictureFields.size(), 2);
        for (const QString &field : document.layout->pictureFields) {
            ASSERT_TRUE(document.pictures.count(field)) << field.toStdString();
            EXPECT_FALSE(document.pictures.at(field).IsEmpty()) << field.toStdString();
        }
    }
}

TEST_F(ReportPrinting, PersonAndTestValuesOfTheWorkedExample)
{
    // These values are the same for all six kinds. The dates print as day.month.year without
    // leading zeros.
    const Params common = {
        {"FirstName", "Erik"}, {"LastName", "Lindqvist"}, {"StreetAddress", "Storgatan 12"},
        {"PostCode", "111 22"}, {"Town", "Stockholm"}, {"Country", "Sweden"}, {"Phone", "+46 8 123 456"},
        {"Sex", "Male"}, {"Height", "180"}, {"HeightUnit", "cm"}, {"Weight", "75"},
        {"DateOfBirth", "15.6.1970"}, {"TestDate", "5.3.2014"}, {"Supervisor", "Dr. Maria Berg"},
        {"Caption", "Fitness Test Report"}, {"TestDateText", "Test date"},
    };
    for (int kind = 0; kind <= 5; ++kind)
        ExpectParams(Print(kind), common);
}

// The derived values are built with the same ReportValues::FixedTwo and the C locale, so this test
// checks which value lands in which param rather than the Astrand formula itself.
TEST_F(ReportPrinting, AstrandValues)
{
    CKytAstrand test = AstrandRecord();
    const AstrandAnalyze analyze(&test);
    // This guards that the worked example gives a real result before its formatting is checked.
    ASSERT_GT(analyze.GetVO2MaxLitres(), 0.0);
    const ReportDocument document = Print(0);
    ExpectParams(document, {
        {"TestWorkloadValue", "600"},
        {"TOTValue", "6.30"}, // 390 s
        {"AcceptedHRValue", "140"},
        {"MaxHRValue", "180"},
        {"VO2CorrValue", ReportValues::FixedTwo(analyze.GetHrFactor(), QLocale::c())},
        {"MaximalO2lminValue", ReportValues::FixedTwo(analyze.GetVO2MaxLitres(), QLocale::c())},
        {"MaximalO2mlkgminValue", ReportValues::FixedTwo(analyze.GetVO2MaxPerKg(), QLocale::c())},
        {"ClassificationValue", QString::fromStdString(analyze.GetClassText())},
    });
    EXPECT_FALSE(document.Param("ClassificationValue").isEmpty());
    // The value must be one or more digits, a dot and exactly two decimals.
    EXPECT_TRUE(document.Param("MaximalO2lminValue").contains(QRegularExpression(QStringLiteral("^\\d+\\.\\d\\d$"))));
}

// The WHO report prints each stage's workload and rate as stored. The YMCA report's first stage
// comes from the evaluation.
TEST_F(ReportPrinting, StageValuesOfWHOAndYMCA)
{
    ExpectParams(Print(2), {
        {"WorkloadFirst", "50"}, {"WorkloadSecond", "75"}, {"WorkloadThird", "100"},
        {"HRFirst", "110"}, {"HRSecond", "125"}, {"HRThird", "140"}, {"MaxHR", "180"},
    });
    // The YMCA evaluation sets the first stage: 300 kpm/min for a man, 150 otherwise.
    ExpectParams(Print(1), {
        {"WorkloadFirst", "300"}, {"WorkloadSecond", "450"}, {"WorkloadThird", "600"},
        {"HRFirst", "110"}, {"HRThird", "140"}, {"LevelsPassed", "3"},
    });
    // Passed3 false with a female person gives a first stage of 150 and two levels passed.
    m_passed3 = false;
    m_person.Sex = QStringLiteral("F");
    ExpectParams(Print(1), {{"WorkloadFirst", "150"}, {"LevelsPassed", "2"}, {"Sex", "Female"}});
}

// A third-stage rate of 0 overrides the stored Passed3 flag. The third stage is then neither
// counted nor printed, and HRThird prints as an empty text rather than "0".
TEST_F(ReportPrinting, AYMCAThirdStageWithoutItsHeartRateIsNotCountedAsPassed)
{
    // Stopped before the third stage's rate was taken at its end, yet marked as passed (as
    // tests were stored from 540 samples on): evaluated as two stages, printed as two.
    CKytYMCA test = YMCARecord(true);
    test.SetRate3(0);
    const YmcaAnalyze analyze(&test);
    m_printer.PrintYMCA(m_person, test, analyze, Charts("YMCA chart", "Test chart"));
    ASSERT_FALSE(m_output.seen.empty());
    ExpectParams(m_output.seen.back(), {{"LevelsPassed", "2"}, {"HRThird", ""}});
}

// Stopped in an earlier stage: the stages whose heart rates were not taken are neither
// passed nor given a heart rate of 0.
TEST_F(ReportPrinting, StagesNotFinishedPrintNoHeartRateAndAreNotPassed)
{
    // The third stage's rate is always cleared. The passed count should equal the number of
    // leading stages that have a rate.
    struct Case { int32_t rate1, rate2; const char *passed; };
    // With only the first rate taken, one stage is passed. With none taken, zero are passed, and
    // the second and third rates both print empty.
    for (const Case &c : {Case{110, 0, "1"}, Case{0, 0, "0"}}) {
        SCOPED_TRACE(c.passed);
        CKytYMCA ymca = YMCARecord(false);
        ymca.SetRate1(c.rate1);
        ymca.SetRate2(c.rate2);
        ymca.SetRate3(0);
        const YmcaAnalyze analyze(&ymca);
        m_printer.PrintYMCA(m_person, ymca, analyze, Charts("YMCA chart", "Test chart"));
        ASSERT_FALSE(m_output.seen.empty());
        ExpectParams(m_output.seen.back(), {{"LevelsPassed", c.passed}, {"HRSecond", ""}, {"HRThird", ""}});
    }
    CKytWHO who = WHORecord();
    who.SetRate3(0);
    const WhoAnalyze analyze(&who);
    m_printer.PrintWHO(m_person, who, analyze, Charts("WHO chart", "Test chart"));
    ASSERT_FALSE(m_output.seen.empty());
    // A WHO test without its third rate prints no third heart rate, and its maximal uptake prints
    // as "0.00".
    ExpectParams(m_output.seen.back(), {{"HRFirst", "110"}, {"HRThird", ""}, {"MaximalO2lmin", "0.00"}});
}

TEST_F(ReportPrinting, PWCValues)
{
    // PWC100kgValue is PWC100Value over the fixture's 75 kg: 116.67 / 75 = 1.5556, printed as
    // 1.56.
    ExpectParams(Print(4), {
        {"InitialWorkload", "50"}, {"WorkloadIncrease", "25"}, {"HRLimit", "150"}, {"TimePeriod", "120"},
        {"PWC100Value", "116.67"}, {"PWC100kgValue", "1.56"},
    });
}

TEST_F(ReportPrinting, ManualAndCustomDurationAndFinalHeartRate)
{
    // Print(5) is the manual report. Without samples its duration prints "0.00" and its final rate
    // "0", not empty. Print(3) is the custom report, whose TestType is the protocol's name.
    ExpectParams(Print(5), {{"TimeOfTest", "1.35"}, {"FinalHeartRate", "132"}});
    m_manualSamples = false;
    ExpectParams(Print(5), {{"TimeOfTest", "0.00"}, {"FinalHeartRate", "0"}});
    ExpectParams(Print(3), {{"TimeOfTest", "10.00"}, {"FinalHeartRate", "150"}, {"TestType", "Ramp 25 W per 2 min"}});
    // With no protocol, the custom report prints an empty TestType.
    m_customProtocol = nullptr;
    EXPECT_EQ(Print(3).Param("TestType"), QString());
}

TEST_F(ReportPrinting, ImperialUnitsChangeOnlyTheHeight)
{
    m_printer.SetMetricUnits(false);
    // The heights are converted to feet and inches with the inch fraction dropped, not rounded.
    // For example, 180 cm is 70.87 in, which prints as 5'10''. In imperial units HeightUnit is
    // empty, and Weight stays as it is.
    const std::pair<int32_t, const char *> heights[] = {{180, "5'10''"}, {183, "6'0''"}, {152, "4'11''"}};
    for (const auto &[cm, text] : heights) {
        m_person.Height = cm;
        ExpectParams(Print(5), {{"Height", text}, {"HeightUnit", ""}, {"Weight", "75"}});
    }
}

TEST_F(ReportPrinting, SexTextIsMaleOnlyForM)
{
    // Only an uppercase "M" prints Male. A lowercase "m" and an empty text both print Female.
    const std::pair<const char *, const char *> cases[] = {{"M", "Male"}, {"F", "Female"}, {"m", "Female"}, {"", "Female"}};
    for (const auto &[sex, text] : cases) {
        m_person.Sex = QString::fromLatin1(sex);
        EXPECT_EQ(Print(5).Param("Sex"), QLatin1String(text)) << sex;
    }
}

TEST_F(ReportPrinting, DecimalsFollowTheLocale)
{
    // The locale is read at each print. A German locale gives decimal commas, and setting the C
    // locale again brings the dots back.
    m_printer.SetLocale(QLocale(QLocale::German, QLocale::Germany));
    ExpectParams(Print(0), {{"TOTValue", "6,30"}});
    ExpectParams(Print(4), {{"PWC100Value", "116,67"}, {"PWC100kgValue", "1,56"}});
    m_printer.SetLocale(QLocale::c());
    ExpectParams(Print(4), {{"PWC100Value", "116.67"}});
}

// An Astrand print leaves the project closed, and its params and pictures do not appear in the
// manual document that follows.
TEST_F(ReportPrinting, NothingCarriesOverToTheNextPrint)
{
    Print(0);
    EXPECT_FALSE(m_project.IsOpen());
    const ReportDocument manual = Print(5);
    EXPECT_EQ(manual.params.count(QStringLiteral("TestWorkloadValue")), 0u);
    EXPECT_EQ(manual.pictures.count(QStringLiteral("AstrandAnalyzeChart")), 0u);
}

// The manual report pictures the manual chart first and the heart-rate chart second.
TEST_F(ReportPrinting, PicturesGoToTheirFieldsInOrder)
{
    // Each labelled picture counts its own paints in the int it points to. So after each Paint the
    // pair shows which chart went into which field: MAChart gets the first chart passed, and
    // AChart gets the second.
    int first = 0;
    int second = 0;
    CKytManual test = ManualRecord(true);
    ManualAnalyze analyze(&test);
    m_printer.PrintManual(m_person, test, analyze, {LabelledPicture("a", &first), LabelledPicture("b", &second)});
    ASSERT_EQ(m_output.seen.size(), 1u);
    // Paint needs a live QPainter, so a small image serves as the page.
    QImage page(200, 100, QImage::Format_RGB32);
    QPainter painter(&page);
    m_output.seen[0].pictures.at(QStringLiteral("MAChart")).Paint(painter, QRectF(0, 0, 200, 100));
    EXPECT_EQ(std::make_pair(first, second), std::make_pair(1, 0));
    m_output.seen[0].pictures.at(QStringLiteral("AChart")).Paint(painter, QRectF(0, 0, 200, 100));
    EXPECT_EQ(std::make_pair(first, second), std::make_pair(1, 1));
}

// When only the PWCPrint context is missing, the PWC print throws EContextNotFound before any
// document is sent, and the project ends closed. Kinds that use other contexts are not affected.
TEST_F(ReportPrinting, MissingCaptionContextStopsThePrintAndClosesTheProject)
{
    ASSERT_TRUE(m_texts.LoadFile(TaggedLanguageFile({QStringLiteral("PWCPrint")})));
    EXPECT_THROW(PrintKind(4), TextCtrl::EContextNotFound);
    EXPECT_TRUE(m_output.seen.empty());
    EXPECT_FALSE(m_project.IsOpen());
    // The other kinds still print.
    EXPECT_EQ(Print(5).Param("FinalHRText"), QStringLiteral("ManualPrint/FinalHRText"));
}

TEST_F(ReportPrinting, WithoutALanguageFileTheCaptionsAreEmptyAndTheReportStillPrints)
{
    // LoadFile returns false for a missing file, and the printer then works with empty captions.
    EXPECT_FALSE(m_texts.LoadFile(m_dir.File(QStringLiteral("missing.xml"))));
    // Clearing cancel makes this print write a real file, so Done() and the file's existence can
    // be checked.
    m_output.cancel = false;
    const ReportOutcome outcome = PrintKind(0);
    EXPECT_TRUE(outcome.Done());
    EXPECT_TRUE(QFile::exists(m_output.filePath));
    ASSERT_EQ(m_output.seen.size(), 1u);
    EXPECT_EQ(m_output.seen[0].Param("Caption"), QString());
    // TestType does not come from the language file, so it is still filled.
    EXPECT_EQ(m_output.seen[0].Param("TestType"), QStringLiteral("\u00C5strand"));
}

// A path inside a folder that does not exist makes the output fail. That gives status Failed and
// one critical message box, whose text starts with the fixed sentence and contains the path.
TEST_F(ReportPrinting, AFailedOutputIsShownAndReported)
{
    RecordingMessageBoxes boxes;
    m_output.cancel = false;
    m_output.filePath = m_dir.File(QStringLiteral("no such folder/report.pdf"));
    const ReportOutcome outcome = PrintKind(2);
    EXPECT_EQ(outcome.status, ReportOutcome::Status::Failed);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].icon, MessageBoxes::Icon::Critical);
    EXPECT_TRUE(boxes.shown[0].text.startsWith(QStringLiteral("The report could not be printed or saved.")));
    EXPECT_TRUE(boxes.shown[0].text.contains(m_output.filePath));

    // A cancelled output is no failure.
    m_output.cancel = true;
    // A cancelled output reports Cancelled and shows no second box.
    EXPECT_EQ(PrintKind(2).status, ReportOutcome::Status::Cancelled);
    EXPECT_EQ(boxes.shown.size(), 1u);
}
