#include "screens/CKytTrainerCtrl.h"

#include "charts/ChartModel.h"
#include "core/CKytConsoleLogger.h"
#include "core/CKytSettings.h"
#include "core/CKytTouchCtrl.h"
#include "core/TextCtrl.h"
#include "ergometer/Bike.h"
#include "ergometer/TorvanInterface.h"
#include "screens/CKytTestCtrl.h"
#include "screens/CMainCtrl.h"
#include "screens/TTrainingModeForm.h"
#include "testengine/BackgroundBikeSource.h"
#include "widgets/TNotificationForm.h"
#include "widgets/TPromptForm.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <array>
#include <cstdint>
#include <exception>

namespace {

// An ergometer of this interface version cannot brake by force.
constexpr int32_t kForcelessVersion = 3;
constexpr double kTimeAxisSeconds = 720;

struct ModeRow
{
    bool RefusedOnForceless;
    uint32_t ForcelessMinimum;
    uint32_t Maximum;
    uint32_t Small, Medium, Large;
    double AxisMaximum;
    const char *CaptionKey;
    const char *ButtonKey;
};

// Oxygen uptake runs in tenths of a litre and is drawn in litres: its axis ends at 2.5.
constexpr std::array<ModeRow, 5> kModes{{
    {false, 15, 700, 5, 10, 20, 800, "_WorkloadWatt", "PowerWattSpeedButton"},
    {false, 100, 1500, 50, 100, 200, 2200, "_WorkloadKpm", "PowerKpmSpeedButton"},
    {true, 0, 70, 1, 2, 5, 80, "_WorkloadNewton", "ForceSpeedButton"},
    {true, 0, 20, 1, 2, 5, 2.5, "_WorkloadVO2", "VO2SpeedButton"},
    {false, 0, 225, 1, 5, 20, 235, "_WorkloadHR", "HeartRateSpeedButton"},
}};

bool ValidMode(int32_t mode)
{
    return mode >= 0 && mode < int32_t(kModes.size());
}

} // namespace

CKytTrainerCtrl::CKytTrainerCtrl(CMainCtrl *mainCtrl, TrainerScreenSeams seams)
    : m_mainCtrl(mainCtrl)
    , m_seams(std::move(seams))
{
    if (!m_seams.Bikes) {
        // The connection for the heart-rate display must never hold the page up.
        m_prober = m_seams.Prober ? m_seams.Prober : std::make_shared<BackgroundBikeSource>();
        m_proberOpened = m_prober->Open();
        m_seams.Bikes = m_prober;
    }
    if (!m_seams.Clock)
        m_seams.Clock = CKytTimer::SteadyClock();
    if (!m_seams.AnswerClock)
        m_seams.AnswerClock = CKytTimer::SteadyClock();
    QWidget *owner = m_seams.Owner ? m_seams.Owner : (m_mainCtrl ? m_mainCtrl->MainWindow() : nullptr);
    m_form = new TTrainerForm(owner, this, m_seams.Clock);
    if (owner)
        m_form->setGeometry(owner->rect());
    m_form->hide();
    // A mode the program does not know (a hand-edited file) sets no range and sends no
    // command: training runs with the display only.
    m_mode = CKytSettings::Instance().TrainingMode;
    ApplyMode();
}

CKytTrainerCtrl::~CKytTrainerCtrl()
{
    // The page first: its timers stop before the device they read goes.
    delete m_form.data();
    ReleaseBike();
    if (m_prober)
        m_prober->Close(m_proberOpened);
    m_prober.reset();
}

// ------------------------------------------------------------------------------ helpers

QString CKytTrainerCtrl::Text(const char *context, const char *key) const
{
    try {
        return TextCtrl::Instance().GetText(QLatin1String(context), QLatin1String(key));
    } catch (const std::exception &) {
        return QString();
    }
}

QString CKytTrainerCtrl::T(const char *key) const
{
    return Text("CKytTrainerCtrl", key);
}

int CKytTrainerCtrl::Ask(const QString &text)
{
    m_inPrompt = true;
    const int answer = m_seams.Ask ? m_seams.Ask(text) : ShowModalPrompt(text);
    m_inPrompt = false;
    return answer;
}

void CKytTrainerCtrl::Notify(const QString &text)
{
    if (m_seams.Notify) {
        m_seams.Notify(text);
        return;
    }
    TNotificationForm *form = TNotificationForm::Notify(text);
    CKytTouchCtrl(true).RegisterWindow(form);
}

int32_t CKytTrainerCtrl::InterfaceVersion() const
{
    if (!m_bike)
        return 0;
    TorvanInterface *deviceInterface = m_bike->GetInterface();
    return deviceInterface ? deviceInterface->GetVersion() : 0;
}

int32_t CKytTrainerCtrl::VO2Force(int32_t tenths)
{
    return static_cast<int32_t>(tenths * 7.017543859649123);
}

void CKytTrainerCtrl::ReleaseBike()
{
    // No command of its own: the end of training leaves the brake to the ergometer (only
    // a test ends at 50 W). The device sends what is queued before it closes the port.
    m_bike.reset();
}

// ------------------------------------------------------------------------------ page

void CKytTrainerCtrl::Show()
{
    if (!m_form)
        return;
    m_form->StartHeartRateTimer();
    m_form->show();
    m_form->raise();
    CKytTouchCtrl touch(true);
    touch.RegisterWindow(m_form);
    touch.RegisterWindow(m_form->BottomPanel());
    touch.RegisterWindow(m_form->BottomWrapperPanel());
    CKytConsoleLogger::Instance().WriteLine(QStringLiteral("Training screen shown"));
}

void CKytTrainerCtrl::FormShow()
{
    TranslateForm();
    // The mode's own captions over the general ones.
    ApplyMode();
    ConnectBike();
}

void CKytTrainerCtrl::TranslateForm()
{
    if (!m_form)
        return;
    ChartModel &chart = m_form->Chart();
    chart.LeftAxis().SetTitle(T("_LeftAxisCaption"));
    chart.RightAxis().SetTitle(T("_RightAxisCaption"));
    chart.BottomAxis().SetTitle(T("_BottomAxisCaption"));
    m_form->TestButton()->setText(T(m_running ? "_StopCaption" : "_StartCaption"));
    const TextCtrl &texts = TextCtrl::Instance();
    for (QGroupBox *box : {m_form->TimeGroupBox(), m_form->HeartRateGroupBox(), m_form->RPMGroupBox(),
                           m_form->WorkloadGroupBox(), m_form->ForceGroupBox()}) {
        try {
            texts.TranslateControl(QStringLiteral("TrainerForm"), box);
        } catch (const std::exception &) {
        }
    }
}

bool CKytTrainerCtrl::ApplyMode()
{
    if (!ValidMode(m_mode) || !m_form)
        return true;
    const ModeRow &row = kModes[size_t(m_mode)];
    const bool forceless = InterfaceVersion() == kForcelessVersion;
    if (forceless && row.RefusedOnForceless)
        return false;
    m_form->SetWorkloadRange(forceless ? row.ForcelessMinimum : 0, row.Maximum, m_mode == VO2, row.Small, row.Medium,
                             row.Large);
    ChartModel &chart = m_form->Chart();
    chart.RightAxis().SetMinMax(0, row.AxisMaximum);
    const QString caption = T(row.CaptionKey);
    chart.RightAxis().SetTitle(caption);
    m_form->WorkloadGroupBox()->setTitle(caption);
    m_form->ModeButton()->setText(Text("TrainingModeForm", row.ButtonKey));
    return true;
}

// ---------------------------------------------------------------------- connection

void CKytTrainerCtrl::ConnectBike()
{
    if (m_bike || m_starting || m_leaving || m_running)
        return;
    std::unique_ptr<Bike> bike;
    try {
        bike = m_seams.Bikes->CreateBike(false, CKytSettings::Instance().SerialPort.toStdString());
    } catch (const std::exception &) {
        return; // nobody there; the next second tries again
    }
    if (!bike)
        return;
    if (m_seams.Bikes->IsSpecialMode(*bike)) {
        bike.reset();
        // Once a screen: the probe goes on every second and must not stack notices.
        if (!m_specialNoticeShown) {
            m_specialNoticeShown = true;
            Notify(Text("TorvanControls", "_SpecialMode"));
        }
        return;
    }
    if (!m_seams.Bikes->IsConnected(*bike))
        return;
    m_bike = std::move(bike);
    m_connectedOnce = true;
}

void CKytTrainerCtrl::OnHeartRateTimer()
{
    if (!m_form || m_leaving)
        return;
    if (m_bike && !m_running && IsBikeSilent(*m_seams.Bikes, *m_bike, *m_seams.AnswerClock)) {
        // Gone before START: its pulse is held, not live. The port is probed afresh, so an
        // ergometer that answers again is found again.
        ReleaseBike();
        m_connectedOnce = false;
    }
    const QString text = m_bike ? QString::number(m_bike->GetPulse()) : QStringLiteral("0");
    if (!m_bike && !m_connectedOnce)
        ConnectBike();
    m_form->HeartRateLabel()->setText(text);
}

// ------------------------------------------------------------------------------ mode

bool CKytTrainerCtrl::ChooseMode()
{
    if (m_running || m_starting || m_inPrompt || m_leaving)
        return false;
    int chosen = -1;
    if (m_seams.ChooseMode) {
        chosen = m_seams.ChooseMode();
    } else {
        m_inPrompt = true;
        TTrainingModeForm dialog(nullptr);
        CKytTouchCtrl(true).RegisterWindow(&dialog);
        if (dialog.exec() == 1)
            chosen = dialog.Mode();
        m_inPrompt = false;
    }
    if (!m_form || !ValidMode(chosen))
        return false;
    m_mode = chosen;
    if (!ApplyMode())
        Notify(T("_ErrorForceNotSupported"));
    m_target = 0;
    m_form->TestButton()->setText(T(m_running ? "_StopCaption" : "_StartCaption"));
    return true;
}

void CKytTrainerCtrl::UpdateTargetWorkload()
{
    if (m_form)
        m_target = int32_t(m_form->Stepper().Value());
}

// ----------------------------------------------------------------------------- start/stop

bool CKytTrainerCtrl::Start()
{
    if (!m_form || m_running || m_starting || m_inPrompt || m_leaving)
        return false;
    m_bike.reset();
    for (ChartSeries *series : {&m_form->RPMFastSeries(), &m_form->HRFastSeries(), &m_form->WorkloadFastSeries()})
        series->Clear();
    m_form->Chart().BottomAxis().SetMinMax(0, kTimeAxisSeconds);
    m_form->CreateTimers();
    m_elapsed = 0;
    m_lastShownSecond = 0;
    m_halfTick = false;

    // The probe for the heart-rate display lets the port go first; the page goes on
    // processing its messages meanwhile.
    m_starting = true;
    std::unique_ptr<Bike> bike;
    bool special = false;
    try {
        const CMainCtrl::BusyScope busy(m_mainCtrl);
        bike = m_seams.Bikes->CreateBike(true, CKytSettings::Instance().SerialPort.toStdString());
    } catch (const std::exception &) {
        bike.reset();
    }
    m_starting = false;
    if (bike && m_seams.Bikes->IsSpecialMode(*bike)) {
        bike.reset();
        special = true;
    }
    if (!m_form || m_leaving)
        return false;
    const auto refuse = [this](const QString &text) {
        Notify(text);
        // Heart rate goes on showing until the user tries again.
        m_form->StartHeartRateTimer();
        return false;
    };
    if (!bike)
        return refuse(special ? Text("TorvanControls", "_SpecialMode") : T("_NoErgometer"));
    m_bike = std::move(bike);
    m_connectedOnce = true;

    CKytSettings::Instance().TrainingMode = m_mode;
    if (m_mainCtrl)
        m_mainCtrl->SaveSettings();
    if (!ApplyMode())
        return refuse(T("_ErrorForceNotSupported"));

    const bool forceless = InterfaceVersion() == kForcelessVersion;
    if (forceless && m_mode == Power)
        m_target = int32_t(kModes[Power].ForcelessMinimum);
    else if (forceless && m_mode == Kpm)
        m_target = int32_t(kModes[Kpm].ForcelessMinimum);
    if (forceless && (m_mode == Power || m_mode == Kpm)) {
        m_form->SetWorkload(uint32_t(m_target));
    }
    SendTarget();
    // The brake now holds this run's first value; a later change is measured from it.
    m_lastSent = m_target;

    m_form->StartTrainerTimer();
    m_form->StopHeartRateTimer();
    m_running = true;
    m_form->TestButton()->setText(T("_StopCaption"));
    m_form->ModeButton()->setEnabled(false);
    CKytConsoleLogger::Instance().WriteLine(QStringLiteral("Training started in mode %1").arg(m_mode));
    return true;
}

bool CKytTrainerCtrl::Stop()
{
    if (!m_running || m_inPrompt || m_leaving)
        return false;
    const int answer = Ask(Text("TrainerForm", "_CloseScreen"));
    if (!m_form || m_leaving || !m_running || answer != 1)
        return false;
    EndTraining();
    CKytConsoleLogger::Instance().WriteLine(QStringLiteral("Training stopped"));
    return true;
}

void CKytTrainerCtrl::EndTraining()
{
    m_running = false;
    m_form->TestButton()->setText(T("_StartCaption"));
    ReleaseBike();
    m_form->ModeButton()->setEnabled(true);
}

// The ergometer has not answered for the silence limit: training ends, as a confirmed STOP
// ends it, and nothing more is sent to a line nobody listens on.
void CKytTrainerCtrl::EndSilent()
{
    EndTraining();
    // What the STOP button does after a confirmed stop.
    m_form->StopTimers(); // safe from this tick of its own
    m_form->StopButton()->hide();
    m_form->TestButton()->show();
    CKytConsoleLogger::Instance().WriteLine(QStringLiteral("The ergometer does not answer: training stopped"));
    Notify(Text("TorvanControls", "_NoAnswer"));
}

void CKytTrainerCtrl::Home()
{
    if (m_starting || m_inPrompt || m_leaving)
        return;
    if (m_running && !Stop())
        return;
    m_leaving = true;
    if (m_form) {
        m_form->StopTimers();
        m_form->hide();
    }
    ReleaseBike();
    if (m_prober)
        m_prober->Close(m_proberOpened);
    CKytConsoleLogger::Instance().WriteLine(QStringLiteral("Training screen left"));
    // The main controller deletes this controller once the click has been handled.
    if (m_mainCtrl)
        m_mainCtrl->EndTraining();
}

// ------------------------------------------------------------------------------ the tick

void CKytTrainerCtrl::OnTrainerTimer()
{
    if (!m_form || m_leaving || !m_running)
        return;
    // An open question is answered first.
    if (m_bike && !m_inPrompt && IsBikeSilent(*m_seams.Bikes, *m_bike, *m_seams.AnswerClock)) {
        EndSilent();
        return;
    }
    m_halfTick = !m_halfTick;
    if (!m_halfTick)
        ++m_elapsed;
    ReadValues();
    ApplyTargetWorkload();
    ShowElapsedTime();
}

void CKytTrainerCtrl::ReadValues()
{
    if (!m_bike)
        return;
    m_rpm = m_bike->GetRpm();
    m_pulse = m_bike->GetPulse();
    m_power = m_bike->GetPower();
    m_force = m_bike->GetForce();
    if (m_elapsed == m_lastShownSecond && m_elapsed != 0)
        return;
    m_lastShownSecond = m_elapsed;
    ShowValues();
    UpdateChart();
}

void CKytTrainerCtrl::ShowValues()
{
    m_form->HeartRateLabel()->setText(QString::number(uint32_t(m_pulse)));
    m_form->RPMLabel()->setText(QString::number(uint32_t(m_rpm)));
    m_form->ForceLabel()->setText(QString::number(uint32_t(m_force)));
    m_form->ShowWorkload(m_target);
}

void CKytTrainerCtrl::UpdateChart()
{
    const double second = m_elapsed;
    m_form->RPMFastSeries().AddXY(second, m_rpm, {}, Qt::green);
    m_form->HRFastSeries().AddXY(second, m_pulse, {}, Qt::red);
    const double workload = m_mode == VO2 ? m_target * 0.1 : m_target;
    m_form->WorkloadFastSeries().AddXY(second, workload, {}, Qt::blue);
    // Keep the newest point about ten seconds from the right end.
    ChartAxis &time = m_form->Chart().BottomAxis();
    if (m_form->WorkloadFastSeries().Count() > time.Maximum() - 10) {
        time.SetAutomatic(false);
        time.SetMinMax(time.Minimum() + 2, time.Maximum() + 2);
    }
}

void CKytTrainerCtrl::SendTarget()
{
    if (!m_bike)
        return;
    switch (m_mode) {
    case Power: m_bike->SetPower(m_target); break;
    case Kpm: m_bike->SetPowerKpm(m_target); break;
    case Force: m_bike->SetForce(m_target); break;
    case VO2: m_bike->SetForce(VO2Force(m_target)); break;
    case HeartRate: m_bike->SetPulseReference(m_target); break;
    default: break;
    }
}

void CKytTrainerCtrl::ApplyTargetWorkload()
{
    if (m_target == m_lastSent || !m_bike)
        return;
    if (m_mode == Power && InterfaceVersion() == kForcelessVersion
        && m_target < int32_t(kModes[Power].ForcelessMinimum))
        m_target = int32_t(kModes[Power].ForcelessMinimum);
    SendTarget();
    m_lastSent = m_target;
}

void CKytTrainerCtrl::ShowElapsedTime()
{
    m_form->TimeLabel()->setText(CKytTestCtrl::FormatTime(int32_t(std::min<uint32_t>(m_elapsed, INT32_MAX))));
}
