/*
 * Builds and runs the free-training page. The constructor makes the top panel of five value boxes
 * and the home image, the bottom panel of step images, step labels, mode button and a hidden STOP,
 * then the chart with START placed on it. LayOut places every widget from the current width and
 * height and runs again on each resize. Both timers are made suspended and the controller starts
 * them; StopTimers clears, stops and destroys them, so only CreateTimers brings them back. Stepper
 * changes reach WorkloadLabel through ShowStepper, and START and STOP change the page only when
 * the controller's answer allows it.
 */
#include "screens/TTrainerForm.h"

#include "charts/ChartModel.h"
#include "charts/ChartView.h"
#include "core/CKytSettings.h"
#include "core/UiFonts.h"
#include "screens/TTestForm.h"
#include "widgets/PagePanels.h"
#include "widgets/TImageButton.h"

#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// Pixel sizes used by LayOut: the top and bottom panel heights are fixed and the chart takes
// whatever height is left between them.
constexpr int kTopHeight = 140;
constexpr int kBottomHeight = 170;
constexpr int kImageSize = 110;
constexpr int kHomeSize = 128;
constexpr int kGap = 10;
constexpr int kModeWidth = 260;
constexpr int kStepLabelHeight = 34;
constexpr int kStartWidth = 300;

// A square image button of the given size, created as a child of parent so that Qt deletes it
// along with the page.
TImageButton *MakeImage(QWidget *parent, const char *name, const char *pictures, int size)
{
    auto *image = new TImageButton(parent);
    image->setObjectName(QLatin1String(name));
    image->resize(size, size);
    image->SetPictures(QLatin1String(pictures));
    return image;
}

QLabel *MakeStepLabel(QWidget *parent, const char *name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignCenter);
    label->setFont(UiFonts::Calibri(26, true));
    return label;
}

// The value label is handed back through the out-parameter; LayOut later finds it with findChild,
// so it must stay the box's only QLabel child.
QGroupBox *MakeValueBox(QWidget *parent, const char *boxName, const char *labelName, const QString &text,
                        QLabel **label)
{
    auto *box = new QGroupBox(parent);
    box->setObjectName(QLatin1String(boxName));
    box->setFont(UiFonts::Calibri(20, true));
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(4, 2, 4, 2);
    *label = new QLabel(text, box);
    (*label)->setObjectName(QLatin1String(labelName));
    (*label)->setAlignment(Qt::AlignCenter);
    (*label)->setFont(UiFonts::Calibri(50, true));
    layout->addWidget(*label);
    return box;
}

// The handler is cleared, the timer stopped and then destroyed; the null pointer it leaves makes
// StartTrainerTimer and StartHeartRateTimer do nothing until CreateTimers runs again.
void StopTimer(std::unique_ptr<CKytTimer> &timer)
{
    if (!timer)
        return;
    timer->SetHandler(nullptr);
    timer->Stop();
    timer.reset();
}

} // namespace

// Every widget, the chart and START included, is created before LayOut runs, because LayOut
// touches each of them; the timers come last.
TTrainerForm::TTrainerForm(QWidget *owner, TTrainerFormController *controller, std::shared_ptr<CKytTimer::Clock> clock)
    : QWidget(owner)
    , m_controller(controller)
    , m_clock(std::move(clock))
{
    setObjectName(QStringLiteral("TrainerForm"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, PageColour());
    setPalette(palette);
    setFont(UiFonts::Calibri(16));

    m_topPanel = MakePanel(this, "TopPanel");
    m_timeBox = MakeValueBox(m_topPanel, "TimeGroupBox", "TimeLabel", QStringLiteral("00:00"), &m_timeLabel);
    m_workloadBox = MakeValueBox(m_topPanel, "WorkloadGroupBox", "WorkloadLabel", QStringLiteral("0"), &m_workloadLabel);
    m_heartRateBox = MakeValueBox(m_topPanel, "HeartRateGroupBox", "HeartRateLabel", QStringLiteral("0"),
                                  &m_heartRateLabel);
    m_rpmBox = MakeValueBox(m_topPanel, "RPMGroupBox", "RPMLabel", QStringLiteral("0"), &m_rpmLabel);
    m_forceBox = MakeValueBox(m_topPanel, "ForceGroupBox", "ForceLabel", QStringLiteral("0"), &m_forceLabel);
    m_homeImage = MakeImage(m_topPanel, "HomeImage", "PNG_HOME", kHomeSize);
    connect(m_homeImage, &TImageButton::Clicked, this, &TTrainerForm::HomeImageClick);

    m_bottomPanel = MakePanel(this, "BottomPanel");
    m_wrapper = MakePanel(m_bottomPanel, "BottomWrapperPanel");
    m_minusMed = MakeImage(m_wrapper, "MinusMedImage", "PNG_MINUS", kImageSize);
    m_minus = MakeImage(m_wrapper, "MinusImage", "PNG_MINUS", kImageSize);
    m_plus = MakeImage(m_wrapper, "PlusImage", "PNG_PLUS", kImageSize);
    m_plusMed = MakeImage(m_wrapper, "PlusMedImage", "PNG_PLUS", kImageSize);
    m_minusSmall = MakeImage(m_wrapper, "MinusSmallImage", "PNG_MINUS", kImageSize);
    m_plusSmall = MakeImage(m_wrapper, "PlusSmallImage", "PNG_PLUS", kImageSize);
    // The small-step images are hidden and are moved by LayOut to the positions of the large-step
    // images; their clicks stay connected.
    m_minusSmall->hide();
    m_plusSmall->hide();
    // Each lambda captures its own image, so PlusImageClick and MinusImageClick can choose the
    // step by comparing the pointer.
    for (TImageButton *minus : {m_minusMed, m_minus, m_minusSmall})
        connect(minus, &TImageButton::Clicked, this, [this, minus] { MinusImageClick(minus); });
    for (TImageButton *plus : {m_plus, m_plusMed, m_plusSmall})
        connect(plus, &TImageButton::Clicked, this, [this, plus] { PlusImageClick(plus); });
    m_minusMedStep = MakeStepLabel(m_wrapper, "MinusMedStepLabel");
    m_minusStep = MakeStepLabel(m_wrapper, "MinusStepLabel");
    m_plusStep = MakeStepLabel(m_wrapper, "PlusStepLabel");
    m_plusMedStep = MakeStepLabel(m_wrapper, "PlusMedStepLabel");
    m_modeButton = new QPushButton(m_wrapper);
    m_modeButton->setObjectName(QStringLiteral("ModeButton"));
    m_modeButton->setFont(UiFonts::Calibri(26, true));
    connect(m_modeButton, &QPushButton::clicked, this, &TTrainerForm::ModeButtonClick);
    m_modeHint = new QLabel(QStringLiteral("Press above to change"), m_wrapper);
    m_modeHint->setObjectName(QStringLiteral("ModeHintLabel"));
    m_modeHint->setAlignment(Qt::AlignCenter);
    m_modeHint->setFont(UiFonts::Calibri(18));
    m_stopButton = new QPushButton(QStringLiteral("STOP"), m_bottomPanel);
    m_stopButton->setObjectName(QStringLiteral("StopButton"));
    m_stopButton->setFont(UiFonts::Calibri(40, true));
    m_stopButton->hide();
    // STOP stays hidden and disabled until TestButtonClick gets true from the controller's Start.
    m_stopButton->setEnabled(false);
    connect(m_stopButton, &QPushButton::clicked, this, &TTrainerForm::StopButtonClick);

    BuildChart();
    // START is a child of the chart, so it is drawn over the chart and LayOut centres it inside
    // the chart's area.
    m_testButton = new QPushButton(QStringLiteral("START"), m_chart);
    m_testButton->setObjectName(QStringLiteral("TestButton"));
    m_testButton->setFont(UiFonts::Calibri(40, true));
    connect(m_testButton, &QPushButton::clicked, this, &TTrainerForm::TestButtonClick);

    if (CKytSettings::Instance().Resolution == 0)
        resize(1024, 768);
    else
        resize(1280, 800);
    LayOut();
    CreateTimers();
}

TTrainerForm::~TTrainerForm()
{
    // Clears the timers' handlers while the controller pointer and the widgets still exist.
    StopTimers();
}

void TTrainerForm::BuildChart()
{
    m_chart = new ChartView(this);
    m_chart->setObjectName(QStringLiteral("TestChart"));
    ChartModel &chart = m_chart->Model();
    chart.SetColour(PageColour());
    chart.SetLegendVisible(false);
    // Twelve minutes of seconds with a label every 60; TimeAxisLabel turns, for example, "720"
    // into minutes and leaves every other value blank.
    chart.BottomAxis().SetMinMax(0, 720);
    chart.BottomAxis().SetIncrement(60);
    // The left axis carries heart rate and pedal rate; the right axis, from 0 to 800, carries only
    // the workload series.
    chart.LeftAxis().SetMinMax(-8, 252);
    chart.RightAxis().SetMinMax(0, 800);
    chart.RightAxis().SetGrid(false);
    // Only non-empty bottom-axis labels go through TimeAxisLabel; labels of the other axes pass
    // unchanged.
    chart.SetOnGetAxisLabel([](ChartAxisId axis, double, const QString &text) {
        return axis == ChartAxisId::Bottom && !text.isEmpty() ? TTestForm::TimeAxisLabel(text) : text;
    });
    const auto line = [&chart](const char *name, const QColor &colour) {
        ChartSeries &s = chart.AddSeries(QLatin1String(name), ChartSeriesKind::FastLine);
        s.SetColour(colour);
        s.SetWidth(2);
        return &s;
    };
    m_workloadSeries = line("WorkloadFastSeries", Qt::blue);
    // Workload uses the right axis, so its values are plotted on the 0 to 800 scale and not on the
    // left one.
    m_workloadSeries->SetVerticalAxis(ChartAxisId::Right);
    m_rpmSeries = line("RPMFastSeries", Qt::green);
    m_hrSeries = line("HRFastSeries", Qt::red);
}

ChartModel &TTrainerForm::Chart()
{
    return m_chart->Model();
}

// ------------------------------------------------------------------------------- layout

void TTrainerForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    LayOut();
}

void TTrainerForm::LayOut()
{
    const int w = width();
    const int h = height();

    // Five value boxes side by side, home at the right; on the narrow page each box is
    // 50 pixels narrower.
    m_topPanel->setGeometry(0, 0, w, kTopHeight);
    m_homeImage->move(w - kHomeSize - kGap, (kTopHeight - kHomeSize) / 2);
    // At 1280 wide: 1280 - 128 - 30 = 1122, and boxW = (1122 - 40) / 5 = 216, giving the 20-point
    // captions; at 1024 wide: 866 and 165, giving 16 points.
    const int boxesWidth = w - kHomeSize - 3 * kGap;
    const int boxW = (boxesWidth - 4 * kGap) / 5;
    int x = kGap;
    // The longest caption, "Workload (kpm/min)", fits the narrow boxes in a smaller font.
    const QFont captionFont = UiFonts::Calibri(boxW < 200 ? 16 : 20, true);
    for (QGroupBox *box : {m_timeBox, m_workloadBox, m_heartRateBox, m_rpmBox, m_forceBox}) {
        box->setFont(captionFont);
        // The value label keeps 50-point bold whatever caption font its box gets.
        box->findChild<QLabel *>()->setFont(UiFonts::Calibri(50, true));
        box->setGeometry(x, kGap, boxW, kTopHeight - 2 * kGap);
        x += boxW + kGap;
    }

    // Minus medium, minus large, the mode button, plus large, plus medium; the step labels
    // under the images, the hint under the mode button.
    m_bottomPanel->setGeometry(0, h - kBottomHeight, w, kBottomHeight);
    // The mode button is 220 wide below 1200 pixels, otherwise 260; at 1280 the wrapper is 440 +
    // 260 + 40 = 740 wide and 144 high.
    const int modeWidth = w < 1200 ? kModeWidth - 40 : kModeWidth;
    const int wrapperW = 4 * kImageSize + modeWidth + 4 * kGap;
    const int wrapperH = kImageSize + kStepLabelHeight;
    m_wrapper->resize(wrapperW, wrapperH);
    x = 0;
    const auto place = [&](TImageButton *image, QLabel *label) {
        image->move(x, 0);
        label->setGeometry(x, kImageSize, kImageSize, kStepLabelHeight);
        x += kImageSize + kGap;
    };
    place(m_minusMed, m_minusMedStep);
    place(m_minus, m_minusStep);
    // The small-step images sit exactly over the large-step images, which is why they start out
    // hidden.
    m_minusSmall->move(m_minus->pos());
    // The mode button is inset 6 pixels at top and bottom, making it 98 high.
    m_modeButton->setGeometry(x, 6, modeWidth, kImageSize - 12);
    m_modeHint->setGeometry(x, kImageSize, modeWidth, kStepLabelHeight);
    x += modeWidth + kGap;
    place(m_plus, m_plusStep);
    place(m_plusMed, m_plusMedStep);
    m_plusSmall->move(m_plus->pos());
    // At 1280 x 800 the wrapper lands at (270, 13); the free 270 pixels on its right leave STOP
    // 250 wide, at 1024 x 768 only 142.
    m_wrapper->move((w - wrapperW) / 2, (kBottomHeight - wrapperH) / 2);
    const int stopW = std::min(280, (w - wrapperW) / 2 - 2 * kGap);
    m_stopButton->setGeometry(w - stopW - kGap, (kBottomHeight - kImageSize) / 2, stopW, kImageSize);

    // The chart fills the height between the panels: 490 pixels at 800 high, 458 at 768.
    m_chart->setGeometry(0, kTopHeight, w, h - kTopHeight - kBottomHeight);
    m_testButton->setGeometry((m_chart->width() - kStartWidth) / 2, (m_chart->height() - 110) / 2, kStartWidth, 110);
}

// --------------------------------------------------------------------------- show

void TTrainerForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous shows, those coming from the window system, are skipped, so FormShow runs only
    // when the application itself shows the page.
    if (!event->spontaneous() && m_controller)
        m_controller->FormShow();
}

// ----------------------------------------------------------------------------- timers

void TTrainerForm::CreateTimers()
{
    // Only a missing timer is made; an existing one is kept as it is. Each tick checks
    // m_controller again before calling into it.
    if (!m_trainerTimer) {
        m_trainerTimer = std::make_unique<CKytTimer>(
            true, 500, [this] { if (m_controller) m_controller->OnTrainerTimer(); }, m_clock);
    }
    if (!m_heartRateTimer) {
        m_heartRateTimer = std::make_unique<CKytTimer>(
            true, 1000, [this] { if (m_controller) m_controller->OnHeartRateTimer(); }, m_clock);
    }
}

void TTrainerForm::StartTrainerTimer()
{
    if (m_trainerTimer)
        m_trainerTimer->Start();
}

void TTrainerForm::StartHeartRateTimer()
{
    if (m_heartRateTimer)
        m_heartRateTimer->Start();
}

void TTrainerForm::StopHeartRateTimer()
{
    StopTimer(m_heartRateTimer);
}

void TTrainerForm::StopTimers()
{
    StopTimer(m_trainerTimer);
    StopTimer(m_heartRateTimer);
}

// ---------------------------------------------------------------------------- stepper

QString TTrainerForm::WorkloadText(int32_t value) const
{
    // With tenths, 125 is shown as "12.5"; without, as "125".
    return m_tenths ? QString::number(value / 10.0, 'f', 1) : QString::number(value);
}

void TTrainerForm::ShowStepper()
{
    m_workloadLabel->setText(WorkloadText(int32_t(m_stepper.Value())));
}

void TTrainerForm::ShowWorkload(int32_t value)
{
    m_workloadLabel->setText(WorkloadText(value));
}

void TTrainerForm::SetWorkloadRange(uint32_t minimum, uint32_t maximum, bool tenths, uint32_t small,
                                    uint32_t medium, uint32_t large)
{
    m_tenths = tenths;
    m_stepper.SetRange(minimum, maximum, small, medium, large);
    // The labels under the outer images show the large step and those under the Med images the
    // medium step; the small step has no label.
    m_minusStep->setText(WorkloadText(int32_t(m_stepper.Big())));
    m_plusStep->setText(WorkloadText(int32_t(m_stepper.Big())));
    m_minusMedStep->setText(WorkloadText(int32_t(m_stepper.Medium())));
    m_plusMedStep->setText(WorkloadText(int32_t(m_stepper.Medium())));
    // The workload label is refreshed only when the range given is not inverted.
    if (maximum >= minimum)
        ShowStepper();
}

bool TTrainerForm::SetWorkload(uint32_t value)
{
    if (!m_stepper.Set(value))
        return false;
    ShowStepper();
    return true;
}

void TTrainerForm::IncreaseWorkload(uint32_t step)
{
    if (m_stepper.Increase(step))
        ShowStepper();
}

void TTrainerForm::DecreaseWorkload(uint32_t step)
{
    if (m_stepper.Decrease(step))
        ShowStepper();
}

void TTrainerForm::PlusImageClick(TImageButton *image)
{
    // m_plus steps by the large step, m_plusMed by the medium one, any other image by the small
    // one. The controller is told even when the stepper refused the change.
    IncreaseWorkload(image == m_plus ? m_stepper.Big() : image == m_plusMed ? m_stepper.Medium() : m_stepper.Small());
    if (m_controller)
        m_controller->UpdateTargetWorkload();
}

void TTrainerForm::MinusImageClick(TImageButton *image)
{
    DecreaseWorkload(image == m_minus ? m_stepper.Big() : image == m_minusMed ? m_stepper.Medium() : m_stepper.Small());
    if (m_controller)
        m_controller->UpdateTargetWorkload();
}

// --------------------------------------------------------------------------- buttons

void TTrainerForm::TestButtonClick()
{
    // Without a controller, or when Start answers false, the page stays unchanged with START
    // visible.
    if (!m_controller || !m_controller->Start())
        return;
    m_testButton->hide();
    m_stopButton->show();
    m_stopButton->setEnabled(true);
}

void TTrainerForm::StopButtonClick()
{
    // Stop is asked only while the controller reports a test running; the short-circuit skips it
    // otherwise.
    if (!m_controller || !m_controller->IsRunning() || !m_controller->Stop())
        return;
    // Both timers are destroyed here, so another run needs CreateTimers before the timers can be
    // started again.
    StopTimers();
    m_stopButton->hide();
    m_testButton->show();
}

void TTrainerForm::HomeImageClick()
{
    if (m_controller)
        m_controller->Home();
}

void TTrainerForm::ModeButtonClick()
{
    // A successful mode choice enables START; nothing in this page disables it again.
    if (m_controller && m_controller->ChooseMode())
        m_testButton->setEnabled(true);
}
