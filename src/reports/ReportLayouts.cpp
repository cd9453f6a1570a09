/*
 * Builds a fixed table of report layouts once, keyed by report name, and looks layouts up in it.
 * Base gives every report the same title parameters, person block and test block, and each kind's
 * builder then sets its results, test settings and picture fields. Captions, values and unit
 * parameters are names that the renderer looks up in the document's parameters. The table is a
 * function-local static, so pointers from Find stay valid for the rest of the program.
 */
#include "reports/ReportLayout.h"

#include <map>

namespace {

ReportField HeightField()
{
    // Centimetres, or feet and inches with the unit in the value.
    ReportField height("HeightText", "Height");
    // The renderer prefers a non-empty unitParam over the fixed unit, so the unit shown comes from
    // the HeightUnit parameter.
    height.unitParam = QStringLiteral("HeightUnit");
    return height;
}

ReportColumn PersonBlock()
{
    return {QStringLiteral("PersonInformationText"),
            {},
            {
                {"FirstNameText", "FirstName"},
                {"LastNameText", "LastName"},
                {"StreetAddressText", "StreetAddress"},
                {"PostCodeText", "PostCode"},
                {"TownText", "Town"},
                {"CountryText", "Country"},
                {"PhoneText", "Phone"},
                {"SexText", "Sex"},
                HeightField(),
                {"WeightText", "Weight", "kg"},
                {"DateOfBirthText", "DateOfBirth"},
            }};
}

// The test's own lines, with the kind's settings (if any) before the free text.
ReportColumn TestBlock(std::vector<ReportField> settings = {})
{
    std::vector<ReportField> fields = {
        {"TestTypeText", "TestType"},
        {"TestDateText", "TestDate"},
        {"SupervisorText", "Supervisor"},
    };
    // Settings go after the three common lines and before the free text; with PWC's four settings,
    // the free text becomes the eighth line.
    fields.insert(fields.end(), settings.begin(), settings.end());
    ReportField info{"AdditionalInfoText", "AdditionalInfo"};
    // A free text that would wrap past eight lines in its column is moved by the renderer to run
    // across the page.
    info.freeText = true;
    fields.push_back(info);
    return {QStringLiteral("TestInformationText"), {}, fields};
}

ReportLayout Base(const char *name, QStringList pictures)
{
    ReportLayout layout;
    layout.name = QString::fromLatin1(name);
    layout.title = QStringLiteral("Caption");
    layout.subtitle = QStringLiteral("TestType");
    layout.person = PersonBlock();
    layout.test = TestBlock();
    layout.pictureFields = std::move(pictures);
    return layout;
}

ReportLayout Astrand()
{
    ReportLayout layout = Base("AstrandReport", {"AstrandAnalyzeChart", "AnalyzeChart"});
    layout.results = {
        {{}, {}, {
            {"TestWorkloadText", "TestWorkloadValue", "kpm/min"},
            {"TOTText", "TOTValue"},
            {"AcceptedHRText", "AcceptedHRValue", "bpm"},
            {"MaxHRText", "MaxHRValue", "bpm"},
        }},
        {{}, {}, {
            {"VO2CorrText", "VO2CorrValue"},
            {"MaximalO2lminText", "MaximalO2lminValue", "l/min"},
            {"MaximalO2mlkgminText", "MaximalO2mlkgminValue", "ml/kg/min"},
            {"ClassificationText", "ClassificationValue"},
        }},
    };
    return layout;
}

// WHO and YMCA differ in the unit of their stage workloads (W and kpm/min) and in the
// YMCA's count of stages passed.
ReportLayout Stages(const char *name, const char *chart, const char *workloadUnit, bool levelsPassed)
{
    // Pictures are stacked in this order: the kind's own chart first, the shared AnalyzeChart
    // under it.
    ReportLayout layout = Base(name, {chart, "AnalyzeChart"});
    ReportTable stages;
    stages.columns = {{"WorkloadWattText", workloadUnit}, {"HeartRateText", "bpm"}};
    stages.rows = {
        {"FirstLevelText", {"WorkloadFirst", "HRFirst"}},
        {"SecondLevelText", {"WorkloadSecond", "HRSecond"}},
        {"ThirdLevelText", {"WorkloadThird", "HRThird"}},
    };
    // No heading, so the renderer draws no heading line or rule above this column.
    ReportColumn uptake{{}, {}, {
        {"MaxHRText", "MaxHR", "bpm"},
        {"MaximalO2lminText", "MaximalO2lmin", "l/min"},
        {"MaximalO2mlkgminText", "MaximalO2mlkgmin", "ml/kg/min"},
        {"TestClassificationText", "Classification"},
    }};
    // Only the YMCA call passes true, so only its report lists the stages passed.
    if (levelsPassed)
        uptake.fields.push_back({"NumberOfLevelsPassedText", "LevelsPassed"});
    // Two result columns side by side: the first holds only the stages table, with neither heading
    // nor fields, and the second holds the uptake values.
    layout.results = {{{}, {stages}, {}}, uptake};
    return layout;
}

ReportLayout PWC()
{
    ReportLayout layout = Base("PWCReport", {"PWCAnalayzeChartChart", "AnalyzeChart"});
    // Replaces the test block from Base so that the protocol settings sit among the test's own
    // lines.
    layout.test = TestBlock({
        {"InitialWorkloadText", "InitialWorkload", "W"},
        {"WorkloadIncreaseText", "WorkloadIncrease", "W"},
        {"HRLimitsText", "HRLimit", "bpm"},
        {"TimePeriodText", "TimePeriod", "s"},
    });
    layout.results = {
        {QStringLiteral("ResultsText"), {}, {
            {"PWC100Text", "PWC100Value", "W"},
            {"PWC100kgText", "PWC100kgValue", "W/kg"},
        }},
    };
    return layout;
}

// The manual and custom-protocol reports show the test's length and its last heart rate.
ReportLayout Duration(const char *name, QStringList pictures)
{
    ReportLayout layout = Base(name, std::move(pictures));
    layout.results = {
        {{}, {}, {
            {"TOTText", "TimeOfTest"},
            {"FinalHRText", "FinalHeartRate", "bpm"},
        }},
    };
    return layout;
}

const std::map<QString, ReportLayout> &All()
{
    static const std::map<QString, ReportLayout> layouts = [] {
        std::map<QString, ReportLayout> all;
        // Each layout is copied from the list and moved into the map; emplace keeps the first of
        // two equal names, and the six names here all differ.
        for (ReportLayout layout : {
                 Astrand(),
                 Stages("YMCAReport", "YMCAAnalyzeChart", "kpm/min", true),
                 Stages("WHOReport", "WHOAnalyzeChart", "W", false),
                 Duration("CustomReport", {"CustomAnalyzeChart", "AnalyzeChart"}),
                 PWC(),
                 Duration("ManualReport", {"MAChart", "AChart"}),
             })
            all.emplace(layout.name, std::move(layout));
        return all;
    }();
    return layouts;
}

} // namespace

const ReportLayout *ReportLayouts::Find(const QString &name)
{
    const auto it = All().find(name);
    // For an unknown name this returns nullptr; otherwise the pointer refers into the static map.
    return it != All().end() ? &it->second : nullptr;
}

QStringList ReportLayouts::Names()
{
    QStringList names;
    // Names come out in the map's sorted order, not build order: AstrandReport, CustomReport,
    // ManualReport, PWCReport, WHOReport, YMCAReport.
    for (const auto &[name, layout] : All())
        names << name;
    return names;
}
