/*
 * Fills one report per test kind in a ReportProject and hands it to the project for output. Each
 * Print method passes Run the report name, its two picture field names, the charts and a fill
 * lambda. Run opens the project, selects the report, sets the global captions, runs the lambda,
 * sets the pictures, executes, and shows any failure. The lambdas share private helpers that
 * translate captions through TextCtrl in a per-kind context and turn person and test values into
 * text with ReportValues, using the metric and locale settings.
 */
#include "reports/TestReportPrinter.h"

#include "analysis/AstrandAnalyze.h"
#include "analysis/CustomAnalyze.h"
#include "analysis/PWCAnalyze.h"
#include "analysis/WhoAnalyze.h"
#include "analysis/YmcaAnalyze.h"
#include "core/CKytCustomProtocol.h"
#include "core/CKytPerson.h"
#include "core/TestRecords.h"
#include "core/TextCtrl.h"
#include "reports/ReportProject.h"
#include "reports/ReportValues.h"
#include "widgets/MessageBoxes.h"

#include <QCoreApplication>

namespace {

// TextCtrl contexts: GlobalPrint holds the shared captions and the failure text, the others each
// kind's own; the WHO and Manual contexts each serve two report kinds.
const QString kGlobal = QStringLiteral("GlobalPrint");
const QString kAstrand = QStringLiteral("AstrandPrint");
const QString kWHO = QStringLiteral("WHOPrint");
const QString kPWC = QStringLiteral("PWCPrint");
const QString kManual = QStringLiteral("ManualPrint");

// The WHO report's captions; YMCA uses them plus one more.
const QStringList kStageCaptions = {
    QStringLiteral("MaxHRText"),         QStringLiteral("MaximalO2lminText"), QStringLiteral("MaximalO2mlkgminText"),
    QStringLiteral("TestClassificationText"), QStringLiteral("FirstLevelText"), QStringLiteral("SecondLevelText"),
    QStringLiteral("ThirdLevelText"),    QStringLiteral("WorkloadWattText"),  QStringLiteral("HeartRateText"),
};
// Shared by the manual and custom-protocol reports.
const QStringList kDurationCaptions = {QStringLiteral("TOTText"), QStringLiteral("FinalHRText")};

// The project is closed however the filling ends.
class ProjectOpening
{
public:
    // Opens in the constructor and closes in the destructor, so an exception from the fill, such
    // as a missing caption context, still closes the project; copying is deleted so Close runs
    // once per Open.
    explicit ProjectOpening(ReportProject &project) : m_project(project) { m_project.Open(); }
    ~ProjectOpening() { m_project.Close(); }
    ProjectOpening(const ProjectOpening &) = delete;
    ProjectOpening &operator=(const ProjectOpening &) = delete;

private:
    ReportProject &m_project;
};

} // namespace

// Delegates with the shared TextCtrl instance; only a reference to the texts is kept, so the
// TextCtrl must outlive this object.
TestReportPrinter::TestReportPrinter(ReportProject &project) : TestReportPrinter(project, TextCtrl::Instance())
{
}

TestReportPrinter::TestReportPrinter(ReportProject &project, const TextCtrl &texts)
    : m_project(project), m_texts(texts)
{
}

ReportOutcome TestReportPrinter::PrintAstrand(const CKytPerson &person, const CKytAstrand &test,
                                              const AstrandAnalyze &analyze, const Charts &charts)
{
    // Each Print method follows this shape: the report name, its two picture fields in Charts
    // order, and a lambda that Run calls after the global captions are set.
    return Run(QStringLiteral("AstrandReport"), {QStringLiteral("AstrandAnalyzeChart"), QStringLiteral("AnalyzeChart")},
               charts, [&] {
        SetCaptions(kAstrand, {QStringLiteral("TestWorkloadText"), QStringLiteral("TOTText"),
                               QStringLiteral("AcceptedHRText"), QStringLiteral("MaxHRText"),
                               QStringLiteral("VO2CorrText"), QStringLiteral("MaximalO2lminText"),
                               QStringLiteral("MaximalO2mlkgminText"), QStringLiteral("ClassificationText")});
        SetPersonParams(kAstrand, person, test);
        // The Astrand report sets its values before the test's own lines.
        SetParam(QStringLiteral("TestWorkloadValue"), ReportValues::Integer(test.GetWorkload()));
        // Durations and uptake values go through FixedTwo, counts and rates through Integer.
        SetParam(QStringLiteral("TOTValue"), FixedTwo(analyze.GetDuration()));
        SetParam(QStringLiteral("AcceptedHRValue"), ReportValues::Integer(test.GetAcceptedHr()));
        SetParam(QStringLiteral("MaxHRValue"), ReportValues::Integer(test.GetMaxHeartRate()));
        SetParam(QStringLiteral("VO2CorrValue"), FixedTwo(analyze.GetHrFactor()));
        SetParam(QStringLiteral("MaximalO2lminValue"), FixedTwo(analyze.GetVO2MaxLitres()));
        SetParam(QStringLiteral("MaximalO2mlkgminValue"), FixedTwo(analyze.GetVO2MaxPerKg()));
        SetParam(QStringLiteral("ClassificationValue"), QString::fromStdString(analyze.GetClassText()));
        // Not translated, with its ring in every language.
        SetTestParams(QStringLiteral("\u00C5strand"), test);
    });
}

ReportOutcome TestReportPrinter::PrintYMCA(const CKytPerson &person, const CKytYMCA &test, const YmcaAnalyze &analyze,
                                           const Charts &charts)
{
    return Run(QStringLiteral("YMCAReport"), {QStringLiteral("YMCAAnalyzeChart"), QStringLiteral("AnalyzeChart")},
               charts, [&] {
        // The YMCA report shares the WHO report's captions.
        SetCaptions(kWHO, kStageCaptions + QStringList{QStringLiteral("NumberOfLevelsPassedText")});
        SetPersonParams(kWHO, person, test);
        SetTestParams(QStringLiteral("YMCA"), test);
        SetUptakeParams(test, analyze.GetVO2MaxLitres(), analyze.GetVO2MaxPerKg(), analyze.GetClassText());
        SetParam(QStringLiteral("WorkloadFirst"), ReportValues::General(test.GetWorkload1(), m_locale));
        SetParam(QStringLiteral("WorkloadSecond"), ReportValues::General(test.GetWorkload2(), m_locale));
        SetParam(QStringLiteral("WorkloadThird"), ReportValues::General(test.GetWorkload3(), m_locale));
        SetStageRates(test.GetRate1(), test.GetRate2(), test.GetRate3());
        // A stage is passed when its heart rate was taken at its end; a third stage only
        // counts when the test was marked as having run it.
        int32_t passed = 0;
        // Rates 120, 135, 150 with GetPassed3 false give 2; rates 120, 0, 150 give 1, since a
        // later rate counts only when every earlier one is non-zero.
        if (test.GetRate1() != 0) {
            passed = 1;
            if (test.GetRate2() != 0)
                passed = test.GetPassed3() && test.GetRate3() != 0 ? 3 : 2;
        }
        SetParam(QStringLiteral("LevelsPassed"), ReportValues::Integer(passed));
    });
}

// A stage's heart rate is taken at its end: a stage not finished has none, and prints
// none rather than 0 bpm.
void TestReportPrinter::SetStageRates(int32_t first, int32_t second, int32_t third)
{
    const auto rate = [](int32_t value) { return value == 0 ? QString() : ReportValues::Integer(value); };
    SetParam(QStringLiteral("HRFirst"), rate(first));
    SetParam(QStringLiteral("HRSecond"), rate(second));
    SetParam(QStringLiteral("HRThird"), rate(third));
}

ReportOutcome TestReportPrinter::PrintWHO(const CKytPerson &person, const CKytWHO &test, const WhoAnalyze &analyze,
                                          const Charts &charts)
{
    return Run(QStringLiteral("WHOReport"), {QStringLiteral("WHOAnalyzeChart"), QStringLiteral("AnalyzeChart")},
               charts, [&] {
        SetCaptions(kWHO, kStageCaptions);
        SetPersonParams(kWHO, person, test);
        SetTestParams(QStringLiteral("WHO"), test);
        SetUptakeParams(test, analyze.GetVO2MaxLitres(), analyze.GetVO2MaxPerKg(), analyze.GetClassText());
        // The WHO record calls its stage workloads powers; they fill the same fields as the YMCA
        // workloads.
        SetParam(QStringLiteral("WorkloadFirst"), ReportValues::General(test.GetPower1(), m_locale));
        SetParam(QStringLiteral("WorkloadSecond"), ReportValues::General(test.GetPower2(), m_locale));
        SetParam(QStringLiteral("WorkloadThird"), ReportValues::General(test.GetPower3(), m_locale));
        SetStageRates(test.GetRate1(), test.GetRate2(), test.GetRate3());
    });
}

ReportOutcome TestReportPrinter::PrintCustom(const CKytPerson &person, const CKytCustom &test,
                                             const CustomAnalyze &analyze, const CKytCustomProtocol *protocol,
                                             const Charts &charts)
{
    return Run(QStringLiteral("CustomReport"), {QStringLiteral("CustomAnalyzeChart"), QStringLiteral("AnalyzeChart")},
               charts, [&] {
        // The custom-protocol report shares the manual report's captions.
        SetCaptions(kManual, kDurationCaptions);
        SetPersonParams(kManual, person, test);
        SetTestParams(protocol != nullptr ? protocol->Name : QString(), test);
        SetDurationParams(analyze.GetDuration(), analyze.GetSamples());
    });
}

ReportOutcome TestReportPrinter::PrintPWC(const CKytPerson &person, const CKytPWC &test, const PWCAnalyze &analyze,
                                          const Charts &charts)
{
    return Run(QStringLiteral("PWCReport"), {QStringLiteral("PWCAnalayzeChartChart"), QStringLiteral("AnalyzeChart")},
               charts, [&] {
        SetCaptions(kPWC, {QStringLiteral("InitialWorkloadText"), QStringLiteral("WorkloadIncreaseText"),
                           QStringLiteral("HRLimitsText"), QStringLiteral("TimePeriodText"),
                           QStringLiteral("ResultsText"), QStringLiteral("PWC100Text"),
                           QStringLiteral("PWC100kgText")});
        SetPersonParams(kPWC, person, test);
        SetTestParams(QStringLiteral("PWC"), test);
        SetParam(QStringLiteral("InitialWorkload"), ReportValues::General(test.GetStartWatt(), m_locale));
        SetParam(QStringLiteral("WorkloadIncrease"), ReportValues::General(test.GetIncreaseWatt(), m_locale));
        SetParam(QStringLiteral("HRLimit"), ReportValues::General(test.GetHRLimit(), m_locale));
        SetParam(QStringLiteral("TimePeriod"), ReportValues::Integer(test.GetTimePeriod()));
        SetParam(QStringLiteral("PWC100Value"), FixedTwo(analyze.GetPWCWatt()));
        SetParam(QStringLiteral("PWC100kgValue"), FixedTwo(analyze.GetPWCWattPerKg()));
    });
}

ReportOutcome TestReportPrinter::PrintManual(const CKytPerson &person, const CKytManual &test,
                                             const ManualAnalyze &analyze, const Charts &charts)
{
    // Its picture fields are MAChart and AChart, unlike the AnalyzeChart pairs of the other kinds.
    return Run(QStringLiteral("ManualReport"), {QStringLiteral("MAChart"), QStringLiteral("AChart")}, charts, [&] {
        SetCaptions(kManual, kDurationCaptions);
        SetPersonParams(kManual, person, test);
        SetTestParams(QStringLiteral("Manual"), test);
        SetDurationParams(analyze.GetDuration(), analyze.GetSamples());
    });
}

void TestReportPrinter::SetGlobalCaptions()
{
    SetCaptions(kGlobal, {QStringLiteral("Caption"), QStringLiteral("PersonInformationText"),
                          QStringLiteral("FirstNameText"), QStringLiteral("LastNameText"),
                          QStringLiteral("StreetAddressText"), QStringLiteral("PostCodeText"),
                          QStringLiteral("TownText"), QStringLiteral("CountryText"), QStringLiteral("PhoneText"),
                          QStringLiteral("SexText"), QStringLiteral("HeightText"), QStringLiteral("WeightText"),
                          QStringLiteral("DateOfBirthText"), QStringLiteral("TestInformationText"),
                          QStringLiteral("TestTypeText"), QStringLiteral("TestDateText"),
                          QStringLiteral("SupervisorText"), QStringLiteral("AdditionalInfoText")});
}

void TestReportPrinter::SetCaptionParam(const QString &context, const QString &name)
{
    // The parameter and the caption key share one name, so a field called FirstNameText receives
    // the translation of FirstNameText.
    SetParam(name, m_texts.GetText(context, name));
}

ReportOutcome TestReportPrinter::Run(const QString &report, const QStringList &pictureFields, const Charts &charts,
                                     const std::function<void()> &fill)
{
    // Declared first so the project closes on every return below, including the early failure when
    // the report is missing.
    ProjectOpening opening(m_project);
    // An unknown report name fails before anything is set, and the message names the report as its
    // target.
    if (!m_project.SelectReport(report)) {
        const ReportOutcome failed{ReportOutcome::Status::Failed, report};
        ShowFailure(failed);
        return failed;
    }
    // Common captions first, then the kind's captions and values from fill, then the two pictures,
    // then the output.
    SetGlobalCaptions();
    fill();
    // at() throws when fewer than two field names are given; every caller here passes exactly two,
    // the kind's chart first and the heart-rate chart second.
    m_project.SetPicture(pictureFields.at(0), charts.first);
    m_project.SetPicture(pictureFields.at(1), charts.second);

    const ReportOutcome outcome = m_project.Execute(m_parent);
    // Only Failed shows a message; a cancelled output returns quietly.
    if (outcome.status == ReportOutcome::Status::Failed)
        ShowFailure(outcome);
    return outcome;
}

void TestReportPrinter::SetCaptions(const QString &context, const QStringList &names)
{
    for (const QString &name : names)
        SetCaptionParam(context, name);
}

void TestReportPrinter::SetPersonParams(const QString &context, const CKytPerson &person, const CKytBaseTest &test)
{
    SetParam(QStringLiteral("FirstName"), person.FirstName);
    SetParam(QStringLiteral("LastName"), person.LastName);
    SetParam(QStringLiteral("StreetAddress"), person.StreetAddress);
    SetParam(QStringLiteral("PostCode"), person.PostCode);
    SetParam(QStringLiteral("Town"), person.Town);
    SetParam(QStringLiteral("Country"), person.Country);
    SetParam(QStringLiteral("Phone"), person.Phone);
    // Sex is translated in the kind's context, not the global one.
    SetParam(QStringLiteral("Sex"), m_texts.GetText(context, person.IsMale() ? QStringLiteral("Male")
                                                                              : QStringLiteral("Female")));
    // The metric values are set first and overwritten for imperial units: 180 cm becomes 5'10''
    // with an empty unit.
    SetParam(QStringLiteral("Height"), ReportValues::Integer(person.Height));
    SetParam(QStringLiteral("HeightUnit"), QStringLiteral("cm"));
    if (!m_metric) {
        SetParam(QStringLiteral("Height"), ReportValues::FeetAndInches(person.Height));
        SetParam(QStringLiteral("HeightUnit"), QString());
    }
    // Kilograms under both unit settings.
    SetParam(QStringLiteral("Weight"), ReportValues::General(test.GetPersonWeight(), m_locale));
    SetParam(QStringLiteral("DateOfBirth"), ReportValues::Date(person.DateOfBirth));
}

void TestReportPrinter::SetTestParams(const QString &testType, const CKytBaseTest &test)
{
    SetParam(QStringLiteral("TestType"), testType);
    // The test's creation time as a day number, printed as d.M.yyyy.
    SetParam(QStringLiteral("TestDate"), ReportValues::Date(test.GetCreated()));
    SetParam(QStringLiteral("Supervisor"), test.GetSupervisor());
    SetParam(QStringLiteral("AdditionalInfo"), test.GetAdditionalInfo());
}

void TestReportPrinter::SetUptakeParams(const CKytBaseTest &test, double litres, double perKg,
                                        const std::string &classText)
{
    // The maximal heart rate comes from the record, the uptake and class from the analysis the
    // caller passes.
    SetParam(QStringLiteral("MaxHR"), ReportValues::Integer(test.GetMaxHeartRate()));
    SetParam(QStringLiteral("MaximalO2lmin"), FixedTwo(litres));
    SetParam(QStringLiteral("MaximalO2mlkgmin"), FixedTwo(perKg));
    SetParam(QStringLiteral("Classification"), QString::fromStdString(classText));
}

void TestReportPrinter::SetDurationParams(float duration, const std::vector<TestParams::TestData> &samples)
{
    SetParam(QStringLiteral("TimeOfTest"), FixedTwo(duration));
    // The samples are newest first: the first holds the test's last second.
    SetParam(QStringLiteral("FinalHeartRate"), ReportValues::Unsigned(samples.empty() ? 0 : samples.front().HeartRate));
}

void TestReportPrinter::SetParam(const QString &name, const QString &value)
{
    // Every value reaches the report through this one call.
    m_project.SetParam(name, value);
}

QString TestReportPrinter::FixedTwo(double value) const
{
    // Uses the locale set with SetLocale, so 3.14159 prints as 3.14 or 3,14 depending on its
    // decimal separator.
    return ReportValues::FixedTwo(value, m_locale);
}

void TestReportPrinter::ShowFailure(const ReportOutcome &outcome)
{
    // The _PrintFailed text comes from the global context; a known target, such as the path of a
    // failed PDF, follows after a blank line.
    QString text = m_texts.GetText(kGlobal, QStringLiteral("_PrintFailed"));
    if (!outcome.target.isEmpty())
        text += QStringLiteral("\n\n") + outcome.target;
    // Shown with m_parent as owner and the application's name as title, offering only Ok.
    MessageBoxes::Current().Show(m_parent, MessageBoxes::Icon::Critical, QCoreApplication::applicationName(), text,
                                 QMessageBox::Ok);
}
