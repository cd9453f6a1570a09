#include "screens/CKytTestCtrl.h"

#include "charts/ChartModel.h"
#include "core/CKytCustomProtocol.h"
#include "core/CKytConsoleLogger.h"
#include "core/CKytPerson.h"
#include "core/CKytSettings.h"
#include "core/CKytTouchCtrl.h"
#include "core/DayNumber.h"
#include "core/SafeFormat.h"
#include "core/TextCtrl.h"
#include "datamanager/CKytBDataManager.h"
#include "ergometer/Torvan447E.h"
#include "screens/CMainCtrl.h"
#include "testengine/AstrandTest.h"
#include "testengine/BackgroundBikeSource.h"
#include "testengine/CustomProtocol.h"
#include "testengine/ManualTest.h"
#include "testengine/PWCTest.h"
#include "testengine/WHOTest.h"
#include "testengine/YMCATest.h"
#include "widgets/StoredText.h"
#include "widgets/TImageButton.h"
#include "widgets/TNotificationForm.h"
#include "widgets/TPromptForm.h"

#include <QDate>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace {

enum Kind : int32_t { Astrand = 0, Ymca = 1, Who = 2, Custom = 3, Pwc = 4, Manual = 5 };

const QColor kFutureColour = QColor::fromRgb(0x74, 0x74, 0xA6); // 10908788 as BGR

std::unique_ptr<Test> MakeRealTest(int32_t kind, const TestScreenSeams::TestArgs &a)
{
    const CKytTestSettings &s = a.Settings;
    switch (kind) {
    case Astrand:
        return std::make_unique<AstrandTest>(a.PortName, a.RPM, a.Female, a.Age, s.AstrandAutomatic, s.Cooldown,
                                             a.Environment);
    case Ymca:
        return std::make_unique<YMCATest>(a.PortName, a.RPM, a.Female, s.Cooldown, a.Environment);
    case Who:
        return std::make_unique<WHOTest>(a.PortName, a.RPM, a.Female, uint32_t(std::max(0, a.WeightKg)),
                                         uint32_t(std::max(0, a.Age)), uint32_t(std::max(0, a.HeightCm)), s.Cooldown,
                                         a.Environment);
    case Custom:
        if (!a.CustomRecord)
            return nullptr;
        return std::make_unique<CustomProtocol>(a.PortName, a.RPM, *a.CustomRecord, float(a.WeightKg), a.Environment);
    case Pwc: {
        auto test = std::make_unique<PWCTest>(a.PortName, a.RPM, a.Female, s.Cooldown, a.Environment);
        test->SetTargetHeartRate(uint32_t(std::max(0, s.HRLimit)));
        test->SetWorkloadIncrement(s.IncreaseWatt);
        test->SetStartWorkload(s.StartWatt);
        test->SetStagePeriod(120);
        return test;
    }
    case Manual:
        return std::make_unique<ManualTest>(a.PortName, a.RPM, a.Female, a.Age, s.Cooldown, s.ManualMode,
                                            float(a.WeightKg), a.Environment);
    default:
        return nullptr;
    }
}

int32_t AstrandStartWorkload(const CKytTestSettings &s)
{
    if (!s.AstrandAutomatic)
        return 300;
    switch (s.AstrandFitnessLevel) {
    case 1: return 450;
    case 2: return 600;
    case 3: return 900;
    default: return 300;
    }
}

} // namespace

CKytTestCtrl::CKytTestCtrl(CMainCtrl *mainCtrl, CKytPerson *person, int32_t kind, const CKytTestSettings &settings,
                           const CKytCustomProtocol *protocol, TestScreenSeams seams)
    : m_mainCtrl(mainCtrl)
    , m_seams(std::move(seams))
    , m_person(person)
    , m_kind(kind)
    , m_protocol(kind == Custom ? protocol : nullptr)
    , m_settings(settings)
{
    // What the seams leave open is the application's: its prompt, control-mode tool and beeper.
    const TestEnvironment process = TestEnvironment::Process();
    if (!m_seams.Environment.Prompt)
        m_seams.Environment.Prompt = process.Prompt;
    if (!m_seams.Environment.ControlMode)
        m_seams.Environment.ControlMode = process.ControlMode;
    if (!m_seams.Environment.Beep)
        m_seams.Environment.Beep = process.Beep;
    if (!m_seams.Environment.Bikes) {
        // The one-second probe must never hold the page up: devices are made off this thread.
        m_prober = m_seams.Prober ? m_seams.Prober : std::make_shared<BackgroundBikeSource>();
        m_proberOpened = m_prober->Open();
        m_seams.Environment.Bikes = m_prober;
    }
    if (!m_seams.Clock)
        m_seams.Clock = CKytTimer::SteadyClock();
    QWidget *owner = m_seams.Owner ? m_seams.Owner : (m_mainCtrl ? m_mainCtrl->MainWindow() : nullptr);
    m_form = new TTestForm(owner, this, m_seams.Clock);
    if (owner)
        m_form->setGeometry(owner->rect());
    m_form->hide();
    TranslateForm();
    try {
        SetUpTest();
    } catch (...) {
        // An invalid custom protocol: no half-built page stays behind, its timers with it.
        delete m_form.data();
        throw;
    }
    if (m_kind == Custom && m_protocol)
        SetUpCustomAxis();
    DrawReferenceLines();
    m_workload = 0;
    m_keptWhoWorkload = 0;
    m_resultValue = 0;
}

CKytTestCtrl::~CKytTestCtrl()
{
    // The page first: its timers stop before the test they tick goes.
    delete m_form.data();
    DeleteTests();
    if (m_prober)
        m_prober->Close(m_proberOpened);
    m_prober.reset();
}

// ------------------------------------------------------------------------------ helpers

QString CKytTestCtrl::T(const char *key) const
{
    try {
        return TextCtrl::Instance().GetText(QStringLiteral("CKytTestCtrl"), QLatin1String(key));
    } catch (const TextCtrl::EContextNotFound &) {
        return QString();
    }
}

QString CKytTestCtrl::NoAnswerText() const
{
    try {
        return TextCtrl::Instance().GetText(QStringLiteral("TorvanControls"), QStringLiteral("_NoAnswer"));
    } catch (const TextCtrl::EContextNotFound &) {
        return QString();
    }
}

int CKytTestCtrl::Ask(const QString &text)
{
    m_inPrompt = true;
    const CMainCtrl::BusyScope busy(m_mainCtrl);
    const int answer = m_seams.Ask ? m_seams.Ask(text) : ShowPolledPrompt(text);
    m_inPrompt = false;
    return answer;
}

void CKytTestCtrl::Notify(const QString &text)
{
    if (m_seams.Notify) {
        m_seams.Notify(text);
        return;
    }
    TNotificationForm *form = TNotificationForm::Notify(text);
    CKytTouchCtrl(true).RegisterWindow(form);
}

AstrandTest *CKytTestCtrl::AsAstrand() const { return dynamic_cast<AstrandTest *>(m_test.get()); }
YMCATest *CKytTestCtrl::AsYMCA() const { return dynamic_cast<YMCATest *>(m_test.get()); }
WHOTest *CKytTestCtrl::AsWHO() const { return dynamic_cast<WHOTest *>(m_test.get()); }
PWCTest *CKytTestCtrl::AsPWC() const { return dynamic_cast<PWCTest *>(m_test.get()); }
ManualTest *CKytTestCtrl::AsManual() const { return dynamic_cast<ManualTest *>(m_test.get()); }
CustomProtocol *CKytTestCtrl::AsCustom() const { return dynamic_cast<CustomProtocol *>(m_test.get()); }

const CKytBaseTest &CKytTestCtrl::Record() const
{
    switch (m_kind) {
    case Astrand: return m_astrand;
    case Ymca: return m_ymca;
    case Who: return m_who;
    case Custom: return m_custom;
    case Pwc: return m_pwc;
    default: return m_manual;
    }
}

// Mode-2 custom protocols run in tenths of a litre: shown and plotted in litres.
int32_t CKytTestCtrl::DisplayType() const
{
    return m_kind == Custom && m_protocol ? m_protocol->Mode : 0;
}

// ------------------------------------------------------------------------------ page

void CKytTestCtrl::Show()
{
    if (!m_form)
        return;
    m_form->show();
    m_form->raise();
    CKytTouchCtrl touch(true);
    touch.RegisterWindow(m_form->findChild<QFrame *>(QStringLiteral("TopPanel")));
    touch.RegisterWindow(m_form->findChild<QFrame *>(QStringLiteral("BottomPanel")));
    touch.RegisterWindow(m_form->WorkloadBtnsHolder());
}

void CKytTestCtrl::Hide()
{
    if (m_form)
        m_form->hide();
}

void CKytTestCtrl::TranslateForm()
{
    m_form->TranslateForm();
}

void CKytTestCtrl::SetupForm()
{
    if (!m_form || !m_person)
        return;
    QString head = m_person->LastName + QLatin1Char(' ') + m_person->FirstName + QStringLiteral(" - ");
    if (m_kind == Custom && m_protocol)
        head += m_protocol->Name;
    else {
        try {
            head += TextCtrl::Instance().GetText(QStringLiteral("TestProtocols"),
                                                 QStringLiteral("TestProtocol") + QString::number(m_kind));
        } catch (const TextCtrl::EContextNotFound &) {
        }
    }
    SetStoredText(m_form->HeadLabel(), head);
}

// ------------------------------------------------------------------------------ set-up

void CKytTestCtrl::SetUpTest()
{
    DeleteTests();
    if (!m_form)
        return;
    TestScreenSeams::TestArgs args;
    const QDate birth = m_person ? DayNumber::ToDate(m_person->DateOfBirth) : QDate();
    args.Age = m_person && birth.isValid() ? DayNumber::AgeInYears(birth, QDate::currentDate()) : 0;
    m_female = !(m_person && m_person->Sex == QLatin1String("M"));
    args.Female = m_female ? 1 : 0;
    args.PortName = CKytSettings::Instance().SerialPort.toStdString();
    args.RPM = m_settings.RPM;
    args.WeightKg = m_person ? m_person->Weight / 1000 : 0;
    args.HeightCm = m_person ? m_person->Height : 0;
    args.Settings = m_settings;
    args.Environment = m_seams.Environment;

    ChartModel &chart = m_form->Chart();
    ChartAxis &workloadAxis = chart.RightAxis();
    QString instruction;
    QString axisTitle;

    if (m_kind == Custom) {
        m_form->WorkloadBtnsHolder()->hide();
        if (!m_protocol)
            return; // nothing to run; the wizard does not let this happen
        m_custom.SetPerson(m_person);
        m_custom.SetProtocol(const_cast<CKytCustomProtocol *>(m_protocol));
        args.CustomRecord = &m_custom;
        // An invalid protocol throws here and ends the construction (the caller tells the user).
        m_test = m_seams.MakeTest ? m_seams.MakeTest(m_kind, args) : MakeRealTest(m_kind, args);
        DrawFutureWorkload();
        SetupForm();
        return;
    }

    m_test = m_seams.MakeTest ? m_seams.MakeTest(m_kind, args) : MakeRealTest(m_kind, args);
    switch (m_kind) {
    case Astrand: {
        const uint32_t start = uint32_t(AstrandStartWorkload(m_settings));
        if (m_female)
            m_form->SetWorkloadRange(start, 900, 75, 150, 300);
        else
            m_form->SetWorkloadRange(start, 1500, 150, 300, 600);
        m_form->SetWorkload(start);
        axisTitle = T("_WorkloadKpm");
        workloadAxis.SetMinMax(0, m_female ? 1000 : 1600);
        instruction = m_settings.AstrandAutomatic ? T("_AstrandAutoStartInfo") : T("_AstrandStartInfo");
        break;
    }
    case Ymca:
        m_form->SetWorkloadRange(0, 1500, 50, 75, 125);
        m_form->SetWorkload(m_female ? 150 : 300);
        m_form->WorkloadBtnsHolder()->hide();
        axisTitle = T("_WorkloadKpm");
        workloadAxis.SetMinMax(0, 1600);
        instruction = T("_YMCAStartInfo");
        break;
    case Who:
        m_form->SetWorkloadRange(0, 700, 5, 10, 20);
        if (WHOTest *who = AsWHO())
            m_form->SetWorkload(uint32_t(std::max(0, who->CalculateWorkload())));
        axisTitle = T("_WorkloadWatt");
        workloadAxis.SetMinMax(0, 800);
        instruction = T("_WHOStartInfo");
        break;
    case Pwc:
        m_form->WorkloadBtnsHolder()->hide();
        axisTitle = T("_WorkloadWatt");
        workloadAxis.SetMinMax(0, 1600);
        instruction = T("_PWCStartInfo");
        break;
    case Manual:
        SetUpManualAxis();
        axisTitle = workloadAxis.Title();
        break;
    default:
        break;
    }
    if (m_kind != Manual)
        workloadAxis.SetTitle(axisTitle);
    if (!instruction.isEmpty())
        m_form->SetInstruction(instruction);
    m_form->WorkloadGroupBox()->setTitle(axisTitle);
}

void CKytTestCtrl::SetUpManualAxis()
{
    ChartModel &chart = m_form->Chart();
    ChartAxis &axis = chart.RightAxis();
    switch (m_settings.ManualMode) {
    case 0:
        m_form->SetWorkloadRange(0, 700, 5, 10, 20);
        axis.SetTitle(T("_WorkloadW"));
        axis.SetIncrement(70);
        // From 0: the page's designed minimum of 138 W would hide every lighter workload.
        axis.SetMinMax(0, 805);
        chart.BottomAxis().SetMinMax(0, 720);
        break;
    case 1:
        m_form->SetWorkloadRange(0, 1500, 50, 100, 200);
        axis.SetTitle(T("_WorkloadKPM"));
        axis.SetIncrement(150);
        axis.SetMinMax(0, 1725);
        break;
    case 2:
        m_form->SetWorkloadRange(0, 70, 1, 2, 5);
        axis.SetTitle(T("_BrakeForceN"));
        axis.SetIncrement(10);
        axis.SetMinMax(0, 115);
        break;
    case 3:
        m_form->SetWorkloadRange(0, 20, 1, 2, 5);
        axis.SetTitle(T("_O2UptakeLMIN"));
        axis.SetIncrement(2);
        axis.SetMinMax(0, 23);
        break;
    case 4:
        m_form->SetWorkloadRange(0, 225, 1, 5, 20);
        axis.SetTitle(T("_HRLong"));
        axis.SetIncrement(20);
        axis.SetMinMax(0, 230);
        break;
    default:
        break;
    }
}

void CKytTestCtrl::SetUpCustomAxis()
{
    if (!m_protocol || m_protocol->Steps.empty() || !m_form)
        return;
    uint32_t a = 0;
    uint32_t b = UINT32_MAX;
    for (const CKytCustomProtocol::Step &step : m_protocol->Steps) {
        a = std::max(a, step.Value);
        b = std::min(b, step.Value);
    }
    const double d = (double(a) - double(b)) * 0.2;
    double minimum = double(b) - d;
    double maximum = double(a) + d;
    if (m_protocol->Mode == 2) {
        minimum *= 0.1;
        maximum *= 0.1;
    }
    if (maximum <= minimum)
        maximum = minimum + 1; // one value for every step: an axis of some height
    ChartAxis &axis = m_form->Chart().RightAxis();
    axis.SetMinMax(minimum, maximum);
    QString title;
    QString caption;
    switch (m_protocol->Mode) {
    case 0: title = T("_WorkloadW"); caption = T("_PowerW"); break;
    case 1: title = T("_BrakeForceN"); caption = T("_ForceN"); break;
    case 2: title = T("_O2UptakeLMIN"); caption = T("_VO2LMIN"); break;
    case 3: title = T("_O2UptakeMLKGMIN"); caption = T("_VO2MLKGMIN"); break;
    default: break;
    }
    axis.SetTitle(title);
    m_form->WorkloadGroupBox()->setTitle(caption);
}

void CKytTestCtrl::DrawReferenceLines()
{
    if (!m_form)
        return;
    ChartModel &chart = m_form->Chart();
    const double maximum = chart.BottomAxis().Maximum();
    const double minimum = chart.BottomAxis().Minimum();
    if (m_kind == Pwc) {
        ChartSeries &pwc = m_form->PWCSeries();
        pwc.Clear();
        pwc.AddXY(0, m_settings.HRLimit, QString(), Qt::red);
        pwc.AddXY(maximum / 7.0, m_settings.HRLimit, QStringLiteral("PWC ") + QString::number(m_settings.HRLimit),
                  Qt::red);
        pwc.AddXY(maximum, m_settings.HRLimit, QString(), Qt::red);
        return;
    }
    const double d = (maximum - minimum) * 0.2;
    ChartSeries &maxHr = m_form->MaxHRSeries();
    maxHr.Clear();
    maxHr.AddXY(0, m_settings.MaxHeartRate, QStringLiteral(" "), Qt::red);
    maxHr.AddXY(d, m_settings.MaxHeartRate, QStringLiteral("Max"), Qt::red);
    maxHr.AddXY(maximum, m_settings.MaxHeartRate, QStringLiteral(" "), Qt::red);
    const double seventyFive = 0.75 * m_settings.MaxHeartRate;
    ChartSeries &line = m_form->SeventyFivePercentHrSeries();
    line.Clear();
    line.AddXY(0, seventyFive, QStringLiteral(" "), Qt::red);
    line.AddXY(d, seventyFive, QStringLiteral("75 %"), Qt::red);
    line.AddXY(maximum, seventyFive, QStringLiteral(" "), Qt::red);
}

void CKytTestCtrl::AddFutureWorkloadPoint(int32_t value, int32_t second)
{
    if (!m_form || value > 1500)
        return;
    const int32_t mode = m_protocol ? m_protocol->Mode : 0;
    const double shown = mode == 2 ? value * 0.1 : double(value);
    m_form->FutureWorkloadSeries().AddXY(second, shown, QString(), kFutureColour);
}

void CKytTestCtrl::DrawFutureWorkload()
{
    CustomProtocol *test = AsCustom();
    const int32_t mode = m_settings.WorkloadDrawMode;
    if (!test || (mode != 1 && mode != 2))
        return;
    test->RewindSteps();
    int32_t start = 0;
    bool first = true;
    // A protocol cannot be longer than its steps; the bound only guards the walk.
    for (size_t pass = 0; pass < 100000; ++pass) {
        if (mode == 1 && test->GetStepValue() == 0)
            break;
        if (!first)
            test->NextStep();
        first = false;
        if (test->IsProtocolEnd())
            break;
        const int32_t duration = test->GetStepTime();
        const int32_t value = test->GetStepValue();
        for (int32_t second = start; second <= start + duration; ++second) {
            if (mode == 1 && second > 10)
                break;
            if (second != 0)
                AddFutureWorkloadPoint(value, second);
        }
        start += duration;
        if (mode == 1 && start > 10)
            break;
    }
}

// ------------------------------------------------------------------------------ running

void CKytTestCtrl::ToggleTest()
{
    if (m_inPrompt || m_starting || m_leaving)
        return;
    if (m_running)
        StopTest();
    else
        StartTest();
    if (m_form)
        m_form->BackImage()->setVisible(!m_running);
}

bool CKytTestCtrl::SetKindWorkload(int32_t workload)
{
    if (AstrandTest *t = AsAstrand())
        return t->SetWorkload(workload);
    if (YMCATest *t = AsYMCA())
        return t->SetWorkload(uint32_t(std::max(0, workload)));
    if (WHOTest *t = AsWHO())
        return t->SetWorkload(uint32_t(std::max(0, workload)));
    if (PWCTest *t = AsPWC())
        return t->SetWorkload(workload);
    if (ManualTest *t = AsManual())
        return t->SetWorkload(workload);
    return false;
}

void CKytTestCtrl::StartTest()
{
    if (!m_form || m_leaving)
        return;
    // The connection (and the special-mode prompt) waits with the messages running.
    const CMainCtrl::BusyScope busy(m_mainCtrl);
    if (m_started) {
        // Once a test has ended, START runs a new one: a fresh test object and fresh timers,
        // and the finished test is never saved again. The time axis starts again at 0.
        ChartAxis &time = m_form->Chart().BottomAxis();
        time.SetMinMax(0, time.Maximum() - time.Minimum());
        SetUpTest();
        if (!m_form)
            return;
        DrawReferenceLines();
        m_form->RestartTimers();
        m_form->FutureWorkloadSeries().Clear();
        if (m_kind == Custom)
            m_lastFutureSecond = -1;
        m_saved = false;
        m_samples.clear();
    }
    if (!m_test) {
        Notify(T("_ErrorConnecting"));
        return;
    }
    ClearRun();
    m_running = true;
    m_idleWorkload = m_form->Workload();
    m_workload = int32_t(m_form->TakeWorkload());

    bool supported = true;
    // The connection waits for the device without holding the page up: clicks and ticks run
    // meanwhile and must find the screen busy starting.
    m_starting = true;
    try {
        switch (m_kind) {
        case Astrand:
            m_test->Start();
            if (m_settings.AstrandAutomatic) {
                switch (m_settings.AstrandFitnessLevel) {
                case 0: m_workload = 300; break;
                case 1: m_workload = 450; break;
                case 2: m_workload = 600; break;
                case 3: m_workload = 900; break;
                default: break;
                }
            }
            SetKindWorkload(m_workload);
            break;
        case Ymca:
            m_test->Start();
            break;
        case Who:
            m_test->Start();
            SetKindWorkload(m_workload);
            break;
        case Custom:
            DrawFutureWorkload();
            supported = m_test->Start();
            break;
        case Pwc:
            m_test->Start();
            m_workload = m_settings.StartWatt;
            SetKindWorkload(m_settings.StartWatt);
            break;
        case Manual:
            supported = m_test->Start();
            if (supported)
                SetKindWorkload(m_workload);
            break;
        default:
            break;
        }
    } catch (const Test::EConnectFailed &) {
        NotStarted();
        return;
    } catch (const Torvan447E::ETorvanConnectionFailed &) {
        NotStarted();
        return;
    }
    m_starting = false;
    if (!m_form || m_leaving)
        return;
    if (!supported) {
        m_running = false;
        Notify(T("_ErrorForceNotSupported"));
        return;
    }
    m_started = true;
    m_form->BackImage()->setVisible(false);
    m_form->RPMSeries().Clear();
    m_form->HRSeries().Clear();
    m_form->WorkloadSeries().Clear();
    m_form->StartTestTimer();
    m_form->TestButton()->setText(T("_StopText"));
    CKytConsoleLogger::Instance().WriteLine(QStringLiteral("Test started"));
}

// START found no ergometer: the page stays idle and START can be pressed again.
void CKytTestCtrl::NotStarted()
{
    m_starting = false;
    m_running = false;
    CKytConsoleLogger::Instance().WriteLine(QStringLiteral("Test not started: no ergometer answers"));
    Notify(T("_ErrorConnecting"));
}

void CKytTestCtrl::OnTick()
{
    // A tick that was on its way when the run ended finds no run.
    if (!m_test || !m_form || m_leaving || m_ergometerGone || !m_running)
        return;
    // An ergometer that is gone ends the test. An open question is answered first (STOP
    // looks again); the seconds it lets pass are not kept anyway.
    if (m_running && !m_finished && !m_inPrompt && m_test->IsBikeSilent()) {
        EndSilent();
        return;
    }
    TestStatus status = m_test->TickHalfSecond();
    m_ticked = true;
    const bool completed = m_test->IsCompleted();
    // Read before the events: an end can delete the test.
    const bool showAfterEvents = m_kind == Custom && m_test->GetFirstStepDuration() == 1;

    if (PWCTest *pwc = AsPWC())
        m_workload = pwc->GetWorkload();
    if (m_form->WorkloadChanged()) {
        m_workload = int32_t(m_form->TakeWorkload());
        if (m_kind != Custom)
            SetKindWorkload(m_workload);
    }
    if (m_kind == Custom) {
        if (status.Data.Second == 0)
            m_workload = m_test->GetTargetValue();
        if (m_settings.WorkloadDrawMode == 1 && !m_test->IsProtocolEnd()) {
            const int32_t second = status.Data.Second;
            const int32_t at = second == m_lastFutureSecond ? second + 11 : second + 10;
            m_lastFutureSecond = second;
            AddFutureWorkloadPoint(m_test->GetStepValue(), at);
        }
    }
    if (completed)
        m_workload = 0;

    m_halfTick = !m_halfTick;
    const bool plotted = !m_halfTick;
    if (plotted) {
        m_workloadList.push_back(m_workload);
        if (!showAfterEvents)
            ShowValues(status, DisplayType());
    }
    if (!HoldEndOnHeldReadings(status))
        HandleEvent(status);
    m_status = status;
    if (plotted && showAfterEvents && m_form && !m_leaving)
        ShowValues(status, DisplayType());
}

void CKytTestCtrl::HandleEvent(TestStatus &status)
{
    const int32_t value = status.Value;
    switch (status.Code) {
    case 1:
    case 3:
        m_workload = value;
        status.Data.Second -= 1;
        break;
    case 2:
        if (m_kind == Ymca) {
            m_workload = value;
            m_form->SetInstruction(T("_WorkloadChanged") + QString::number(value) + T("_KpmMin"));
            m_form->SetWorkload(uint32_t(std::max(0, value)));
        }
        break;
    case 5:
        if (AstrandTest *astrand = AsAstrand()) {
            m_form->DisableWorkloadButtons();
            m_form->SetInstruction(T("_WorkloadSelectOver"));
            int32_t low = 0;
            int32_t high = 0;
            astrand->GetHeartRateRange(low, high, m_female ? 1 : 0, m_workload);
            m_form->SetInstruction(SafeFormat::Format(T("_FinalHRLimits"), {low, high}));
        } else if (m_kind == Who) {
            m_form->DisableWorkloadButtons();
            m_keptWhoWorkload = m_workload;
        }
        break;
    case 6:
        if (WHOTest *who = AsWHO()) {
            m_form->EnableWorkloadButtons();
            const int32_t w = who->CalculateWorkload();
            const int32_t h = who->CalculateTargetHeartRate();
            m_form->SetWorkloadRange(uint32_t(std::max(0, m_keptWhoWorkload + 5)), 700, 5, 10, 20);
            m_form->SetWorkload(uint32_t(std::max(0, w)));
            m_form->SetInstruction(SafeFormat::Format(
                T("_UnlockPower"), {QString::number(w - 10), QString::number(w + 10), QString::number(h - 10),
                                    QString::number(h)}));
        }
        break;
    case 7:
        m_form->SetInstruction(T("_TestSuccesfull"));
        if (!m_test->IsCompleted()) {
            m_resultValue = value;
            m_resultSecond = status.Data.Second;
        }
        FinishTest(true);
        break;
    case 8:
        m_form->SetInstruction(T("_FailedHRHigh"));
        FinishTest(false);
        break;
    case 9:
        m_form->SetInstruction(T("_FailedHRLow"));
        FinishTest(false);
        break;
    case 10:
        m_form->SetInstruction(T("_TestFailed"));
        FinishTest(false);
        break;
    case 11: m_form->SetInstruction(T("_HrNotSteady")); break;
    case 12: m_form->SetInstruction(T("_FinishAfter2nd")); break;
    case 13:
        m_resultValue = value;
        m_resultSecond = status.Data.Second;
        m_form->SetInstruction(T("_CooldownStart"));
        break;
    case 14:
        // A PWC test has no cool-down: its 14 is the target heart rate reached.
        m_form->SetInstruction(T(m_kind == Pwc ? "_PWCTargetReached" : "_CooldownFinish"));
        FinishTest(true);
        break;
    case 15: m_form->SetInstruction(T("_AstrandControlNo")); break;
    case 17: m_form->SetInstruction(T("_AstrandControlDone")); break;
    case 18: m_form->SetInstruction(T("_AstrandControlStart")); break;
    case 22:
        m_workload = value;
        status.Data.Second -= 1;
        m_form->SetInstruction(T("_MinimumWorkload"));
        break;
    default:
        break;
    }
}

namespace {

bool IsFinal(int32_t code)
{
    return code == 7 || code == 8 || code == 9 || code == 10 || code == 14;
}

} // namespace

// An end reached while the ergometer is not answering may rest on held readings: it waits
// until the ergometer answers again, or until its silence ends the test without it. True
// while the end is held (the status then has nothing to handle).
bool CKytTestCtrl::HoldEndOnHeldReadings(TestStatus &status)
{
    if (m_finished)
        return false;
    if (!m_test->IsAnswering()) {
        if (IsFinal(status.Code) && !m_endHeld) {
            m_endHeld = true;
            m_heldCode = status.Code;
            m_heldValue = status.Value;
        }
        return m_endHeld;
    }
    if (m_endHeld) {
        m_endHeld = false;
        status.Code = m_heldCode;
        status.Value = m_heldValue;
    }
    return false;
}

// The ergometer has not answered for the silence limit, or STOP came once it had not
// answered for the shorter STOP limit: the test ends as a confirmed STOP at its last
// answered second would have ended it. The seconds after it hold readings the ergometer
// never gave; they are not kept, and nothing taken from them is.
void CKytTestCtrl::EndSilent()
{
    const int32_t lastAnswered = m_test->LastAnsweredSecond();
    m_test->StopAtLastAnswer();
    m_ergometerGone = true;
    if (!m_test->HasAnswered()) {
        // Silent since START (it went before it, and START found the device it kept): no
        // second was measured, so nothing is kept.
        CKytConsoleLogger::Instance().WriteLine(
            QStringLiteral("The ergometer does not answer: test stopped before its first second, nothing kept"));
        EndWithNothingKept(true);
        return;
    }
    // One workload per second from second 1, as the samples after the first.
    if (m_workloadList.size() > size_t(lastAnswered))
        m_workloadList.resize(size_t(lastAnswered));
    if (m_resultSecond > lastAnswered)
        m_resultValue = 0;
    // The page shows what is kept: the held seconds leave the chart, the clock goes back.
    for (ChartSeries *series : {&m_form->RPMSeries(), &m_form->HRSeries(), &m_form->WorkloadSeries()}) {
        std::vector<ChartPoint> kept;
        for (const ChartPoint &point : series->Points())
            if (point.X <= lastAnswered)
                kept.push_back(point);
        series->Clear();
        for (const ChartPoint &point : kept)
            series->AddXY(point.X, point.Y, point.Label, point.Colour);
    }
    m_form->TimeLabel()->setText(FormatTime(lastAnswered));
    m_endHeld = false;
    EndRun();
    const QString text = NoAnswerText();
    m_form->SetInstruction(text);
    CKytConsoleLogger::Instance().WriteLine(
        QStringLiteral("The ergometer does not answer: test stopped at second %1").arg(lastAnswered));
    // Said in the analysis question itself: a notice beside it would wait behind it.
    m_endNotice = text;
    FinishTest(true);
}

void CKytTestCtrl::ShowValues(const TestStatus &status, int32_t displayType)
{
    if (!m_form)
        return;
    m_form->HeartRateLabel()->setText(QString::number(uint32_t(status.Data.HeartRate)));
    m_form->RpmLabel()->setText(QString::number(uint32_t(status.Data.PedalRate)));
    // A WHO workload can come out negative for a light, old person; the bike gets 0 W.
    const int32_t shownWorkload = m_kind == Who ? std::max(0, m_workload) : m_workload;
    if (displayType == 2) {
        QString text = QString::number(shownWorkload * 0.1, 'f', 1);
        m_form->WorkloadLabel()->setText(text);
    } else {
        m_form->WorkloadLabel()->setText(QString::number(shownWorkload));
    }
    m_form->TimeLabel()->setText(FormatTime(status.Data.Second));
    AddChartPoints(status, displayType);
}

void CKytTestCtrl::AddChartPoints(const TestStatus &status, int32_t displayType)
{
    const int32_t second = status.Data.Second;
    m_form->RPMSeries().AddXY(second, status.Data.PedalRate, QString(), Qt::green);
    m_form->HRSeries().AddXY(second, status.Data.HeartRate, QString(), Qt::red);
    const int32_t workload = m_kind == Who ? std::max(0, m_workload) : m_workload;
    m_form->WorkloadSeries().AddXY(second, displayType == 2 ? workload * 0.1 : double(workload), QString(),
                                   Qt::blue);
    ChartAxis &time = m_form->Chart().BottomAxis();
    if (m_form->WorkloadSeries().Count() > int(std::trunc(time.Maximum())) - 10) {
        time.SetAutomatic(false);
        time.SetMinMax(time.Minimum() + 1, time.Maximum() + 1);
        DrawReferenceLines();
    }
}

QString CKytTestCtrl::FormatTime(int32_t seconds)
{
    const int32_t s = std::max(0, seconds);
    const int32_t h = s / 3600;
    const int32_t m = (s / 60) % 60;
    const int32_t r = s % 60;
    const auto two = [](int32_t v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    QString text = two(m) + QLatin1Char(':') + two(r);
    if (h != 0)
        text = two(h) + QLatin1Char(':') + text;
    return text;
}

// ------------------------------------------------------------------------------ ending

void CKytTestCtrl::FinishTest(bool success, bool offerAnalysis)
{
    if (m_finished)
        return;
    if (m_inPrompt) {
        // A question of this screen is open (Stop, Home): the end is handled once it is answered.
        if (!m_endPending) {
            m_endPending = true;
            m_endSuccess = success;
        }
        return;
    }
    m_finished = true;
    m_finishedOk = success;
    if (!success)
        return;
    SaveTest();
    if (offerAnalysis)
        OfferAnalysis();
}

void CKytTestCtrl::OfferAnalysis()
{
    const QString question = T("_AnalyseTest");
    const int answer = Ask(m_endNotice.isEmpty() ? question : m_endNotice + QLatin1Char(' ') + question);
    if (!m_form || m_leaving)
        return;
    if (answer == TestPrompt::Ok) {
        if (m_mainCtrl) {
            m_mainCtrl->NextStep();
            // Without an analysis page nothing would show: back to the menu instead.
            if (!m_mainCtrl->Analysis() && !m_leaving)
                LeaveToMenu();
        }
        return;
    }
    // Cancel: the device goes at once (50 W, port freed); the page and this controller
    // go when the main controller deletes them, after the tick that got here returns.
    LeaveToMenu();
}

void CKytTestCtrl::SaveTest()
{
    if (!m_test)
        return;
    const double now = DayNumber::Now();
    const double weight = m_person ? double(m_person->Weight / 1000) : 0.0;
    const int32_t maxHr = m_settings.MaxHeartRate;
    m_samples = m_test->GetSamples();
    ++m_saveCount;
    CKytBDataManager *data = CKytBDataManager::Instance();
    bool saved = false;
    const auto common = [&](CKytBaseTest &r) {
        r.SetCreated(now);
        r.SetPerson(m_person);
        r.SetMaxHeartRate(maxHr);
        r.SetBorgOn(false);
        r.SetData(m_samples);
        r.SetMiscFlag(1);
        r.SetPersonWeight(weight);
    };
    switch (m_kind) {
    case Astrand:
        if (AstrandTest *t = AsAstrand()) {
            common(m_astrand);
            m_astrand.SetWorkload(t->GetWorkload());
            m_astrand.SetWorkloadInfo(m_workloadList);
            m_astrand.SetAcceptedHr(m_resultValue);
            saved = data && data->AddAstrandTest(m_astrand, true);
        }
        break;
    case Ymca:
        if (YMCATest *t = AsYMCA()) {
            common(m_ymca);
            // Passed when the third stage's heart rate was taken (at second 540, and kept only
            // if the ergometer answered then); the number of samples cannot tell.
            m_ymca.SetPassed3(t->GetStageHeartRate(3) != 0);
            m_ymca.SetWorkload2(float(t->GetStageWorkload(2)));
            m_ymca.SetWorkload3(float(t->GetStageWorkload(3)));
            m_ymca.SetRate1(int32_t(t->GetStageHeartRate(1)));
            m_ymca.SetRate2(int32_t(t->GetStageHeartRate(2)));
            m_ymca.SetRate3(int32_t(t->GetStageHeartRate(3)));
            saved = data && data->AddYMCATest(m_ymca, true);
        }
        break;
    case Who:
        if (WHOTest *t = AsWHO()) {
            common(m_who);
            m_who.SetPower1(float(t->GetStageWorkload(1)));
            m_who.SetPower2(float(t->GetStageWorkload(2)));
            m_who.SetPower3(float(t->GetStageWorkload(3)));
            m_who.SetRate1(int32_t(t->GetStageHeartRate(1)));
            m_who.SetRate2(int32_t(t->GetStageHeartRate(2)));
            m_who.SetRate3(int32_t(t->GetStageHeartRate(3)));
            saved = data && data->AddWHOTest(m_who, true);
        }
        break;
    case Custom:
        if (CustomProtocol *t = AsCustom()) {
            common(m_custom);
            m_custom.SetKCal(int32_t(t->GetEnergy()));
            saved = data && data->AddCustomTest(m_custom, true);
        }
        break;
    case Pwc:
        if (PWCTest *t = AsPWC()) {
            common(m_pwc);
            m_pwc.SetIncreaseWatt(float(t->GetWorkloadIncrement()));
            m_pwc.SetStartWatt(float(t->GetStartWorkload()));
            m_pwc.SetHRLimit(float(t->GetTargetHeartRate()));
            m_pwc.SetTimePeriod(t->GetStagePeriod());
            saved = data && data->AddPWCTest(m_pwc, true);
        }
        break;
    case Manual:
        if (ManualTest *t = AsManual()) {
            common(m_manual);
            m_manual.SetWorkloadInfo(m_workloadList);
            m_manual.SetKCal(int32_t(t->GetEnergy() + 0.5f));
            m_manual.SetDistance(int32_t(t->GetDistance()));
            m_manual.SetMode(t->GetMode());
            saved = data && data->AddManualTest(m_manual, true);
        }
        break;
    default:
        break;
    }
    m_saved = saved;
    if (!saved) {
        // The test stays in memory: the analysis is still offered, but nobody is told it was kept.
        Notify(T("_SaveFailed"));
    }
}

void CKytTestCtrl::StopTest()
{
    const int answer = Ask(T("_PromptStopTest"));
    if (!m_form || m_leaving)
        return;
    if (answer != TestPrompt::Ok) {
        // The test runs on; an end that came meanwhile is handled now.
        if (m_endPending) {
            m_endPending = false;
            FinishTest(m_endSuccess);
        }
        return;
    }
    // An end the test reached while the question was open came first, and is handled as it
    // would have been with no question open: after a failure STOP saves nothing more, a
    // success is saved once.
    const bool pending = m_endPending;
    m_endPending = false;
    if (!pending && !m_finished && m_test && m_test->IsBikeSilent(kStopSilenceLimit)) {
        // Its line is gone: the seconds since its last answer hold readings it never gave,
        // and are not kept.
        EndSilent();
        return;
    }
    EndRun();
    if (pending) {
        FinishTest(m_endSuccess);
        return;
    }
    if (!m_finished && !m_test->HasAnswered()) {
        // Stopped before the ergometer answered in any of its seconds: nothing to keep or to
        // analyse. After ticks without an answer the ergometer is said to be missing.
        CKytConsoleLogger::Instance().WriteLine(QStringLiteral("Test stopped before its first answer, nothing kept"));
        EndWithNothingKept(m_ticked);
        return;
    }
    // An end that was handled already (a failure) saves nothing more; else the samples so
    // far are the test.
    FinishTest(true);
}

void CKytTestCtrl::EndRun()
{
    m_form->StopTimers();
    m_running = false;
    m_form->TestButton()->setText(T("_StartText"));
    m_form->BackImage()->setVisible(true);
    m_endPending = false;
}

// Nothing of an earlier run reaches the next: its end, its result and its status.
void CKytTestCtrl::ClearRun()
{
    m_halfTick = false;
    m_finished = false;
    m_finishedOk = false;
    m_endPending = false;
    m_endHeld = false;
    m_ergometerGone = false;
    m_endNotice.clear();
    m_resultValue = 0;
    m_resultSecond = 0;
    m_workloadList.clear();
    m_status = TestStatus{};
    m_ticked = false;
}

// A run that kept nothing leaves the page as a START that found no ergometer leaves it:
// idle with no readings, the one-second probe looking for the ergometer, the stepper as
// it was, and a fresh test object for the next START.
void CKytTestCtrl::EndWithNothingKept(bool noErgometer)
{
    EndRun();
    ChartAxis &time = m_form->Chart().BottomAxis();
    time.SetMinMax(0, time.Maximum() - time.Minimum());
    m_form->FutureWorkloadSeries().Clear();
    m_lastFutureSecond = -1;
    m_form->ClearInstruction();
    SetUpTest();
    if (!m_form)
        return;
    m_form->SetWorkload(m_idleWorkload);
    DrawReferenceLines();
    for (ChartSeries *series : {&m_form->RPMSeries(), &m_form->HRSeries(), &m_form->WorkloadSeries()})
        series->Clear();
    m_form->TimeLabel()->setText(FormatTime(0));
    m_bikeConnected = false;
    m_bikeHeartRate = 0;
    m_bikePedalRate = 0;
    m_form->HeartRateLabel()->setText(QStringLiteral("0"));
    m_form->RpmLabel()->setText(QStringLiteral("0"));
    m_loggedReadings = std::pair<int32_t, int32_t>{0, 0};
    CKytConsoleLogger::Instance().WriteLine(QStringLiteral("Test page idle, 0 and 0 shown"));
    ClearRun();
    m_samples.clear();
    m_saved = false;
    m_started = false; // START uses the fresh test as it stands
    m_form->RestartTimers();
    if (noErgometer)
        Notify(T("_ErrorConnecting"));
}

void CKytTestCtrl::DeleteTests()
{
    if (!m_test)
        return;
    if (m_kind != Custom)
        m_test->RequestStop();
    // The destructor puts 50 W on the ergometer and frees the port.
    m_test.reset();
}

void CKytTestCtrl::LeaveToMenu()
{
    m_leaving = true;
    m_running = false;
    if (m_form) {
        // This can run inside a tick of the form's own timers: they go once it has returned.
        QPointer<TTestForm> form = m_form;
        QMetaObject::invokeMethod(
            form, [form] { if (form) form->StopTimers(); }, Qt::QueuedConnection);
        m_form->hide();
    }
    DeleteTests();
    if (m_prober)
        m_prober->Close(m_proberOpened);
    if (m_mainCtrl)
        m_mainCtrl->GoHome();
}

void CKytTestCtrl::GoHome()
{
    if (m_inPrompt || m_starting || m_leaving)
        return;
    const int answer = Ask(T("_GotoHome"));
    if (!m_form || m_leaving)
        return;
    if (answer != TestPrompt::Ok) {
        if (m_endPending) {
            m_endPending = false;
            FinishTest(m_endSuccess);
        }
        return;
    }
    if (m_running) {
        // A test that completed while the question was open is kept: saved, but with no
        // analysis offered, since the person asked for the menu.
        const bool completed = m_endPending && m_endSuccess;
        m_endPending = false;
        FinishTest(completed, false);
        if (!m_form || m_leaving) // a failed save's notice runs events: the page may be gone
            return;
    }
    LeaveToMenu();
}

void CKytTestCtrl::Back()
{
    if (m_running || m_inPrompt || m_starting || m_leaving)
        return;
    m_leaving = true;
    if (m_form)
        m_form->StopTimers();
    DeleteTests();
    if (m_prober)
        m_prober->Close(m_proberOpened);
    // The main controller deletes this controller once the click has been handled.
    if (m_mainCtrl)
        m_mainCtrl->BackToSelection();
}

void CKytTestCtrl::OnSecondTick()
{
    // No probe while START makes the device: the port is START's.
    if (!m_form || !m_test || m_leaving || m_starting)
        return;
    m_test->ProbeBike(m_bikeConnected, m_bikeHeartRate, m_bikePedalRate);
    if (!m_form || !m_test)
        return;
    m_form->HeartRateLabel()->setText(QString::number(m_bikeHeartRate));
    m_form->RpmLabel()->setText(QString::number(m_bikePedalRate));
    m_bikeConnected = m_test->IsBikeConnected();
    const std::pair<int32_t, int32_t> shown{m_bikeHeartRate, m_bikePedalRate};
    if (!m_running && shown != m_loggedReadings) {
        m_loggedReadings = shown;
        CKytConsoleLogger::Instance().WriteLine(
            QStringLiteral("Test page shows heart rate %1, pedal rate %2").arg(shown.first).arg(shown.second));
    }
    if (m_kind == Manual && m_settings.ManualMode == 4 && !m_hrPresetDone && m_bikeHeartRate != 0) {
        // Once per screen: the first heart rate read presets the stepper.
        m_hrPresetDone = true;
        m_form->SetWorkload(uint32_t(m_bikeHeartRate));
    }
}
