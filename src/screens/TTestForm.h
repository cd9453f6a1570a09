#pragma once

#include "core/CKytTimer.h"
#include "widgets/WorkloadStepper.h"

#include <QWidget>

#include <cstdint>
#include <memory>

class ChartModel;
class ChartSeries;
class ChartView;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class TFadeThread;
class TImageButton;

// What the test form hands to the test screen's controller. Every call comes on the
// user-interface thread; the two ticks never overlap each other or a click.
class TTestFormController
{
public:
    virtual ~TTestFormController() = default;
    virtual void SetupForm() {}    // the form has been shown
    virtual void ToggleTest() {}   // START / STOP
    virtual void OnTick() {}       // every 500 ms once the test timer runs
    virtual void OnSecondTick() {} // every 1000 ms from creation
    virtual void Back() {}
    virtual void GoHome() {}
};

// The page of a running test: head and instruction lines, the chart of heart rate, pedal
// rate and workload, the four value boxes, START/STOP, back and home, and the workload
// stepper. It owns the two tick timers (1000 ms running from creation, 500 ms started by
// the controller) and the instruction clock, which clears an instruction 30 s after it
// was set, counting the 500 ms timer's seconds.
//
// The stepper works in whole units: the shown workload stays within [minimum, maximum];
// a click on a plus or minus image steps by its step (small, medium, big), holding a small
// image repeats its step after 1000 ms and then every 100 ms. The controller takes a
// changed value on its next tick (WorkloadChanged, TakeWorkload).
class TTestForm : public QWidget
{
    Q_OBJECT

public:
    // The controller may be null (nothing is forwarded). The clock drives the tick and
    // auto-repeat timers (tests pass a virtual one). Resolution 0 of the settings gives
    // the 1024 x 768 page, any other the 1280 x 800 one.
    TTestForm(QWidget *owner, TTestFormController *controller,
              std::shared_ptr<CKytTimer::Clock> clock = CKytTimer::SteadyClock());
    ~TTestForm() override;

    // Captions and axis titles in the language loaded ("TestForm").
    void TranslateForm();

    void SetInstruction(const QString &text);
    void ClearInstruction();

    // A step of 0 keeps that step; max < min changes nothing else. The shown workload
    // goes down to a multiple of the small step and into the range.
    void SetWorkloadRange(uint32_t minimum, uint32_t maximum, uint32_t small, uint32_t medium, uint32_t big);
    // Refused unless a multiple of the small step within the range.
    bool SetWorkload(uint32_t value);
    uint32_t TakeWorkload();
    bool WorkloadChanged() const { return m_changed; }
    void IncreaseWorkload(uint32_t step);
    void DecreaseWorkload(uint32_t step);
    void EnableWorkloadButtons();
    void DisableWorkloadButtons();

    uint32_t Workload() const { return m_stepper.Value(); }
    uint32_t WorkloadMinimum() const { return m_stepper.Minimum(); }
    uint32_t WorkloadMaximum() const { return m_stepper.Maximum(); }
    uint32_t SmallStep() const { return m_stepper.Small(); }
    uint32_t MediumStep() const { return m_stepper.Medium(); }
    uint32_t BigStep() const { return m_stepper.Big(); }

    // The controller's start and stop of a test. Starting does nothing once stopped.
    void StartTestTimer();
    void StopTimers();
    // Both timers anew, as at creation: the second's running, the test's waiting.
    void RestartTimers();
    bool TimersStopped() const { return !m_testTimer && !m_secondTimer; }

    // The instruction clock: seconds counted by the 500 ms timer.
    uint32_t ClockSeconds() const { return m_seconds; }

    // The methods of the two timers (public for tests that tick by hand).
    void OnTestTimer();
    void OnSecondTimer();

    // The time axis labels: "," and "." removed, whole seconds that are a multiple of 60
    // become minutes, anything else "".
    static QString TimeAxisLabel(const QString &text);

    ChartView *TestChart() const { return m_chart; }
    ChartModel &Chart();
    ChartSeries &HRSeries() { return *m_hrSeries; }
    ChartSeries &RPMSeries() { return *m_rpmSeries; }
    ChartSeries &WorkloadSeries() { return *m_workloadSeries; }
    ChartSeries &MaxHRSeries() { return *m_maxHrSeries; }
    ChartSeries &SeventyFivePercentHrSeries() { return *m_seventyFiveSeries; }
    ChartSeries &FutureWorkloadSeries() { return *m_futureSeries; }
    ChartSeries &PWCSeries() { return *m_pwcSeries; }

    QLabel *HeadLabel() const { return m_headLabel; }
    QLabel *InstructionsLabel() const { return m_instructionsLabel; }
    QLabel *WorkloadLabel() const { return m_workloadLabel; }
    QLabel *HeartRateLabel() const { return m_heartRateLabel; }
    QLabel *RpmLabel() const { return m_rpmLabel; }
    QLabel *TimeLabel() const { return m_timeLabel; }
    QGroupBox *WorkloadGroupBox() const { return m_workloadBox; }
    QPushButton *TestButton() const { return m_testButton; }
    TImageButton *HomeImage() const { return m_homeImage; }
    TImageButton *BackImage() const { return m_backImage; }
    QFrame *WorkloadBtnsHolder() const { return m_holder; }
    TImageButton *SmallPlusImage() const { return m_smallPlus; }
    TImageButton *SmallMinusImage() const { return m_smallMinus; }
    bool AutoRepeating() const { return m_repeatTimer != nullptr; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void BuildChart();
    void MakeTimers();
    void LayOut();
    void BottomPanelResize();
    void ShowWorkload();
    void TestButtonClick();
    void HomeImageClick();
    void BackImageClick();
    void PlusImageClick(TImageButton *image);
    void MinusImageClick(TImageButton *image);
    void SmallImageMouseDown(TImageButton *image, bool plus);
    void StopAutoRepeat();
    void WorkloadAdjustTimerTimer();

    TTestFormController *m_controller;
    std::shared_ptr<CKytTimer::Clock> m_clock;
    std::unique_ptr<TFadeThread> m_fade;

    // Instruction clock: a half-tick toggle of this form, the seconds and when the
    // instruction was set.
    bool m_halfTick = false;
    uint32_t m_seconds = 0;
    uint32_t m_instructionTime = 0;

    // Auto-repeat: the image held, its direction, and the 100 ms ticks since the press.
    TImageButton *m_repeatImage = nullptr;
    bool m_repeatPlus = false;
    int m_repeatTicks = 0;
    std::unique_ptr<CKytTimer> m_repeatTimer;

    WorkloadStepper m_stepper;
    bool m_changed = false;

    std::unique_ptr<CKytTimer> m_testTimer;
    std::unique_ptr<CKytTimer> m_secondTimer;

    QFrame *m_topPanel = nullptr;
    QFrame *m_bottomPanel = nullptr;
    QFrame *m_holder = nullptr;
    QLabel *m_headLabel = nullptr;
    QLabel *m_instructionsLabel = nullptr;
    TImageButton *m_homeImage = nullptr;
    TImageButton *m_backImage = nullptr;
    QPushButton *m_testButton = nullptr;
    TImageButton *m_smallMinus = nullptr;
    TImageButton *m_smallPlus = nullptr;
    TImageButton *m_mediumMinus = nullptr;
    TImageButton *m_mediumPlus = nullptr;
    TImageButton *m_bigMinus = nullptr;
    TImageButton *m_bigPlus = nullptr;
    QGroupBox *m_workloadBox = nullptr;
    QGroupBox *m_heartRateBox = nullptr;
    QGroupBox *m_rpmBox = nullptr;
    QGroupBox *m_timeBox = nullptr;
    QLabel *m_workloadLabel = nullptr;
    QLabel *m_heartRateLabel = nullptr;
    QLabel *m_rpmLabel = nullptr;
    QLabel *m_timeLabel = nullptr;
    ChartView *m_chart = nullptr;
    ChartSeries *m_hrSeries = nullptr;
    ChartSeries *m_rpmSeries = nullptr;
    ChartSeries *m_workloadSeries = nullptr;
    ChartSeries *m_maxHrSeries = nullptr;
    ChartSeries *m_seventyFiveSeries = nullptr;
    ChartSeries *m_futureSeries = nullptr;
    ChartSeries *m_pwcSeries = nullptr;
};
