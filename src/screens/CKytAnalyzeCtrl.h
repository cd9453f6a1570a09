#pragma once

#include "screens/ScreenControllers.h"
#include "screens/TAnalyzeForm.h"

#include "core/TestParams.h"

#include <QPointer>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class AstrandAnalyze;
class CKytAstrand;
class CKytCustom;
class CKytManual;
class CKytPWC;
class CKytWHO;
class CKytYMCA;
class CMainCtrl;
class CustomAnalyze;
class ManualAnalyze;
class PWCAnalyze;
class WhoAnalyze;
class YmcaAnalyze;

// The analysis page's controller: evaluates the test the test page has just finished,
// shows its results and charts, prints its report, and ends the road of one test.
// User-interface thread only.
class CKytAnalyzeCtrl final : public AnalysisScreen, public TAnalyzeFormController
{
public:
    // The outcome is read once, when the page is first shown; it belongs to the test
    // page, which outlives this one. The main controller may be null (nothing to go to).
    CKytAnalyzeCtrl(CMainCtrl *main, const TestOutcome *outcome);
    ~CKytAnalyzeCtrl() override;

    CKytAnalyzeCtrl(const CKytAnalyzeCtrl &) = delete;
    CKytAnalyzeCtrl &operator=(const CKytAnalyzeCtrl &) = delete;

    void Show() override;
    void Hide() override;

    void TranslateForm();
    void AnalyzeCurrentTest();

    // Ends the page: a new selection, or the main menu.
    void NewTest() override;
    void Finish() override;
    // The report of the test's kind; nothing for a kind outside 0..5.
    void Print() override;
    QString FormatAxisLabel(const ChartModel &chart, ChartAxisId axis, const QString &text) const override;
    // A time-axis label: seconds as whole minutes; "" for a text that is no number or
    // is negative.
    static QString MinutesLabel(const QString &text);
    // Seconds as minutes and seconds, "1:05"; "" as above.
    static QString MinutesSecondsLabel(const QString &text);
    // A measured second on the test chart's right axis, in that axis' unit: the unit the
    // test's workload is given in (mode: the custom protocol's or the manual test's).
    // NaN (not drawn) where the sample cannot be given in it.
    static double WorkloadAxisValue(int32_t kind, int32_t mode, const TestParams::TestData &sample, double weightKg);
    // One decimal, the locale's separator, no grouping.
    static QString OneDecimal(double value);

    TAnalyzeForm *Form() const { return m_form.data(); }
    int32_t Kind() const { return m_kind; }
    double FirstValue() const { return m_firstValue; }
    double SecondValue() const { return m_secondValue; }
    const std::vector<TestParams::TestData> &Samples() const { return m_samples; }
    // The report's two pictures come from these charts.
    ChartView *ReportKindChart() const;

private:
    void FormShown() override;
    template <class Record>
    std::unique_ptr<Record> CopyRecord() const;
    QString Text(const char *key) const;
    double LastSecond() const;

    void FillTestChart();
    void ShowAstrandChart();
    void ShowWHOChart();
    void ShowYMCAChart();
    void ShowPWCChart();
    void ShowCustomChart();
    void ShowManualChart();
    void DrawMaxHeartRateLines(int32_t maxHeartRate);

    CMainCtrl *m_main;
    const TestOutcome *m_outcome;
    QPointer<TAnalyzeForm> m_form;
    CKytPerson *m_person = nullptr;
    int32_t m_kind = -1;
    bool m_analysed = false;
    double m_firstValue = -1.0;
    double m_secondValue = -1.0;
    std::vector<TestParams::TestData> m_samples;

    std::unique_ptr<CKytAstrand> m_astrand;
    std::unique_ptr<CKytWHO> m_who;
    std::unique_ptr<CKytPWC> m_pwc;
    std::unique_ptr<CKytYMCA> m_ymca;
    std::unique_ptr<CKytManual> m_manual;
    std::unique_ptr<CKytCustom> m_custom;
    std::unique_ptr<AstrandAnalyze> m_astrandAnalyze;
    std::unique_ptr<WhoAnalyze> m_whoAnalyze;
    std::unique_ptr<YmcaAnalyze> m_ymcaAnalyze;
    std::unique_ptr<ManualAnalyze> m_manualAnalyze;
    std::unique_ptr<PWCAnalyze> m_pwcAnalyze;
    std::unique_ptr<CustomAnalyze> m_customAnalyze;
};
