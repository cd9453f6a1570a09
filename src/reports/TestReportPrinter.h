#pragma once

#include "reports/ReportPicture.h"
#include "reports/ReportSystem.h"

#include <QLocale>
#include <QString>

#include "core/TestParams.h"

#include <functional>
#include <string>
#include <vector>

class AstrandAnalyze;
class CKytAstrand;
class CKytBaseTest;
class CKytCustom;
class CKytCustomProtocol;
class CKytManual;
class CKytPWC;
class CKytPerson;
class CKytWHO;
class CKytYMCA;
class CustomAnalyze;
class ManualAnalyze;
class PWCAnalyze;
class QWidget;
class ReportProject;
class TextCtrl;
class WhoAnalyze;
class YmcaAnalyze;

// Fills and runs the report of one test kind: every caption from the language file,
// every value as text, the two chart pictures, then the output the user chooses.
//
// Each Print operation opens the project, selects the kind's report, sets its parameters
// and pictures, executes and closes the project again, also when a caption context is
// missing from the language file (TextCtrl::EContextNotFound passes through). A failed
// output is shown in a message box; the outcome tells the caller what happened.
class TestReportPrinter
{
public:
    // The report's two pictures in the order of its fields: the kind's chart first, the
    // heart-rate test chart second (the manual report too).
    struct Charts
    {
        ReportPicture first;
        ReportPicture second;
    };

    explicit TestReportPrinter(ReportProject &project);
    TestReportPrinter(ReportProject &project, const TextCtrl &texts);

    // The Units setting: true metric (height in cm), false imperial (feet and inches).
    void SetMetricUnits(bool metric) { m_metric = metric; }
    // Whose decimal separator the values use; the system's by default.
    void SetLocale(const QLocale &locale) { m_locale = locale; }
    // Owner of the output dialogs and of the failure message.
    void SetParent(QWidget *parent) { m_parent = parent; }

    // The analysis screen's record (with the first-stage workload the YMCA evaluation set),
    // its person and its evaluation.
    ReportOutcome PrintAstrand(const CKytPerson &person, const CKytAstrand &test, const AstrandAnalyze &analyze,
                               const Charts &charts);
    ReportOutcome PrintYMCA(const CKytPerson &person, const CKytYMCA &test, const YmcaAnalyze &analyze,
                            const Charts &charts);
    ReportOutcome PrintWHO(const CKytPerson &person, const CKytWHO &test, const WhoAnalyze &analyze,
                           const Charts &charts);
    // The protocol gives the test type; null prints an empty one.
    ReportOutcome PrintCustom(const CKytPerson &person, const CKytCustom &test, const CustomAnalyze &analyze,
                              const CKytCustomProtocol *protocol, const Charts &charts);
    ReportOutcome PrintPWC(const CKytPerson &person, const CKytPWC &test, const PWCAnalyze &analyze,
                           const Charts &charts);
    ReportOutcome PrintManual(const CKytPerson &person, const CKytManual &test, const ManualAnalyze &analyze,
                              const Charts &charts);

    // The 18 common captions, context "GlobalPrint".
    void SetGlobalCaptions();
    // Parameter `name` = the translation of `name` in `context`.
    void SetCaptionParam(const QString &context, const QString &name);

private:
    ReportOutcome Run(const QString &report, const QStringList &pictureFields, const Charts &charts,
                      const std::function<void()> &fill);
    void SetCaptions(const QString &context, const QStringList &names);
    void SetPersonParams(const QString &context, const CKytPerson &person, const CKytBaseTest &test);
    void SetTestParams(const QString &testType, const CKytBaseTest &test);
    // The maximal heart rate, uptake and class of the WHO and YMCA reports.
    void SetUptakeParams(const CKytBaseTest &test, double litres, double perKg, const std::string &classText);
    void SetDurationParams(float duration, const std::vector<TestParams::TestData> &samples);
    void SetParam(const QString &name, const QString &value);
    void SetStageRates(int32_t first, int32_t second, int32_t third);
    QString FixedTwo(double value) const;
    void ShowFailure(const ReportOutcome &outcome);

    ReportProject &m_project;
    const TextCtrl &m_texts;
    bool m_metric = true;
    QLocale m_locale;
    QWidget *m_parent = nullptr;
};
