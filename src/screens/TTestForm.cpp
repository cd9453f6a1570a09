/*
 * Runs the test page: a header with instructions and a home image, a chart with four value boxes
 * on its right, and a bottom band with back, START and the workload plus/minus images. User
 * actions and clock ticks go to the TTestFormController when one was given. Two CKytTimers share
 * the injected clock. The 500 ms one counts seconds and clears an instruction 30 s after it was
 * set. The 1000 ms one enables START on its first tick. Workload changes go through m_stepper, and
 * m_changed records an accepted change until TakeWorkload reads it. Holding a small image repeats
 * its step on a 100 ms timer.
 */
#include "screens/TTestForm.h"

#include "core/CKytSettings.h"
#include "core/TextCtrl.h"

#include "charts/ChartModel.h"
#include "charts/ChartView.h"
#include "core/UiFonts.h"
#include "widgets/PagePanels.h"
#include "widgets/TElidedLabel.h"
#include "widgets/TFadeThread.h"
#include "widgets/TImageButton.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <exception>

namespace {

// At 1280×800 the two 150 px bands leave a 500 px middle for the chart and the boxes.
constexpr int kTopHeight = 150;
constexpr int kBottomHeight = 150;
constexpr int kImageSize = 128;
constexpr int kBoxColumn = 250; // the value boxes' column; the chart gets the rest
constexpr int kGap = 10;
// First auto-repeat step after this many 100 ms ticks, then one a tick.
constexpr int kRepeatDelayTicks = 10;
// With 100 ms ticks, a held button gives its first repeat step on the tenth tick, about 1 s after
// the press.
constexpr int kRepeatInterval = 100;
// Counted in the seconds that OnTestTimer adds up, not in wall time.
constexpr uint32_t kInstructionSeconds = 30;

QFont PageFont(int pixels, bool bold = false)
{
    return UiFonts::Calibri(pixels, bold);
}

// The button shows "<pictures>_UP", and "<pictures>_DOWN" while pressed.
TImageButton *MakeImage(QWidget *parent, const char *name, const char *pictures)
{
    auto *image = new TImageButton(parent);
    image->setObjectName(QLatin1String(name));
    image->resize(kImageSize, kImageSize);
    image->SetPictures(QLatin1String(pictures));
    return image;
}

// The box gets no title here; TranslateForm sets it later. The inner label is handed back through
// the out-parameter, so the form keeps it for updating values.
QGroupBox *MakeValueBox(QWidget *parent, const char *boxName, const char *labelName, const QString &text,
                        QLabel **label)
{
    auto *box = new QGroupBox(parent);
    box->setObjectName(QLatin1String(boxName));
    box->setFont(PageFont(20, true));
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(6, 4, 6, 4);
    *label = new QLabel(text, box);
    (*label)->setObjectName(QLatin1String(labelName));
    (*label)->setAlignment(Qt::AlignCenter);
    (*label)->setFont(PageFont(52, true));
    layout->addWidget(*label);
    return box;
}

} // namespace

TTestForm::TTestForm(QWidget *owner, TTestFormController *controller, std::shared_ptr<CKytTimer::Clock> clock)
    : QWidget(owner)
    , m_controller(controller)
    , m_clock(std::move(clock))
{
    setObjectName(QStringLiteral("TestForm"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, PageColour());
    setPalette(palette);
    setFont(PageFont(16));

    m_topPanel = MakePanel(this, "TopPanel");
    m_headLabel = new TElidedLabel(m_topPanel);
    m_headLabel->setObjectName(QStringLiteral("HeadLabel"));
    m_headLabel->setFont(PageFont(36, true));
    m_instructionsLabel = new QLabel(m_topPanel);
    m_instructionsLabel->setObjectName(QStringLiteral("InstructionsLabel"));
    m_instructionsLabel->setFont(PageFont(24));
    m_instructionsLabel->setWordWrap(true);
    m_instructionsLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_homeImage = MakeImage(m_topPanel, "HomeImage", "PNG_HOME");
    connect(m_homeImage, &TImageButton::Clicked, this, &TTestForm::HomeImageClick);

    m_bottomPanel = MakePanel(this, "BottomPanel");
    m_backImage = MakeImage(m_bottomPanel, "BackImage", "PNG_BACK");
    connect(m_backImage, &TImageButton::Clicked, this, &TTestForm::BackImageClick);
    m_testButton = new QPushButton(QStringLiteral("START"), m_bottomPanel);
    m_testButton->setObjectName(QStringLiteral("TestButton"));
    m_testButton->setFont(PageFont(40, true));
    // START stays disabled until the second timer's first tick.
    m_testButton->setEnabled(false);
    connect(m_testButton, &QPushButton::clicked, this, &TTestForm::TestButtonClick);

    // The small images sit side by side; the medium and big ones, never shown, share
    // their places.
    m_holder = MakePanel(m_bottomPanel, "WorkloadBtnsHolder");
    // 2 × 128 + 40 = 296 px wide: minus at x 0, plus at x 168.
    m_holder->resize(2 * kImageSize + 40, kImageSize);
    m_smallMinus = MakeImage(m_holder, "SmallMinusImage", "PNG_MINUS");
    m_mediumMinus = MakeImage(m_holder, "MediumMinusImage", "PNG_MINUS");
    m_bigMinus = MakeImage(m_holder, "BigMinusImage", "PNG_MINUS");
    m_smallPlus = MakeImage(m_holder, "SmallPlusImage", "PNG_PLUS");
    m_mediumPlus = MakeImage(m_holder, "MediumPlusImage", "PNG_PLUS");
    m_bigPlus = MakeImage(m_holder, "BigPlusImage", "PNG_PLUS");
    for (TImageButton *minus : {m_smallMinus, m_mediumMinus, m_bigMinus}) {
        minus->move(0, 0);
        // Each lambda captures its own button, so one handler can tell the small, medium and big
        // steps apart.
        connect(minus, &TImageButton::Clicked, this, [this, minus] { MinusImageClick(minus); });
    }
    for (TImageButton *plus : {m_smallPlus, m_mediumPlus, m_bigPlus}) {
        plus->move(kImageSize + 40, 0);
        connect(plus, &TImageButton::Clicked, this, [this, plus] { PlusImageClick(plus); });
    }
    for (TImageButton *hidden : {m_mediumMinus, m_bigMinus, m_mediumPlus, m_bigPlus})
        hidden->hide();
    // Only the small images auto-repeat. The release of either one stops the repeat.
    connect(m_smallMinus, &TImageButton::MouseDown, this, [this] { SmallImageMouseDown(m_smallMinus, false); });
    connect(m_smallMinus, &TImageButton::MouseUp, this, &TTestForm::StopAutoRepeat);
    connect(m_smallPlus, &TImageButton::MouseDown, this, [this] { SmallImageMouseDown(m_smallPlus, true); });
    connect(m_smallPlus, &TImageButton::MouseUp, this, &TTestForm::StopAutoRepeat);

    m_workloadBox = MakeValueBox(this, "WorkloadGroupBox", "WorkloadLabel", QStringLiteral("0"), &m_workloadLabel);
    m_heartRateBox = MakeValueBox(this, "HeartRateGroupBox", "HeartRateLabel", QStringLiteral("0"), &m_heartRateLabel);
    m_rpmBox = MakeValueBox(this, "RpmGroupBox", "RpmLabel", QStringLiteral("0"), &m_rpmLabel);
    m_timeBox = MakeValueBox(this, "TimeGroupBox", "TimeLabel", QStringLiteral("00:00"), &m_timeLabel);

    BuildChart();

    // A Resolution of 0 gives 1024×768 and any other value gives 1280×800; this page is never
    // maximized.
    if (CKytSettings::Instance().Resolution == 0)
        resize(1024, 768);
    else
        resize(1280, 800);
    LayOut();

    // The timers capture this and share m_clock; the fade object is made last.
    MakeTimers();
    m_fade = std::make_unique<TFadeThread>(true, 1, this);
}

TTestForm::~TTestForm()
{
    // Ends the repeat and both timers while the form their handlers call still exists.
    StopAutoRepeat();
    StopTimers();
}

void TTestForm::BuildChart()
{
    m_chart = new ChartView(this);
    m_chart->setObjectName(QStringLiteral("TestChart"));
    ChartModel &chart = m_chart->Model();
    chart.SetColour(PageColour());
    chart.SetLegendVisible(false);
    // The time axis runs 0–480 s in 60 s steps, labelled in minutes by TimeAxisLabel.
    chart.BottomAxis().SetMinMax(0, 480);
    chart.BottomAxis().SetIncrement(60);
    chart.LeftAxis().SetMinMax(0, 147.4);
    chart.RightAxis().SetMinMax(138, 598);
    // The designed ranges are the least shown: a heart rate above 147, the maximal
    // heart-rate or target line, a cool-down under a custom protocol's lightest step
    // stay in view.
    chart.LeftAxis().SetGrowToFit(true);
    chart.RightAxis().SetGrowToFit(true);
    // The right axis carries the workload and draws no grid of its own.
    chart.RightAxis().SetIncrement(1);
    chart.RightAxis().SetGrid(false);
    chart.SetOnGetAxisLabel([](ChartAxisId axis, double, const QString &text) {
        // Only non-empty labels on the bottom axis are rewritten; other axes keep their text.
        return axis == ChartAxisId::Bottom && !text.isEmpty() ? TimeAxisLabel(text) : text;
    });

    // Adds a series of the given kind, colour and width, and returns a pointer that the form keeps
    // in a member.
    const auto line = [&chart](const char *name, ChartSeriesKind kind, const QColor &colour, int width) {
        ChartSeries &s = chart.AddSeries(QLatin1String(name), kind);
        s.SetColour(colour);
        s.SetWidth(width);
        return &s;
    };
    // Labels only point 1, so a two-point reference line carries one mark label.
    const auto onlySecondLabel = [](int index, const QString &label) { return index == 1 ? label : QString(); };

    // The planned and the actual workload are plotted against the right axis; the other series do
    // not set an axis here.
    m_futureSeries = line("FutureWorkloadSeries", ChartSeriesKind::Line, QColor(0x74, 0x74, 0xA6), 2);
    m_futureSeries->SetVerticalAxis(ChartAxisId::Right);
    m_maxHrSeries = line("MaxHRSeries", ChartSeriesKind::Line, Qt::red, 3);
    m_maxHrSeries->SetMarksVisible(true);
    m_maxHrSeries->SetOnGetMarkText(onlySecondLabel);
    m_seventyFiveSeries = line("SeventyFivePercentHrSeries", ChartSeriesKind::Line, Qt::red, 2);
    m_seventyFiveSeries->SetDotted(true);
    m_seventyFiveSeries->SetMarksVisible(true);
    m_seventyFiveSeries->SetOnGetMarkText(onlySecondLabel);
    m_pwcSeries = line("PWCSeries", ChartSeriesKind::Line, Qt::red, 2);
    m_pwcSeries->SetMarksVisible(true);
    // A mark is labelled only when its text contains "PWC".
    m_pwcSeries->SetOnGetMarkText([](int, const QString &label) {
        return label.contains(QLatin1String("PWC")) ? label : QString();
    });
    // The three live series use FastLine, the others plain Line.
    m_workloadSeries = line("WorkloadSeries", ChartSeriesKind::FastLine, Qt::blue, 2);
    m_workloadSeries->SetVerticalAxis(ChartAxisId::Right);
    m_rpmSeries = line("RPMSeries", ChartSeriesKind::FastLine, Qt::green, 2);
    m_hrSeries = line("HRSeries", ChartSeriesKind::FastLine, Qt::red, 2);
}

ChartModel &TTestForm::Chart()
{
    return m_chart->Model();
}

// All texts come from the "TestForm" section. The right axis gets no title here.
void TTestForm::TranslateForm()
{
    const TextCtrl &texts = TextCtrl::Instance();
    texts.TranslateControl(QStringLiteral("TestForm"), m_timeBox);
    texts.TranslateControl(QStringLiteral("TestForm"), m_instructionsLabel);
    texts.TranslateControl(QStringLiteral("TestForm"), m_heartRateBox);
    texts.TranslateControl(QStringLiteral("TestForm"), m_workloadBox);
    texts.TranslateControl(QStringLiteral("TestForm"), m_rpmBox);
    texts.TranslateControl(QStringLiteral("TestForm"), m_testButton);
    Chart().LeftAxis().SetTitle(texts.GetText(QStringLiteral("TestForm"), QStringLiteral("_LeftAxisLabel")));
    Chart().BottomAxis().SetTitle(texts.GetText(QStringLiteral("TestForm"), QStringLiteral("_BottomAxisLabel")));
}

// ------------------------------------------------------------------------------- layout

void TTestForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    LayOut();
}

void TTestForm::LayOut()
{
    const int w = width();
    const int h = height();
    m_topPanel->setGeometry(0, 0, w, kTopHeight);
    m_homeImage->move(w - kImageSize - kGap, kGap);
    // At 1280 wide the text width is 1280 − 128 − 30 = 1122, leaving room for the home image at
    // the right.
    const int textWidth = w - kImageSize - 3 * kGap;
    m_headLabel->setGeometry(kGap, 4, textWidth, 48);
    m_instructionsLabel->setGeometry(kGap, 54, textWidth, kTopHeight - 58);

    m_bottomPanel->setGeometry(0, h - kBottomHeight, w, kBottomHeight);
    // The back image and START are centred vertically: (150 − 128) / 2 = 11.
    m_backImage->move(kGap, (kBottomHeight - kImageSize) / 2);
    m_testButton->setGeometry(w - 300 - kGap, (kBottomHeight - kImageSize) / 2, 300, kImageSize);
    BottomPanelResize();

    // The chart fills the middle; the value boxes stand in a column at its right.
    const int top = kTopHeight;
    const int middle = h - kTopHeight - kBottomHeight;
    // At 1280×800 the chart is 1030×500. The boxes start at x 1035 and are 235 wide and (500 − 30)
    // / 4 = 117 high. They start at y 150, 277, 404 and 531, and the last ends at 648, above the
    // bottom band at 650.
    m_chart->setGeometry(0, top, w - kBoxColumn, middle);
    const int boxX = w - kBoxColumn + kGap / 2;
    const int boxW = kBoxColumn - kGap - kGap / 2;
    const int boxH = (middle - 3 * kGap) / 4;
    int y = top;
    for (QGroupBox *box : {m_workloadBox, m_heartRateBox, m_rpmBox, m_timeBox}) {
        box->setGeometry(boxX, y, boxW, boxH);
        y += boxH + kGap;
    }
}

void TTestForm::BottomPanelResize()
{
    // At 1280 wide the holder sits at x (1280 − 296) / 2 = 492, y 11.
    m_holder->move((m_bottomPanel->width() - m_holder->width()) / 2, (kBottomHeight - m_holder->height()) / 2);
}

// --------------------------------------------------------------------------- show/close

void TTestForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A spontaneous show, such as a restore from the window system, neither fades in nor runs
    // SetupForm again.
    if (event->spontaneous())
        return;
    if (m_fade)
        m_fade->FadeIn();
    if (m_controller)
        m_controller->SetupForm();
}

void TTestForm::closeEvent(QCloseEvent *event)
{
    // The fade out finishes before the base close runs.
    if (m_fade)
        m_fade->FadeOutAndWait();
    QWidget::closeEvent(event);
}

// ------------------------------------------------------------------------------ handlers

void TTestForm::TestButtonClick()
{
    if (m_controller)
        m_controller->ToggleTest();
}

void TTestForm::HomeImageClick()
{
    if (m_controller)
        m_controller->GoHome();
}

void TTestForm::BackImageClick()
{
    if (!m_controller)
        return;
    // Only std::exception is caught; any other thrown type still leaves the handler.
    try {
        m_controller->Back();
    } catch (const std::exception &) {
        // Going back is refused while it cannot be done; the page stays as it is.
    }
}

// ----------------------------------------------------------------------------- the clock

void TTestForm::SetInstruction(const QString &text)
{
    // Remembers the current second, so each new text gets its own full 30 s.
    m_instructionTime = m_seconds;
    m_instructionsLabel->setText(text);
}

void TTestForm::ClearInstruction()
{
    m_instructionsLabel->clear();
}

void TTestForm::OnTestTimer()
{
    // Every second 500 ms tick counts a second. For example, an instruction set at second 12 is
    // cleared when m_seconds reaches 42. The controller's OnTick runs on every half tick, after
    // the count is updated.
    m_halfTick = !m_halfTick;
    if (!m_halfTick) {
        ++m_seconds;
        if (m_seconds - m_instructionTime == kInstructionSeconds)
            ClearInstruction();
    }
    if (m_controller)
        m_controller->OnTick();
}

void TTestForm::OnSecondTimer()
{
    if (m_controller)
        m_controller->OnSecondTick();
    // The first tick enables START; later ticks find it already enabled.
    if (!m_testButton->isEnabled())
        m_testButton->setEnabled(true);
}

void TTestForm::MakeTimers()
{
    m_testTimer = std::make_unique<CKytTimer>(true, 500, [this] { OnTestTimer(); }, m_clock);
    m_secondTimer = std::make_unique<CKytTimer>(false, 1000, [this] { OnSecondTimer(); }, m_clock);
}

// Replaces both timers with fresh, unstarted ones. m_seconds and m_halfTick are not reset.
void TTestForm::RestartTimers()
{
    StopTimers();
    MakeTimers();
}

void TTestForm::StartTestTimer()
{
    // Only the test timer is started here.
    if (m_testTimer)
        m_testTimer->Start();
}

void TTestForm::StopTimers()
{
    // Each timer loses its handler before it is stopped and destroyed. Null timers are skipped, so
    // a second call does nothing.
    for (std::unique_ptr<CKytTimer> *timer : {&m_testTimer, &m_secondTimer}) {
        if (!*timer)
            continue;
        (*timer)->SetHandler(nullptr);
        (*timer)->Stop();
        timer->reset();
    }
}

QString TTestForm::TimeAxisLabel(const QString &text)
{
    // Grouping and decimal marks are removed before parsing. "120" gives "2" and "1,080" gives
    // "18". "90" is not a whole minute and gives an empty label.
    QString digits = text;
    digits.remove(QLatin1Char(','));
    digits.remove(QLatin1Char('.'));
    bool ok = false;
    const qlonglong seconds = digits.toLongLong(&ok);
    if (!ok || seconds % 60 != 0)
        return {};
    return QString::number(seconds / 60);
}

// ----------------------------------------------------------------------------- stepper

void TTestForm::ShowWorkload()
{
    m_workloadLabel->setText(QString::number(m_stepper.Value()));
}

void TTestForm::SetWorkloadRange(uint32_t minimum, uint32_t maximum, uint32_t small, uint32_t medium, uint32_t big)
{
    // m_changed is set only when the stepper reports a change. The label is updated only for a
    // valid range where the maximum is not below the minimum.
    if (m_stepper.SetRange(minimum, maximum, small, medium, big))
        m_changed = true;
    if (maximum >= minimum)
        ShowWorkload();
}

bool TTestForm::SetWorkload(uint32_t value)
{
    // When the stepper refuses the value, the flag and the label stay as they were.
    if (!m_stepper.Set(value))
        return false;
    m_changed = true;
    ShowWorkload();
    return true;
}

uint32_t TTestForm::TakeWorkload()
{
    // Reading the workload clears the change flag, so the next change can be seen.
    m_changed = false;
    return m_stepper.Value();
}

void TTestForm::IncreaseWorkload(uint32_t step)
{
    if (!m_stepper.Increase(step))
        return;
    m_changed = true;
    ShowWorkload();
}

void TTestForm::DecreaseWorkload(uint32_t step)
{
    if (!m_stepper.Decrease(step))
        return;
    m_changed = true;
    ShowWorkload();
}

void TTestForm::EnableWorkloadButtons()
{
    // All six images are enabled, including the medium and big ones that are never shown.
    for (TImageButton *image : {m_smallMinus, m_smallPlus, m_mediumMinus, m_mediumPlus, m_bigMinus, m_bigPlus})
        image->setEnabled(true);
}

void TTestForm::DisableWorkloadButtons()
{
    // A disabled image never sees its release, so a held one stops repeating here.
    StopAutoRepeat();
    for (TImageButton *image : {m_smallMinus, m_smallPlus, m_mediumMinus, m_mediumPlus, m_bigMinus, m_bigPlus})
        image->setEnabled(false);
}

void TTestForm::PlusImageClick(TImageButton *image)
{
    // Any image other than big or medium, including a repeating small one, steps by the small
    // amount.
    if (image == m_bigPlus)
        IncreaseWorkload(m_stepper.Big());
    else if (image == m_mediumPlus)
        IncreaseWorkload(m_stepper.Medium());
    else
        IncreaseWorkload(m_stepper.Small());
}

void TTestForm::MinusImageClick(TImageButton *image)
{
    if (image == m_bigMinus)
        DecreaseWorkload(m_stepper.Big());
    else if (image == m_mediumMinus)
        DecreaseWorkload(m_stepper.Medium());
    else
        DecreaseWorkload(m_stepper.Small());
}

void TTestForm::SmallImageMouseDown(TImageButton *image, bool plus)
{
    // Any earlier repeat ends first. The count restarts from 0 and a new 100 ms timer is made.
    // Repeat steps come on top of those from Clicked.
    StopAutoRepeat();
    m_repeatImage = image;
    m_repeatPlus = plus;
    m_repeatTicks = 0;
    m_repeatTimer = std::make_unique<CKytTimer>(false, kRepeatInterval, [this] { WorkloadAdjustTimerTimer(); }, m_clock);
}

void TTestForm::StopAutoRepeat()
{
    // The handler is cleared before Stop, the same order StopTimers uses. Clearing m_repeatImage
    // makes any later tick return at once.
    if (m_repeatTimer) {
        m_repeatTimer->SetHandler(nullptr);
        m_repeatTimer->Stop();
        m_repeatTimer.reset();
    }
    m_repeatImage = nullptr;
}

void TTestForm::WorkloadAdjustTimerTimer()
{
    // Ticks 1 to 9 only count. From the tenth tick on, each tick gives one step in the held
    // button's direction.
    if (m_repeatImage == nullptr || ++m_repeatTicks < kRepeatDelayTicks)
        return;
    if (m_repeatPlus)
        PlusImageClick(m_repeatImage);
    else
        MinusImageClick(m_repeatImage);
}
