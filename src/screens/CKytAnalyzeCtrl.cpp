/*
 * Runs the analysis screen for one finished test. It owns a TAnalyzeForm and reads the
 * TestOutcome's record by kind: 0 Astrand, 1 YMCA, 2 WHO, 3 custom, 4 PWC, 5 manual. It copies
 * that record, runs the kind's analyze object on it, fills the shared test chart with the samples,
 * places and draws the kind's own chart, and writes the result fields. FormShown runs translation
 * and then evaluation. Print, ReportKindChart and FillTestChart rely on the state the evaluation
 * leaves behind: m_kind, the record copies and analyzers, and m_samples, newest first. The same
 * controller also formats time-axis labels and hands navigation to CMainCtrl.
 */
#include "screens/CKytAnalyzeCtrl.h"

#include "analysis/AstrandAnalyze.h"
#include "analysis/CustomAnalyze.h"
#include "analysis/PWCAnalyze.h"
#include "analysis/WhoAnalyze.h"
#include "analysis/YmcaAnalyze.h"
#include "charts/ChartRenderer.h"
#include "charts/ChartView.h"
#include "core/CKytCustomProtocol.h"
#include "core/CKytPerson.h"
#include "core/CKytSettings.h"
#include "core/CKytTouchCtrl.h"
#include "core/TestRecords.h"
#include "core/TextCtrl.h"
#include "datamanager/CKytBDataManager.h"
#include "reports/ReportChartPicture.h"
#include "reports/TestReportPrinter.h"
#include "screens/CMainCtrl.h"
#include "testengine/WorkloadConversions.h"
#include "widgets/PageGeometry.h"
#include "widgets/StoredText.h"
#include "widgets/TorvanApplication.h"

#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <optional>

namespace {

// Colour of the YMCA points and lines and of the WHO heart-rate line.
const QColor kLime(0x00, 0xFF, 0x00);
// Text context of the controller's own keys; kFormContext holds the form's chart titles.
const QString kOwnContext = QStringLiteral("CKytAnalyzeCtrl");
const QString kFormContext = QStringLiteral("AnalyzeForm");

ChartSeries &SeriesOf(ChartView *chart, const char *name)
{
    // Looks up a named series of a chart through the form.
    return TAnalyzeForm::Series(chart, name);
}

// The seconds a time-axis label stands for. The chart layer writes its labels with a
// point; the locale's separator is read too. None for no number or a negative one.
std::optional<double> LabelSeconds(const QString &text)
{
    // The C locale is tried first, so "90.5" reads as 90.5 in any locale. In a comma locale,
    // "90,5" fails the C parse and is then read with the system locale. Infinite, NaN and negative
    // values give no value.
    bool ok = false;
    double v = QLocale::c().toDouble(text, &ok);
    if (!ok)
        v = QLocale().toDouble(text, &ok);
    if (!ok || !std::isfinite(v) || v < 0)
        return std::nullopt;
    return v;
}

// Samples newest first, as stored tests hold them, whichever order they came in.
std::vector<TestParams::TestData> NewestFirst(std::vector<TestParams::TestData> samples)
{
    // Only the first and last seconds are compared. Seconds 0, 1, 2 become 2, 1, 0. A list that is
    // already newest first, a single sample, or equal end seconds stays as it is.
    if (samples.size() > 1 && samples.front().Second < samples.back().Second)
        std::reverse(samples.begin(), samples.end());
    return samples;
}

// Runs a step that may meet a missing text or a failed report; the page goes on.
template <class Step>
void Guarded(Step step)
{
    // Only std::exception is caught and shown as an error; anything else thrown passes to the
    // caller.
    try {
        step();
    } catch (const std::exception &e) {
        TorvanApplication::ShowError(QString::fromUtf8(e.what()));
    }
}

} // namespace

CKytAnalyzeCtrl::CKytAnalyzeCtrl(CMainCtrl *main, const TestOutcome *outcome)
    : m_main(main)
    , m_outcome(outcome)
{
    // Without a main controller the form has no owner and is not made to fill a parent.
    QWidget *owner = main ? main->MainWindow() : nullptr;
    m_form = new TAnalyzeForm(owner, this);
    if (owner)
        FillParent(m_form);
    m_form->show();
}

CKytAnalyzeCtrl::~CKytAnalyzeCtrl()
{
    // The form is told to drop this controller before it goes. If it is inside one of its own
    // handlers, deleteLater leaves the deletion to the event loop.
    if (m_form) {
        m_form->ReleaseController();
        m_form->hide();
        // Never under a handler of its own that is still running.
        if (m_form->InHandler())
            m_form->deleteLater();
        else
            delete m_form.data();
    }
}

void CKytAnalyzeCtrl::Show()
{
    if (!m_form)
        return;
    m_form->show();
    m_form->raise();
    // Re-registers the results panel with the touch controller each time the screen is shown.
    CKytTouchCtrl::Instance().RegisterWindow(m_form->VO2ResultsPanel(), 0);
}

void CKytAnalyzeCtrl::Hide()
{
    if (m_form)
        m_form->hide();
}

void CKytAnalyzeCtrl::FormShown()
{
    // Translation runs first because the PWC case of the evaluation overwrites three translated
    // labels with its watt texts. An exception in either step skips the rest of both and is shown
    // as an error.
    Guarded([this] {
        TranslateForm();
        AnalyzeCurrentTest();
    });
}

QString CKytAnalyzeCtrl::Text(const char *key) const
{
    // Looks up a key in the controller's own text context.
    return TextCtrl::Instance().GetText(kOwnContext, QLatin1String(key));
}

// --------------------------------------------------------------------------- translation

void CKytAnalyzeCtrl::TranslateForm()
{
    // The labels are translated in the context "AnalyzeForm", the same string as kFormContext.
    // Astrand, PWC and manual axis titles come from the controller's context, and the rest from
    // the form's. The manual chart gets no right-axis title here; ShowManualChart sets it from the
    // test's mode.
    TAnalyzeForm &form = *m_form;
    const TextCtrl &texts = TextCtrl::Instance();
    for (QWidget *control : std::initializer_list<QWidget *>{form.MaximalVO2lminLabel(), form.MaximalVO2mlminkgLabel(),
                                                              form.ClassificationLabel(), form.PreviousResultLabel(),
                                                              form.TestButton()})
        texts.TranslateControl(QStringLiteral("AnalyzeForm"), control);

    // A null right key leaves that chart's right-axis title as it is.
    const auto titles = [&texts](ChartView *chart, const QString &context, const char *left, const char *bottom,
                                 const char *right) {
        ChartModel &model = chart->Model();
        model.LeftAxis().SetTitle(texts.GetText(context, QLatin1String(left)));
        model.BottomAxis().SetTitle(texts.GetText(context, QLatin1String(bottom)));
        if (right != nullptr)
            model.RightAxis().SetTitle(texts.GetText(context, QLatin1String(right)));
    };
    titles(form.AstrandAnalyzeChart(), kOwnContext, "_LeftAxisTitleHR", "_BottomAxisTitleTime", "_AstrandRightAxisTitle");
    titles(form.PWCAnalyzeChart(), kOwnContext, "_LeftAxisTitleHR", "_BottomAxisTitleTime", "_PWCRightAxisTitle");
    titles(form.ManualAnalyzeChart(), kOwnContext, "_LeftAxisTitleHR", "_BottomAxisTitleTime", nullptr);
    titles(form.TestChart(), kFormContext, "_AnalyzeChartLeft", "_AnalyzeChartBottom", "_AnalyzeChartRight");
    titles(form.CustomProtocolChart(), kFormContext, "_CustomChartLeft", "_CustomChartBottom", "_CustomChartRight");
    titles(form.WHOAnalyzeChart(), kFormContext, "_WHOChartLeft", "_WHOChartBottom", "_WHOChartRight");
    titles(form.YMCAAnalyzeChart(), kFormContext, "_YMCAChartLeft", "_YMCAChartBottom", "_YMCAChartRight");

    // YMCA and WHO share one heart-rate line title and one point title.
    const QString line = texts.GetText(QStringLiteral("CKytAnalyzeCtrl"), QStringLiteral("_HrLineSeriesTitle"));
    const QString points = texts.GetText(QStringLiteral("CKytAnalyzeCtrl"), QStringLiteral("_MeasPointSeriesTitle"));
    SeriesOf(form.YMCAAnalyzeChart(), "YMCAHRLineSeries").SetTitle(line);
    SeriesOf(form.WHOAnalyzeChart(), "WHOHRLineSeries").SetTitle(line);
    SeriesOf(form.YMCAAnalyzeChart(), "YMCAMeasPointSeries").SetTitle(points);
    SeriesOf(form.WHOAnalyzeChart(), "WHOHRPointsSeries").SetTitle(points);
}

// ---------------------------------------------------------------------------- evaluation

template <class Record>
std::unique_ptr<Record> CKytAnalyzeCtrl::CopyRecord() const
{
    // dynamic_cast gives null when the outcome's record is not of the asked type, and the caller
    // counts that as no test. The copy lets the analysis work on its own record. Samples come from
    // the outcome when it has any and from the record's own data otherwise; either way they are
    // turned newest first. m_person must already be set, because AnalyzeCurrentTest sets it before
    // any copy.
    const auto *record = dynamic_cast<const Record *>(&m_outcome->Record());
    if (record == nullptr)
        return nullptr;
    auto copy = std::make_unique<Record>(*record);
    std::vector<TestParams::TestData> samples = m_outcome->Samples();
    if (samples.empty())
        samples = copy->GetData();
    copy->SetData(NewestFirst(std::move(samples)));
    if (copy->GetPerson() == nullptr)
        copy->SetPerson(m_person);
    return copy;
}

void CKytAnalyzeCtrl::AnalyzeCurrentTest()
{
    TAnalyzeForm &form = *m_form;
    // With no outcome, m_kind is -1 and the switch reaches its default, so CopyRecord, which
    // dereferences m_outcome, is never called.
    m_person = m_outcome ? m_outcome->Person() : nullptr;
    m_kind = m_outcome ? m_outcome->Kind() : -1;
    QString head = m_person ? m_person->LastName + QLatin1Char(' ') + m_person->FirstName : QString();
    // -1 means no value; the value fields stay hidden while the first one is -1.
    m_firstValue = -1.0;
    m_secondValue = -1.0;
    QString classText;
    QString previous;
    // Takes the last kind chart off the form before a kind places its own.
    form.PlaceKindChart(nullptr);

    bool known = true;
    // Kinds 0 to 2 take the two oxygen uptake values; custom and manual leave them at -1, and PWC
    // sets its own watt values afterwards. Every kind takes the analyzer's samples and class text.
    const auto take = [&](const BaseAnalyze &analyze, bool uptake) {
        m_samples = analyze.GetSamples();
        if (uptake) {
            m_firstValue = analyze.GetVO2MaxLitres();
            m_secondValue = analyze.GetVO2MaxPerKg();
        }
        classText = QString::fromStdString(analyze.GetClassText());
    };
    // Stays false if an exception leaves this method part way, so Print does nothing.
    m_analysed = false;
    // The previous result is the second-newest stored test; a test whose save failed is
    // not among them, so that one would be the test before the previous.
    const bool saved = m_outcome && m_outcome->Saved();
    CKytBDataManager &data = *CKytBDataManager::Instance();
    // An unsaved test shows no previous result. Custom and manual tests never look one up, so
    // their previous row stays hidden.
    const auto previousOf = [&](int kind) { return saved ? data.GetPreviousResultText(m_person, kind) : QString(); };
    switch (m_kind) {
    case 0:
        if ((m_astrand = CopyRecord<CKytAstrand>())) {
            head += QStringLiteral(" - ") + Text("_AstrandLabel");
            m_astrandAnalyze = std::make_unique<AstrandAnalyze>(m_astrand.get());
            take(*m_astrandAnalyze, true);
            // FillTestChart runs before each kind's chart, since the kind chart methods set the
            // test chart's axes after it. DrawMaxHeartRateLines reads the bottom maximum that
            // FillTestChart sets.
            FillTestChart();
            ShowAstrandChart();
            DrawMaxHeartRateLines(m_astrand->GetMaxHeartRate());
            previous = previousOf(0);
        } else {
            known = false;
        }
        break;
    case 1:
        if ((m_ymca = CopyRecord<CKytYMCA>())) {
            head += QStringLiteral(" - ") + Text("_YMCALabel");
            m_ymcaAnalyze = std::make_unique<YmcaAnalyze>(m_ymca.get());
            take(*m_ymcaAnalyze, true);
            FillTestChart();
            DrawMaxHeartRateLines(m_ymca->GetMaxHeartRate());
            ShowYMCAChart();
            previous = previousOf(1);
        } else {
            known = false;
        }
        break;
    case 2:
        if ((m_who = CopyRecord<CKytWHO>())) {
            head += QStringLiteral(" - ") + Text("_WHOLabel");
            m_whoAnalyze = std::make_unique<WhoAnalyze>(m_who.get());
            take(*m_whoAnalyze, true);
            FillTestChart();
            ShowWHOChart();
            DrawMaxHeartRateLines(m_who->GetMaxHeartRate());
            previous = previousOf(2);
        } else {
            known = false;
        }
        break;
    case 3:
        if ((m_custom = CopyRecord<CKytCustom>())) {
            // A custom test is headed by its protocol's name, and by nothing when it has no
            // protocol.
            if (const CKytCustomProtocol *protocol = m_custom->GetProtocol())
                head += QStringLiteral(" - ") + protocol->Name;
            m_customAnalyze = std::make_unique<CustomAnalyze>(m_custom.get());
            take(*m_customAnalyze, false);
            FillTestChart();
            ShowCustomChart();
        } else {
            known = false;
        }
        break;
    case 4:
        if ((m_pwc = CopyRecord<CKytPWC>())) {
            head += QStringLiteral(" - ") + Text("_PWCLabel");
            // PWC reuses the oxygen fields for watts and watts per kg, relabelled here after
            // TranslateForm has set the oxygen labels.
            form.MaximalVO2lminLabel()->setText(Text("_PWCResultW"));
            form.MaximalVO2mlminkgLabel()->setText(Text("_PWCResultWKG"));
            form.PreviousResultLabel()->setText(Text("_PWCPreviousResult"));
            m_pwcAnalyze = std::make_unique<PWCAnalyze>(m_pwc.get());
            take(*m_pwcAnalyze, false);
            m_firstValue = m_pwcAnalyze->GetPWCWatt();
            m_secondValue = m_pwcAnalyze->GetPWCWattPerKg();
            FillTestChart();
            ShowPWCChart();
            previous = previousOf(4);
        } else {
            known = false;
        }
        break;
    case 5:
        if ((m_manual = CopyRecord<CKytManual>())) {
            head += QStringLiteral(" - ") + Text("_ManualLabel");
            m_manualAnalyze = std::make_unique<ManualAnalyze>(m_manual.get());
            take(*m_manualAnalyze, false);
            FillTestChart();
            ShowManualChart();
        } else {
            known = false;
        }
        break;
    default:
        known = false;
        break;
    }
    if (!known) // a record that does not match its kind counts as no test
        m_kind = -1;
    // m_analysed is true only when a case found a record of its kind, so the record and analyzer
    // of m_kind are set whenever Print sees it.
    m_analysed = known;

    SetStoredText(form.HeadLabel(), head);
    // -1 is formatted as "-1.0", but that field is hidden by the visibility step below.
    form.MaximalVO2lminEdit()->setText(OneDecimal(m_firstValue));
    form.MaximalVO2mlminkgEdit()->setText(OneDecimal(m_secondValue));
    form.ClassificationEdit()->setText(classText);
    form.PreviousResultEdit()->setText(previous);
    // Custom and manual tests never set m_firstValue, so their value fields are hidden. A PWC watt
    // value of exactly -1 hides them too.
    const bool values = m_firstValue != -1.0;
    for (QWidget *control : std::initializer_list<QWidget *>{form.MaximalVO2lminLabel(), form.MaximalVO2lminEdit(),
                                                              form.MaximalVO2mlminkgLabel(),
                                                              form.MaximalVO2mlminkgEdit()})
        control->setVisible(values);
    // Each row is shown only when it has text.
    form.ClassificationLabel()->setVisible(!classText.isEmpty());
    form.ClassificationEdit()->setVisible(!classText.isEmpty());
    form.PreviousResultLabel()->setVisible(!previous.isEmpty());
    form.PreviousResultEdit()->setVisible(!previous.isEmpty());
}

QString CKytAnalyzeCtrl::OneDecimal(double value)
{
    QLocale locale;
    // Group separators are left out: 1234.56 gives "1234.6" with the locale's decimal separator.
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    // Seven significant digits first, as the older programs print.
    if (std::isfinite(value))
        value = QString::number(value, 'g', 7).toDouble();
    return locale.toString(value, 'f', 1);
}

// Gives each sample's value on the test chart's right axis. Kinds 0 and 1 give kpm/min at six per
// watt, so 100 W gives 600. A custom test gives force, litres or ml/kg by its protocol mode, and
// ml/kg with no weight gives NaN. A manual test gives kpm/min in mode 1, force in mode 2, and
// litres from the force in mode 3. WHO, PWC, manual mode 0 and heart-rate mode 4 give watts.
double CKytAnalyzeCtrl::WorkloadAxisValue(int32_t kind, int32_t mode, const TestParams::TestData &sample,
                                          double weightKg)
{
    // The inverse of what the tests command. The manual test commands its oxygen uptake
    // as a braking force, with the factor of watts.
    const double watts = sample.Power;
    switch (kind) {
    case 0: // Astrand and YMCA run in kpm/min
    case 1:
        return watts * 6.0;
    case 3:
        switch (mode) {
        case CKytCustomProtocol::ForceN:
            return sample.Force;
        case CKytCustomProtocol::OxygenTenthsLitre:
            return WattsToOxygenLitres(watts);
        case CKytCustomProtocol::OxygenMlPerKg:
            return weightKg > 0 ? WattsToOxygenPerKg(watts, weightKg) : std::numeric_limits<double>::quiet_NaN();
        default:
            return watts;
        }
    case 5:
        switch (mode) {
        case 1:
            return watts * 6.0;
        case 2:
            return sample.Force;
        case 3:
            return WattsToOxygenLitres(sample.Force);
        default: // watts; a heart-rate test's target has no watts to convert
            return watts;
        }
    default:
        return watts;
    }
}

double CKytAnalyzeCtrl::LastSecond() const
{
    // Newest first: the first sample holds the test's last second.
    return m_samples.empty() ? 0.0 : double(m_samples.front().Second);
}

// -------------------------------------------------------------------------------- charts

void CKytAnalyzeCtrl::FillTestChart()
{
    ChartView *chart = m_form->TestChart();
    ChartSeries &rpm = SeriesOf(chart, "FastLineSeries1");
    ChartSeries &power = SeriesOf(chart, "PowerSeries");
    ChartSeries &heartRate = SeriesOf(chart, "HeartRateSeries");
    // All three series are cleared so that a second evaluation does not add to the first.
    rpm.Clear();
    power.Clear();
    heartRate.Clear();
    // The measured seconds in the unit of the right axis, the unit the test's workload is
    // given in.
    int32_t mode = 0;
    double weight = 0;
    // Only custom tests take a mode and a weight; manual tests take only a mode, and every other
    // kind plots with mode 0.
    if (m_kind == 3 && m_custom) {
        mode = m_custom->GetProtocol() ? m_custom->GetProtocol()->Mode : 0;
        weight = m_custom->GetPersonWeight();
    } else if (m_kind == 5 && m_manual) {
        mode = m_manual->GetMode();
    }
    // Runs from the back because m_samples is newest first, so the points are added in time order.
    for (auto it = m_samples.rbegin(); it != m_samples.rend(); ++it) {
        rpm.AddXY(it->Second, it->PedalRate);
        power.AddXY(it->Second, WorkloadAxisValue(m_kind, mode, *it, weight));
        heartRate.AddXY(it->Second, it->HeartRate);
    }
    // The time axis runs from 0 to the last measured second.
    chart->Model().BottomAxis().SetMinMax(0, LastSecond());
}

void CKytAnalyzeCtrl::ShowAstrandChart()
{
    TAnalyzeForm &form = *m_form;
    ChartModel &test = form.TestChart()->Model();
    ChartView *view = form.AstrandAnalyzeChart();
    // The test chart's right axis takes the title of the Astrand chart's right axis.
    test.RightAxis().SetTitle(view->Model().RightAxis().Title());
    form.PlaceKindChart(view);
    // Fixed range of the kpm/min workload values.
    test.RightAxis().SetMinMax(0, 1600);
    ChartSeries &workload = SeriesOf(view, "AstrandWorkloadSeries");
    workload.Clear();
    const std::vector<int32_t> &workloads = m_astrandAnalyze->GetWorkloadInfo();
    // The x value is the element's index, not a second.
    for (size_t i = 0; i < workloads.size(); ++i)
        workload.AddXY(double(i), workloads[i], {}, Qt::blue);
    // The time axis keeps the test's real seconds (set with the samples): the duration in
    // minutes.seconds read as minutes would cut the last seconds of every minute off.
    SeriesOf(view, "AstrandHRSeries").CheckDataSource();
    SeriesOf(view, "AstrandAverageHRSeries").CheckDataSource();
}

void CKytAnalyzeCtrl::ShowWHOChart()
{
    TAnalyzeForm &form = *m_form;
    ChartModel &test = form.TestChart()->Model();
    ChartView *view = form.WHOAnalyzeChart();
    // The WHO chart has workload on its bottom axis, so that title labels the test chart's right
    // axis.
    test.RightAxis().SetTitle(view->Model().BottomAxis().Title());
    form.PlaceKindChart(view);
    test.RightAxis().SetMinMax(0, 800);
    test.BottomAxis().SetMinMax(0, LastSecond());
    // Caps the workload axis of the WHO chart.
    view->Model().BottomAxis().SetMaximum(500);

    const CKytWHO &r = *m_who;
    ChartSeries &points = SeriesOf(view, "WHOHRPointsSeries");
    ChartSeries &line = SeriesOf(view, "WHOHRLineSeries");
    points.Clear();
    line.Clear();
    // A stage's heart rate of 0 was never taken (the test stopped first): no point, no line.
    if (r.GetRate1() != 0)
        points.AddXY(r.GetPower1(), r.GetRate1(), {}, Qt::blue);
    if (r.GetRate2() != 0)
        points.AddXY(r.GetPower2(), r.GetRate2(), {}, Qt::blue);
    if (r.GetRate3() != 0)
        points.AddXY(r.GetPower3(), r.GetRate3(), {}, Qt::blue);
    if (r.GetRate1() == 0 || r.GetRate2() == 0 || r.GetRate3() == 0)
        return;

    // The line runs through the midpoint of the first two stages and the third stage. The
    // heart-rate mean uses integer division: rates 100 and 111 give 105. Powers 50, 75 and 100
    // give d = 37.5. With R3 = 130 and rates 100 and 110, h = 25 and slope = 0.667 bpm per W. The
    // intercept puts the line through (wmax, MaxHeartRate): 190 and 230 W give 190 - 153.3 = 36.7.
    const float d = r.GetPower3() - (r.GetPower1() + r.GetPower2()) * 0.5f;
    const int32_t h = r.GetRate3() - (r.GetRate1() + r.GetRate2()) / 2;
    const double slope = double(h) / double(d);
    const int32_t wmax = m_whoAnalyze->GetMaxWorkload();
    const double intercept = r.GetMaxHeartRate() - wmax * slope;
    // Equal stage workloads give no line to draw.
    if (d == 0.0f || !std::isfinite(slope) || !std::isfinite(intercept))
        return;
    // The line reaches 20 W before the first stage and 20 W past the maximum workload.
    const double from = r.GetPower1() - 20.0;
    const double to = wmax + 20.0;
    line.AddXY(from, slope * from + intercept, {}, kLime);
    line.AddXY(to, slope * to + intercept, {}, kLime);
}

void CKytAnalyzeCtrl::ShowYMCAChart()
{
    TAnalyzeForm &form = *m_form;
    ChartModel &test = form.TestChart()->Model();
    ChartView *view = form.YMCAAnalyzeChart();
    test.RightAxis().SetTitle(view->Model().BottomAxis().Title());
    form.PlaceKindChart(view);
    // Fixed range of the kpm/min workloads on the test chart.
    test.RightAxis().SetMinMax(0, 1600);
    test.BottomAxis().SetMinMax(0, LastSecond());

    const CKytYMCA &r = *m_ymca;
    ChartSeries &points = SeriesOf(view, "YMCAMeasPointSeries");
    ChartSeries &line = SeriesOf(view, "YMCAHRLineSeries");
    ChartSeries &vertical = SeriesOf(view, "YMCAVerticalSeries");
    points.Clear();
    line.Clear();
    vertical.Clear();
    // A stage's heart rate of 0 was never taken (the test stopped first): no point. The
    // evaluation reads a third stage without it as a test of two stages.
    const bool passed3 = r.GetPassed3() && r.GetRate3() != 0;
    if (r.GetRate1() != 0)
        points.AddXY(r.GetWorkload1(), r.GetRate1(), {}, kLime);
    if (r.GetRate2() != 0)
        points.AddXY(r.GetWorkload2(), r.GetRate2(), {}, kLime);
    if (passed3)
        points.AddXY(r.GetWorkload3(), r.GetRate3(), {}, kLime);

    // A maximum workload of 300 or less, or 2100 or more, draws neither the line nor the vertical.
    const int32_t wmax = m_ymcaAnalyze->GetMaxWorkload();
    if (wmax <= 300 || wmax >= 2100)
        return;
    // With a third stage, the line runs from stage 2 to stage 1 when stage 1 has a rate, and then
    // to the maximum. Without one, it runs from stage 1 straight to the maximum.
    if (passed3) {
        line.AddXY(r.GetWorkload2(), r.GetRate2(), {}, kLime);
        if (r.GetRate1() != 0)
            line.AddXY(r.GetWorkload1(), r.GetRate1(), {}, kLime);
    } else {
        line.AddXY(r.GetWorkload1(), r.GetRate1(), {}, kLime);
    }
    line.AddXY(wmax, r.GetMaxHeartRate(), {}, kLime);
    vertical.AddXY(wmax, r.GetMaxHeartRate(), {}, Qt::red);
    // Drops from the point of the maximum to the bottom of the heart-rate axis.
    vertical.AddXY(wmax, view->Model().LeftAxis().Minimum(), {}, Qt::red);
}

void CKytAnalyzeCtrl::ShowPWCChart()
{
    TAnalyzeForm &form = *m_form;
    ChartModel &test = form.TestChart()->Model();
    ChartView *view = form.PWCAnalyzeChart();
    ChartModel &pwc = view->Model();
    test.RightAxis().SetTitle(pwc.RightAxis().Title());
    form.PlaceKindChart(view);
    test.RightAxis().SetMinMax(0, 1600);
    ChartSeries &workload = SeriesOf(view, "PWCWorkloadSeries");
    workload.Clear();

    const PWCAnalyze &a = *m_pwcAnalyze;
    // A period of 0 draws no stage series, which also keeps the division below from dividing by
    // zero.
    const uint32_t period = uint32_t(a.GetTimePeriod());
    if (period != 0) {
        // The stages the protocol prescribes, not the measured power.
        for (auto it = m_samples.rbegin(); it != m_samples.rend(); ++it) {
            const uint32_t second = uint32_t(it->Second);
            // Stage workload is start + increase × whole periods passed. Start 50 W, increase 25 W
            // and period 120 s at second 250 give 250 / 120 = 2 periods, so 100 W.
            workload.AddXY(it->Second, a.GetStartWatt() + double(a.GetIncreaseWatt()) * double(second / period), {},
                           Qt::blue);
        }
    }
    // The analyzer's samples are newest first, so the first one holds the last second; an empty
    // list gives 0.
    const double m = a.GetSamples().empty() ? 0.0 : double(a.GetSamples().front().Second);
    test.BottomAxis().SetMinMax(0, m);
    pwc.BottomAxis().SetMinMax(0, m);
    pwc.RightAxis().SetMinMax(0, 1600);

    ChartSeries &limit = SeriesOf(view, "PWCLimitSeries");
    limit.Clear();
    const int32_t hrLimit = a.GetHRLimit();
    // The heart-rate limit runs from 0 to 10 s past the end, with its label at a fifth of the
    // duration.
    limit.AddXY(0, hrLimit, {}, Qt::red);
    limit.AddXY(0.2 * m, hrLimit, QStringLiteral("PWC ") + QString::number(hrLimit), Qt::red);
    limit.AddXY(m + 10, hrLimit, {}, Qt::red);
    SeriesOf(view, "PWCHRSeries").CheckDataSource();
    SeriesOf(view, "PWCAverageHRSeries").CheckDataSource();
}

void CKytAnalyzeCtrl::ShowCustomChart()
{
    TAnalyzeForm &form = *m_form;
    ChartModel &test = form.TestChart()->Model();
    ChartView *view = form.CustomProtocolChart();
    ChartModel &custom = view->Model();
    form.PlaceKindChart(view);

    const CKytCustomProtocol *protocol = m_custom->GetProtocol();
    // The steps are copied. A missing protocol gives no steps and mode 0.
    const std::vector<CKytCustomProtocol::Step> steps = protocol ? protocol->Steps : std::vector<CKytCustomProtocol::Step>{};
    const int32_t mode = protocol ? protocol->Mode : 0;
    // In the tenths-of-a-litre mode, values are scaled to litres.
    const double scale = mode == CKytCustomProtocol::OxygenTenthsLitre ? 0.1 : 1.0;
    double hi = 0;
    double lo = 0;
    if (!steps.empty()) {
        const auto [least, most] = std::minmax_element(steps.begin(), steps.end(),
                                                       [](const auto &a, const auto &b) { return a.Value < b.Value; });
        lo = least->Value;
        hi = most->Value;
    }
    const double span = hi - lo;
    // The axis reaches 20 % of the span past each end: steps 50 to 150 give -20 to 170. Equal
    // steps give a span of 0, and no steps give 0 to 0.
    const ChartRange range{(lo - 0.2 * span) * scale, (hi + 0.2 * span) * scale};
    custom.RightAxis().SetMinMax(range.Min, range.Max);
    test.RightAxis().SetMinMax(range.Min, range.Max);

    ChartSeries &workload = SeriesOf(view, "CustomWorkloadSeries");
    static const char *const kTitles[] = {"_WorkloadWatt", "_BrakeForce", "_OxygenLMIN", "_OxygenMLKGMIN"};
    // Modes outside 0 to 3 keep the series' previous title, which both axes then copy.
    if (mode >= 0 && mode <= 3)
        workload.SetTitle(Text(kTitles[mode]));
    custom.RightAxis().SetTitle(workload.Title());
    // The test chart's power runs against the same axis, so it carries the same title.
    test.RightAxis().SetTitle(workload.Title());

    workload.Clear();
    double t = 0;
    // Each step's value is drawn at its start time, and a last point at the total duration holds
    // the final value. Steps (60 s, 100) and (60 s, 150) give (0, 100), (60, 150) and (120, 150).
    for (const CKytCustomProtocol::Step &step : steps) {
        workload.AddXY(t, step.Value * scale, {}, Qt::blue);
        t += step.Duration;
    }
    if (!steps.empty())
        workload.AddXY(t, steps.back().Value * scale, {}, Qt::blue);
    // The time axis runs to the last measured second.
    test.BottomAxis().SetMinMax(0, LastSecond());
    SeriesOf(view, "CustomHRSeries").CheckDataSource();
    SeriesOf(view, "CustomAverageHRSeries").CheckDataSource();
}

void CKytAnalyzeCtrl::ShowManualChart()
{
    TAnalyzeForm &form = *m_form;
    ChartModel &test = form.TestChart()->Model();
    ChartView *view = form.ManualAnalyzeChart();
    ChartModel &manual = view->Model();
    form.PlaceKindChart(view);

    const std::vector<int32_t> &values = m_manualAnalyze->GetWorkloadInfo();
    double max = 0;
    // The maximum starts at 0, so only positive values raise it.
    for (int32_t v : values)
        max = std::max(max, double(v));
    // With a maximum of 200 in mode 0, the kind chart runs from -40 to 240 and the test chart from
    // 0 to 220.
    double low = -0.2 * max;
    double high = 1.2 * max;

    ChartSeries &workload = SeriesOf(view, "ManualWorkloadSeries");
    const int32_t mode = m_manual->GetMode();
    static const char *const kTitles[] = {"_WorkloadW", "_WorkloadKPMMIN", "_BrakeForceNN", "_O2UptakeLMINN",
                                          "_TargetHRBPMM"};
    if (mode >= 0 && mode <= 4)
        workload.SetTitle(Text(kTitles[mode]));
    // Mode 3 holds oxygen in tenths of a litre, scaled here to litres.
    const double scale = mode == 3 ? 0.1 : 1.0;
    if (low != 0)
        low *= scale;
    if (high != 0)
        high *= scale;
    manual.RightAxis().SetMinMax(low, high);
    // In the unit of the axis title, l/min for oxygen, like the kind chart's.
    test.RightAxis().SetMinMax(0, 1.1 * max * scale);
    manual.RightAxis().SetTitle(workload.Title());
    test.RightAxis().SetTitle(workload.Title());
    if (mode == 4) {
        // Heart-rate targets: the test chart's axis carries the one thing drawn on it, the
        // measured watts (the targets stay on the kind chart).
        double watts = 0;
        for (const TestParams::TestData &sample : m_samples)
            watts = std::max(watts, double(sample.Power));
        // Uses the highest measured power of any sample; with no samples the axis spans 0 to 0.
        test.RightAxis().SetMinMax(0, 1.1 * watts);
        test.RightAxis().SetTitle(Text("_WorkloadW"));
    }
    // The analyzer's samples are newest first, so the front holds the last second.
    test.BottomAxis().SetMinMax(0, m_manualAnalyze->GetSamples().empty()
                                       ? 0.0
                                       : double(m_manualAnalyze->GetSamples().front().Second));
    workload.Clear();
    // The x value is the element's index, as on the Astrand chart.
    for (size_t j = 0; j < values.size(); ++j)
        workload.AddXY(double(j), values[j] * scale);
    SeriesOf(view, "ManualHRSeries").CheckDataSource();
    SeriesOf(view, "ManualAverageHRSeries").CheckDataSource();
}

void CKytAnalyzeCtrl::DrawMaxHeartRateLines(int32_t maxHeartRate)
{
    ChartView *chart = m_form->TestChart();
    ChartSeries &max = SeriesOf(chart, "TMaxHRSeries");
    ChartSeries &seventyFive = SeriesOf(chart, "TSeventyFiveMaxHRSeries");
    max.Clear();
    seventyFive.Clear();
    // The bottom maximum is truncated to int. A maximum of 0 is replaced by 10 so the lines still
    // have length.
    int32_t c = int32_t(chart->Model().BottomAxis().Maximum());
    if (c == 0)
        c = 10;
    const double m = maxHeartRate;
    max.AddXY(0, m, {}, Qt::red);
    // The label sits at a fifth of the width by integer division: c = 600 puts it at 120. A
    // maximum of 180 puts the 75 % line at 135.
    max.AddXY(c / 5, m, QStringLiteral("Max"), Qt::red);
    max.AddXY(c, m, {}, Qt::red);
    seventyFive.AddXY(0, 0.75 * m, {}, Qt::red);
    seventyFive.AddXY(c / 5, 0.75 * m, QStringLiteral("75 %"), Qt::red);
    seventyFive.AddXY(c, 0.75 * m, {}, Qt::red);
}

QString CKytAnalyzeCtrl::FormatAxisLabel(const ChartModel &chart, ChartAxisId axis, const QString &text) const
{
    // Only bottom axes are changed. The five charts listed below plot time there; the WHO and YMCA
    // charts plot workload there and keep the raw text.
    if (axis != ChartAxisId::Bottom || !m_form)
        return text;
    const TAnalyzeForm &form = *m_form;
    for (ChartView *timeChart : {form.CustomProtocolChart(), form.AstrandAnalyzeChart(), form.PWCAnalyzeChart(),
                                 form.ManualAnalyzeChart(), form.TestChart()}) {
        if (&timeChart->Model() == &chart) {
            // Where whole minutes would give fewer than three labels (a short test, a
            // zoom), the labels fall between minutes and read as minutes and seconds.
            const ChartRange range = ChartRenderer::Drawable(chart.Range(ChartAxisId::Bottom));
            if (!ChartRenderer::IncrementFits(range.Min, range.Max, 60))
                return MinutesSecondsLabel(text);
            return MinutesLabel(text);
        }
    }
    return text;
}

QString CKytAnalyzeCtrl::MinutesSecondsLabel(const QString &text)
{
    // A label that does not read as a number becomes empty.
    const std::optional<double> v = LabelSeconds(text);
    if (!v)
        return {};
    const long long seconds = std::llround(*v);
    // Seconds are rounded first: "125.4" gives 125, written as "2:05".
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString CKytAnalyzeCtrl::MinutesLabel(const QString &text)
{
    const std::optional<double> v = LabelSeconds(text);
    if (!v)
        return {};
    // Part minutes are dropped: "90" gives "1". A remainder that comes out as exactly 60 counts as
    // one more minute.
    int64_t minutes = int64_t(*v / 60);
    if (*v - 60.0 * double(minutes) == 60.0)
        ++minutes;
    return QString::number(minutes);
}

// -------------------------------------------------------------------------- navigation

void CKytAnalyzeCtrl::NewTest()
{
    // NextStep retires this controller; only the main controller is used after it.
    CMainCtrl *main = m_main;
    if (!main)
        return;
    // NextStep runs before the next test starts.
    main->NextStep();
    main->StartAerobicTest();
}

void CKytAnalyzeCtrl::Finish()
{
    CMainCtrl *main = m_main;
    // Follows NewTest's pattern: the main controller is held in a local before NextStep, and
    // GoHome is called on it afterwards.
    if (!main)
        return;
    main->NextStep();
    main->GoHome();
}

// ------------------------------------------------------------------------------ printing

ChartView *CKytAnalyzeCtrl::ReportKindChart() const
{
    if (!m_form)
        return nullptr;
    // Gives the first report picture for each kind; m_kind -1 gives null, which Print takes as
    // nothing to print.
    switch (m_kind) {
    case 0: return m_form->AstrandAnalyzeChart();
    case 1: return m_form->YMCAAnalyzeChart();
    case 2: return m_form->WHOAnalyzeChart();
    case 3: return m_form->CustomProtocolChart();
    case 4: return m_form->PWCAnalyzeChart();
    // The manual report's second picture is the heart-rate chart, so its first is its own.
    case 5: return m_form->ManualAnalyzeChart();
    default: return nullptr;
    }
}

void CKytAnalyzeCtrl::Print()
{
    // Nothing to print before the evaluation has run through (a missing text stops it).
    ChartView *kindChart = ReportKindChart();
    if (!m_analysed || kindChart == nullptr || m_person == nullptr)
        return;
    Guarded([&] {
        TAnalyzeForm &form = *m_form;
        // Units come from the settings and the form is the printer's parent. The kind chart and
        // the test chart are pictured before the kind's print method is chosen. Any std::exception
        // from the printer is shown as an error.
        TestReportPrinter printer(form.RaveProject());
        printer.SetMetricUnits(CKytSettings::Instance().Units);
        printer.SetParent(&form);
        const TestReportPrinter::Charts charts{ChartPicture(*kindChart), ChartPicture(*form.TestChart())};
        const CKytPerson &person = *m_person;
        switch (m_kind) {
        case 0: printer.PrintAstrand(person, *m_astrand, *m_astrandAnalyze, charts); break;
        case 1: printer.PrintYMCA(person, *m_ymca, *m_ymcaAnalyze, charts); break;
        case 2: printer.PrintWHO(person, *m_who, *m_whoAnalyze, charts); break;
        case 3: printer.PrintCustom(person, *m_custom, *m_customAnalyze, m_custom->GetProtocol(), charts); break;
        case 4: printer.PrintPWC(person, *m_pwc, *m_pwcAnalyze, charts); break;
        case 5: printer.PrintManual(person, *m_manual, *m_manualAnalyze, charts); break;
        default: break;
        }
    });
}
