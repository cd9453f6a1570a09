#pragma once

#include "core/CKytTimer.h"
#include "screens/ScreenControllers.h"
#include "screens/TTrainerForm.h"
#include "testengine/TestEnvironment.h"

#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class BackgroundBikeSource;
class Bike;
class CMainCtrl;
class QWidget;

// What the training controller reaches outside itself. The application leaves the
// defaults; tests answer the dialogs and hand out fake devices.
struct TrainerScreenSeams
{
    // The stop question, 1 OK, 2 Cancel; null: the modal prompt.
    std::function<int(const QString &text)> Ask;
    // A notice the caller does not wait for; null: the notification dialog.
    std::function<void(const QString &text)> Notify;
    // The training-mode dialog: the mode chosen, or -1; null: the dialog.
    std::function<int()> ChooseMode;
    // Devices; null: the background prober below.
    std::shared_ptr<BikeSource> Bikes;
    // The application's background device prober, shared by its screens; null: one of the
    // screen's own.
    std::shared_ptr<BackgroundBikeSource> Prober;
    std::shared_ptr<CKytTimer::Clock> Clock = CKytTimer::SteadyClock();
    // What a device's silence is measured on: the clock its answers are stamped on.
    std::shared_ptr<CKytTimer::Clock> AnswerClock = CKytTimer::SteadyClock();
    // The parent of the page; null: the main controller's main window.
    QWidget *Owner = nullptr;
};

// Free training: the target of the chosen mode sent to the ergometer while the page shows
// the time, heart rate, pedal rate and force and draws them against time. Nothing of a
// run is kept but the mode, which goes to the settings file at every start. Owned by the
// main controller, which deletes it once the click that left the screen is done.
class CKytTrainerCtrl final : public TrainingScreen, private TTrainerFormController
{
public:
    // The modes: 0 W, 1 kpm/min, 2 N, 3 tenths of a litre of oxygen a minute, 4 bpm.
    enum Mode : int32_t { Power = 0, Kpm = 1, Force = 2, VO2 = 3, HeartRate = 4 };

    explicit CKytTrainerCtrl(CMainCtrl *mainCtrl, TrainerScreenSeams seams = {});
    ~CKytTrainerCtrl() override;

    CKytTrainerCtrl(const CKytTrainerCtrl &) = delete;
    CKytTrainerCtrl &operator=(const CKytTrainerCtrl &) = delete;

    // TrainingScreen: starts the heart-rate timer and shows the page.
    void Show() override;

    // The page's operations (public for tests that drive them by hand).
    void FormShow() override;
    void TranslateForm();
    void ConnectBike();
    bool ChooseMode() override;
    bool Start() override;
    bool Stop() override;
    bool IsRunning() const override { return m_running; }
    void Home() override;
    void UpdateTargetWorkload() override;
    void OnTrainerTimer() override;
    void OnHeartRateTimer() override;
    // False when the ergometer connected cannot train in the mode (force and oxygen
    // uptake on interface version 3).
    bool ApplyMode();

    TTrainerForm *Form() const { return m_form; }
    int32_t TrainingMode() const { return m_mode; }
    int32_t Target() const { return m_target; }
    uint32_t ElapsedSeconds() const { return m_elapsed; }
    Bike *CurrentBike() const { return m_bike.get(); }
    bool ConnectedOnce() const { return m_connectedOnce; }
    BackgroundBikeSource *Prober() const { return m_prober.get(); }

    // The force command that stands for an oxygen uptake in tenths of a litre a minute.
    static int32_t VO2Force(int32_t tenths);

private:
    void ReadValues();
    void ShowValues();
    void UpdateChart();
    void ApplyTargetWorkload();
    void ShowElapsedTime();
    void SendTarget();
    void ReleaseBike();
    // A run ends (STOP confirmed, or the ergometer gone): no command, the port freed.
    void EndTraining();
    void EndSilent();
    int32_t InterfaceVersion() const;
    QString T(const char *key) const;
    QString Text(const char *context, const char *key) const;
    int Ask(const QString &text);
    void Notify(const QString &text);

    CMainCtrl *m_mainCtrl;
    TrainerScreenSeams m_seams;
    std::shared_ptr<BackgroundBikeSource> m_prober;
    uint64_t m_proberOpened = 0;
    QPointer<TTrainerForm> m_form;
    std::unique_ptr<Bike> m_bike;

    int32_t m_mode = 0;
    bool m_running = false;
    int32_t m_target = 0;
    bool m_connectedOnce = false;
    uint32_t m_elapsed = 0;
    uint32_t m_lastShownSecond = 0;
    // Of this run: both start afresh at every start.
    bool m_halfTick = false;
    int32_t m_lastSent = 0;
    int32_t m_rpm = 0;
    int32_t m_pulse = 0;
    int32_t m_power = 0;
    int32_t m_force = 0;

    bool m_starting = false;        // START waits for the device
    bool m_inPrompt = false;        // a question of this screen is open
    bool m_leaving = false;
    bool m_specialNoticeShown = false; // the connection's special-mode notice, once a screen
};
