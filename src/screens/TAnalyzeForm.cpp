/*
 * Builds the analysis page in code. A top panel holds the wrapping head line, and a bottom panel
 * centres a wrapper with the two buttons that end the page. A back panel is split into the chart
 * area and the result panel. All seven charts are created hidden; the test chart is shown at once,
 * and PlaceKindChart sets at most one kind chart above it. Every resize runs LayOut, which sizes
 * the panels and then calls LayOutCharts. Clicks reach the controller only through RunHandler, and
 * the first programmatic show fades the page in and calls FormShown.
 */
#include "screens/TAnalyzeForm.h"

#include "core/CKytSettings.h"

#include "charts/ChartView.h"
#include "core/UiFonts.h"
#include "widgets/PagePanels.h"
#include "widgets/TFadeThread.h"
#include "widgets/TImageButton.h"

#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

#include <stdexcept>

namespace {

// Line colour of the WHO and YMCA heart-rate lines.
const QColor kLime(0x00, 0xFF, 0x00);
constexpr int kTopHeight = 121;
constexpr int kHeadMargin = 10; // a head line that wraps keeps off the page edges
// The wrapper is centred inside this height: (146 - 132) / 2 = 7 px from the top.
constexpr int kBottomHeight = 146;
// Holds the two 225-wide buttons side by side with 505 - 2 * 225 = 55 px between them.
constexpr int kWrapperWidth = 505;
constexpr int kWrapperHeight = 132;
constexpr int kButtonWidth = 225;
constexpr int kButtonHeight = 131;
// Kind chart height once the chart area is at least 531 px high; LayOutCharts uses a 46 % share
// below that.
constexpr int kKindChartHeight = 265;
constexpr int kImageSize = 128;
constexpr int kMargin = 16;

// A 27-point caption with only an object name; LayOut gives it its place and size.
QLabel *MakeLabel(QWidget *parent, const char *name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setFont(UiFonts::Calibri(27));
    return label;
}

// A display-only field that takes no input or focus. Its 40 px height is kept by LayOut, which
// reuses height() when it resizes the wider fields.
QLineEdit *MakeEdit(QWidget *parent, const char *name, int width)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setFont(UiFonts::Calibri(27));
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::NoFocus);
    edit->resize(width, 40);
    return edit;
}

QPushButton *MakeButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setFont(UiFonts::Calibri(32, true));
    button->resize(kButtonWidth, kButtonHeight);
    return button;
}

// Returns the new series by reference so callers can chain further settings such as a title or
// axis.
ChartSeries &AddLine(ChartModel &chart, const char *name, ChartSeriesKind kind, const QColor &colour, int width = 1)
{
    ChartSeries &series = chart.AddSeries(QLatin1String(name), kind);
    series.SetColour(colour);
    series.SetWidth(width);
    return series;
}

// The heart rate of a kind chart: the test chart's, dotted, and its average.
void AddHeartRate(ChartModel &chart, const ChartSeries &source, const char *name, const char *averageName,
                  int period)
{
    // The thin dotted line reads its points from the test chart's heart-rate series. The thick
    // line reads from that dotted line with the given period: 5 for Astrand and 10 for the other
    // kinds.
    ChartSeries &hr = AddLine(chart, name, ChartSeriesKind::Line, Qt::red, 1);
    hr.SetDotted(true);
    hr.SetDataSource(source);
    ChartSeries &average = AddLine(chart, averageName, ChartSeriesKind::Line, Qt::red, 2);
    average.SetDataSource(hr, period);
}

} // namespace

// The build order matters: BuildCharts needs m_backPanel, and LayOut needs every panel and field
// to exist.
TAnalyzeForm::TAnalyzeForm(QWidget *owner, TAnalyzeFormController *controller)
    : QWidget(owner)
    , m_controller(controller)
{
    setObjectName(QStringLiteral("AnalyzeForm"));
    setAutoFillBackground(true);
    // The page colour fills the background because autoFillBackground is set above.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, PageColour());
    setPalette(palette);
    setFont(UiFonts::Calibri(16));

    m_topPanel = MakePanel(this, "TopPanel");
    m_headLabel = new QLabel(m_topPanel);
    m_headLabel->setObjectName(QStringLiteral("HeadLabel"));
    m_headLabel->setFont(UiFonts::Calibri(43, true));
    m_headLabel->setAlignment(Qt::AlignCenter);
    m_headLabel->setWordWrap(true); // a long name and protocol take a second line

    m_bottomPanel = MakePanel(this, "BottomPanel");
    m_bottomWrapper = MakePanel(m_bottomPanel, "BottomWrapperPanel");
    m_bottomWrapper->resize(kWrapperWidth, kWrapperHeight);
    // Not translated: the same caption in every language.
    m_newTestButton = MakeButton(m_bottomWrapper, "NewTestButton", QStringLiteral("New test"));
    m_newTestButton->move(0, 0);
    // The caption is left empty here.
    m_testButton = MakeButton(m_bottomWrapper, "TestButton", QString());
    // x = 505 - 225 = 280, so this button ends at the wrapper's right edge.
    m_testButton->move(kWrapperWidth - kButtonWidth, 0);
    // Clicks go through RunHandler, which drops them while no controller is set and counts them
    // for InHandler.
    connect(m_newTestButton, &QPushButton::clicked, this, [this] {
        RunHandler([](TAnalyzeFormController &c) { c.NewTest(); });
    });
    connect(m_testButton, &QPushButton::clicked, this, [this] {
        RunHandler([](TAnalyzeFormController &c) { c.Finish(); });
    });

    m_backPanel = MakePanel(this, "BackPanel");
    BuildResultPanel();
    BuildCharts();

    // At 1024 wide, LayOut gives the result panel 400 px in its narrow form; at 1280 it gives 521
    // px.
    if (CKytSettings::Instance().Resolution == 0)
        resize(1024, 768);
    else
        resize(1280, 800);
    // A resize of a hidden widget delivers its resize event only at show, so the children are
    // placed here directly.
    LayOut();
    m_fade = std::make_unique<TFadeThread>(true, 1, this);
}

TAnalyzeForm::~TAnalyzeForm() = default;

void TAnalyzeForm::BuildResultPanel()
{
    // The widths given here stay for the first two fields. LayOut resets the widths of the
    // previous-result and classification fields.
    m_resultsPanel = MakePanel(m_backPanel, "VO2ResultsPanel");
    m_firstLabel = MakeLabel(m_resultsPanel, "MaximalVO2lminLabel");
    m_firstEdit = MakeEdit(m_resultsPanel, "MaximalVO2lminEdit", 121);
    m_secondLabel = MakeLabel(m_resultsPanel, "MaximalVO2mlminkgLabel");
    m_secondEdit = MakeEdit(m_resultsPanel, "MaximalVO2mlminkgEdit", 121);
    m_previousLabel = MakeLabel(m_resultsPanel, "PreviousResultLabel");
    m_previousEdit = MakeEdit(m_resultsPanel, "PreviousResultEdit", 300);
    m_classLabel = MakeLabel(m_resultsPanel, "ClassificationLabel");
    m_classEdit = MakeEdit(m_resultsPanel, "ClassificationEdit", 244);

    m_printImage = new TImageButton(m_resultsPanel);
    m_printImage->setObjectName(QStringLiteral("PrintImage"));
    m_printImage->resize(kImageSize, kImageSize);
    m_printImage->SetPictures(QStringLiteral("PNG_PRINTER"));
    // The printer picture is the only way to Print from the page.
    connect(m_printImage, &TImageButton::Clicked, this, [this] {
        RunHandler([](TAnalyzeFormController &c) { c.Print(); });
    });
}

ChartView *TAnalyzeForm::MakeChart(const char *name, bool timeAxis)
{
    // Every chart starts with the page colour, no legend and a left axis of 0 to 220. Time charts
    // also get a bottom axis from 0 with a step of 60.
    auto *view = new ChartView(m_chartArea);
    view->setObjectName(QLatin1String(name));
    ChartModel &chart = view->Model();
    chart.SetColour(PageColour());
    chart.SetLegendVisible(false);
    chart.LeftAxis().SetMinMax(0, 220);
    if (timeAxis) {
        chart.BottomAxis().SetMinimum(0);
        chart.BottomAxis().SetIncrement(60);
    }
    // m_controller is read at each call, so after ReleaseController the labels fall back to the
    // raw text.
    chart.SetOnGetAxisLabel([this, view](ChartAxisId axis, double, const QString &text) {
        return m_controller ? m_controller->FormatAxisLabel(view->Model(), axis, text) : text;
    });
    // Hidden until PlaceKindChart shows it, or BuildCharts in the case of the test chart.
    view->hide();
    return view;
}

void TAnalyzeForm::BuildCharts()
{
    m_chartArea = MakePanel(m_backPanel, "Panel1");

    // The test chart is built first because every heart-rate pair of the kind charts takes its
    // data from this chart's HeartRateSeries.
    m_testChart = MakeChart("TestChart", true);
    ChartModel &test = m_testChart->Model();
    m_testChart->SetZoomEnabled(true);
    m_testChart->setCursor(Qt::CrossCursor);
    test.SetLegendVisible(true);
    test.SetLegendSymbolWidth(50);
    // Starts at 1, replacing the 0 to 220 range MakeChart set.
    test.LeftAxis().SetMinMax(1, 220);
    test.LeftAxis().SetIncrement(10);
    test.RightAxis().SetIncrement(100);
    test.RightAxis().SetGrid(false);
    // The ranges the kinds set are the least shown: measured seconds beyond them (a
    // cool-down at 0 W, a power above the protocol's steps) stay in view.
    test.LeftAxis().SetGrowToFit(true);
    test.RightAxis().SetGrowToFit(true);
    AddLine(test, "FastLineSeries1", ChartSeriesKind::FastLine, Qt::green, 2).SetTitle(QStringLiteral("Rpm"));
    ChartSeries &power = AddLine(test, "PowerSeries", ChartSeriesKind::FastLine, Qt::blue, 2);
    power.SetTitle(QStringLiteral("Power"));
    power.SetVerticalAxis(ChartAxisId::Right);
    AddLine(test, "HeartRateSeries", ChartSeriesKind::FastLine, Qt::red, 2).SetTitle(QStringLiteral("HeartRate"));
    // The maximum and 75 % heart-rate lines are left out of the legend; only rpm, power and heart
    // rate appear there.
    ChartSeries &maxHr = AddLine(test, "TMaxHRSeries", ChartSeriesKind::Line, Qt::red);
    maxHr.SetShowInLegend(false);
    ChartSeries &seventyFive = AddLine(test, "TSeventyFiveMaxHRSeries", ChartSeriesKind::Line, Qt::red);
    seventyFive.SetDotted(true);
    seventyFive.SetShowInLegend(false);
    // Never filled on this page.
    for (const char *unused : {"CooldownSeries", "TMaxHRTitleSeries", "TSeventyFiveMaxHRTitleSeries", "TagSeries"})
        AddLine(test, unused, ChartSeriesKind::Line, Qt::gray).SetShowInLegend(false);
    m_testChart->show();
    // The lookup cannot throw here because the series was just added.
    const ChartSeries &heartRate = Series(m_testChart, "HeartRateSeries");

    m_astrandChart = MakeChart("AstrandAnalyzeChart", true);
    ChartModel &astrand = m_astrandChart->Model();
    astrand.RightAxis().SetMinMax(210.54, 1600);
    astrand.RightAxis().SetGrid(false);
    ChartSeries &astrandWorkload = AddLine(astrand, "AstrandWorkloadSeries", ChartSeriesKind::Line, Qt::blue, 2);
    // Workload is drawn as steps on the right axis.
    astrandWorkload.SetStairs(true);
    astrandWorkload.SetVerticalAxis(ChartAxisId::Right);
    AddHeartRate(astrand, heartRate, "AstrandHRSeries", "AstrandAverageHRSeries", 5);

    m_whoChart = MakeChart("WHOAnalyzeChart", false);
    ChartModel &who = m_whoChart->Model();
    who.SetLegendVisible(true);
    who.BottomAxis().SetMinMax(0, 500);
    AddLine(who, "WHOHRLineSeries", ChartSeriesKind::Line, kLime, 2);
    AddLine(who, "WHOHRPointsSeries", ChartSeriesKind::Points, Qt::blue);
    // Added but inactive.
    AddLine(who, "WHOVerticalSeries", ChartSeriesKind::Line, Qt::red).SetActive(false);

    m_ymcaChart = MakeChart("YMCAAnalyzeChart", false);
    ChartModel &ymca = m_ymcaChart->Model();
    ymca.SetLegendVisible(true);
    ymca.BottomAxis().SetMinMax(300, 2100);
    AddLine(ymca, "YMCAHRLineSeries", ChartSeriesKind::Line, kLime, 2);
    ChartSeries &measured = AddLine(ymca, "YMCAMeasPointSeries", ChartSeriesKind::Points, Qt::blue);
    // Measured points are filled blue as well as outlined blue.
    measured.SetPointFill(Qt::blue);
    ChartSeries &vertical = AddLine(ymca, "YMCAVerticalSeries", ChartSeriesKind::Line, Qt::red);
    vertical.SetDotted(true);
    vertical.SetShowInLegend(false);

    m_pwcChart = MakeChart("PWCAnalyzeChart", true);
    ChartModel &pwc = m_pwcChart->Model();
    pwc.RightAxis().SetMinMax(0, 1600);
    pwc.RightAxis().SetGrid(false);
    AddLine(pwc, "PWCWorkloadSeries", ChartSeriesKind::Line, QColor(0x44, 0x66, 0xA3), 2)
        .SetVerticalAxis(ChartAxisId::Right);
    ChartSeries &limit = AddLine(pwc, "PWCLimitSeries", ChartSeriesKind::Line, QColor(0xF3, 0x9C, 0x35), 2);
    limit.SetMarksVisible(true);
    // Only the second point names the limit.
    limit.SetOnGetMarkText([](int index, const QString &label) { return index == 1 ? label : QString(); });
    AddHeartRate(pwc, heartRate, "PWCHRSeries", "PWCAverageHRSeries", 10);

    // Each tuple carries the address of the member to fill, so the loop sets m_customChart and
    // then m_manualChart. Both charts are built the same way, with a heart-rate period of 10.
    for (auto [view, name, workload, hr, average] :
         {std::tuple{&m_customChart, "CustomProtocolChart", "CustomWorkloadSeries", "CustomHRSeries",
                     "CustomAverageHRSeries"},
          std::tuple{&m_manualChart, "ManualAnalyzeChart", "ManualWorkloadSeries", "ManualHRSeries",
                     "ManualAverageHRSeries"}}) {
        *view = MakeChart(name, true);
        ChartModel &chart = (*view)->Model();
        chart.RightAxis().SetGrid(false);
        ChartSeries &steps = AddLine(chart, workload, ChartSeriesKind::Line, Qt::blue, 2);
        steps.SetStairs(true);
        steps.SetVerticalAxis(ChartAxisId::Right);
        AddHeartRate(chart, heartRate, hr, average, 10);
    }
}

ChartSeries &TAnalyzeForm::Series(ChartView *chart, const char *name)
{
    // A name that is not found throws std::logic_error with that name, so a misspelt name fails
    // loudly instead of returning null.
    ChartSeries *series = chart->Model().FindSeries(QLatin1String(name));
    if (series == nullptr)
        throw std::logic_error(std::string("no chart series ") + name);
    return *series;
}

void TAnalyzeForm::PlaceKindChart(ChartView *chart)
{
    // Only the given chart stays visible among the six; null hides them all, and LayOutCharts then
    // gives the test chart the whole area.
    for (ChartView *kind : {m_astrandChart, m_whoChart, m_ymcaChart, m_pwcChart, m_customChart, m_manualChart})
        kind->setVisible(kind == chart);
    m_kindChart = chart;
    LayOutCharts();
}

// ------------------------------------------------------------------------------- layout

void TAnalyzeForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Every size change re-places panels, fields and charts.
    LayOut();
}

// At 1024 x 768: backH = 768 - 121 - 146 = 501 and resultsW = 400. That gives labelW = 376, textW
// = 400 - 128 - 32 - 8 = 232, the picture at (264, 365) and a chart area of 624 x 501. At 1280 x
// 800: backH = 533, topLabelW = 361, textW = 300, the picture at (385, 8) and a chart area of 759
// x 533.
void TAnalyzeForm::LayOut()
{
    const int w = width();
    const int h = height();
    m_topPanel->setGeometry(0, 0, w, kTopHeight);
    m_headLabel->setGeometry(kHeadMargin, 0, w - 2 * kHeadMargin, kTopHeight);
    m_bottomPanel->setGeometry(0, h - kBottomHeight, w, kBottomHeight);
    // The bottom panel has just taken its new width, so the wrapper is centred again.
    BottomPanelResize();

    const int backH = h - kTopHeight - kBottomHeight;
    m_backPanel->setGeometry(0, kTopHeight, w, backH);
    // The narrow page gives the charts the larger share.
    const int resultsW = w >= 1280 ? 521 : 400;
    m_resultsPanel->setGeometry(w - resultsW, 0, resultsW, backH);
    // On the narrow page the printer picture leaves the top to the captions and takes the
    // lower right corner, beside the shortened text boxes.
    const bool narrow = resultsW < 521;
    const int labelW = resultsW - kMargin - 8;
    const int topLabelW = narrow ? labelW : resultsW - kImageSize - kMargin - 16;
    const int textW = narrow ? resultsW - kImageSize - 2 * kMargin - 8 : 300;
    m_printImage->move(resultsW - kImageSize - 8, narrow ? backH - kImageSize - 8 : 8);
    m_firstLabel->setGeometry(kMargin, 9, topLabelW, 36);
    m_firstEdit->move(kMargin, 48);
    m_secondLabel->setGeometry(kMargin, 95, topLabelW, 36);
    m_secondEdit->move(kMargin, 134);
    m_previousLabel->setGeometry(kMargin, 181, labelW, 36);
    m_previousEdit->setGeometry(kMargin, 220, textW, m_previousEdit->height());
    m_classLabel->setGeometry(kMargin, 306, labelW, 36);
    // Never wider than 244; on the narrow page it takes textW, 232.
    m_classEdit->setGeometry(kMargin, 345, std::min(244, textW), m_classEdit->height());

    m_chartArea->setGeometry(0, 0, w - resultsW, backH);
    LayOutCharts();
}

void TAnalyzeForm::LayOutCharts()
{
    // At 1280 x 800 the area is 533 high, so the kind chart takes 265 and the test chart 268. At
    // 1024 x 768 it is 501 high, so top = 501 * 46 / 100 = 230 and the test chart gets 271.
    const int w = m_chartArea->width();
    const int h = m_chartArea->height();
    int top = 0;
    if (m_kindChart) {
        // The lower page keeps the test chart tall enough for its axis titles.
        top = h >= 531 ? kKindChartHeight : h * 46 / 100;
        m_kindChart->setGeometry(0, 0, w, top);
    }
    // Without a kind chart, top stays 0 and the test chart fills the area; max guards a negative
    // height.
    m_testChart->setGeometry(0, top, w, std::max(0, h - top));
}

void TAnalyzeForm::BottomPanelResize()
{
    // At 1024 wide: x = (1024 - 505) / 2 = 259 and y = 7.
    m_bottomWrapper->move((m_bottomPanel->width() - m_bottomWrapper->width()) / 2,
                          (kBottomHeight - kWrapperHeight) / 2);
}

// --------------------------------------------------------------------------- handlers

template <class Handler>
void TAnalyzeForm::RunHandler(Handler handler)
{
    // With no controller the click is dropped.
    if (!m_controller)
        return;
    // A counter rather than a flag, so InHandler stays true while any handler is on the stack.
    ++m_handlerDepth;
    handler(*m_controller);
    // The controller may be gone now; the page is still here (it goes after this handler).
    --m_handlerDepth;
}

void TAnalyzeForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Shows from the window system and every show after the first are ignored, so fade-in and
    // FormShown run once per page.
    if (event->spontaneous() || m_shownOnce)
        return;
    m_shownOnce = true;
    if (m_fade)
        m_fade->FadeIn();
    if (m_controller)
        m_controller->FormShown();
}

void TAnalyzeForm::closeEvent(QCloseEvent *event)
{
    // The close goes on only after the fade-out has finished.
    if (m_fade)
        m_fade->FadeOutAndWait();
    QWidget::closeEvent(event);
}
