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
class TImageButton;

// What the training page hands to its controller; every call comes on the user-interface
// thread.
class TTrainerFormController
{
public:
    virtual ~TTrainerFormController() = default;
    virtual void FormShow() {}
    virtual bool Start() { return false; }
    virtual bool Stop() { return false; }
    virtual bool IsRunning() const { return false; }
    virtual void Home() {}
    virtual bool ChooseMode() { return false; }
    virtual void UpdateTargetWorkload() {}
    virtual void OnTrainerTimer() {}
    virtual void OnHeartRateTimer() {}
};

// The free-training page: the time, target, heart-rate, pedal-rate and force boxes, the
// chart of heart rate, pedal rate and target against time, START on the chart, STOP, the
// mode button between the plus and minus images, and home. It owns the training timer
// (500 ms) and the heart-rate timer (1000 ms), both made suspended.
class TTrainerForm : public QWidget
{
    Q_OBJECT

public:
    // Resolution 0 of the settings gives the compact 1024 x 768 page, any other 1280 x 800.
    TTrainerForm(QWidget *owner, TTrainerFormController *controller,
                 std::shared_ptr<CKytTimer::Clock> clock = CKytTimer::SteadyClock());
    ~TTrainerForm() override;

    // Whichever timer is missing, made suspended.
    void CreateTimers();
    void StartTrainerTimer();
    void StartHeartRateTimer();
    void StopHeartRateTimer();
    void StopTimers();
    bool HasTrainerTimer() const { return m_trainerTimer != nullptr; }
    bool HasHeartRateTimer() const { return m_heartRateTimer != nullptr; }

    // The stepper shown in WorkloadLabel; the step labels show the medium and large steps.
    // With tenths the value is shown divided by ten, with one decimal.
    void SetWorkloadRange(uint32_t minimum, uint32_t maximum, bool tenths, uint32_t small, uint32_t medium,
                          uint32_t large);
    void IncreaseWorkload(uint32_t step);
    void DecreaseWorkload(uint32_t step);
    const WorkloadStepper &Stepper() const { return m_stepper; }
    // Shows a target as the stepper shows its value.
    void ShowWorkload(int32_t value);
    QString WorkloadText(int32_t value) const;
    // The stepper set to a value (a multiple of the small step within the range).
    bool SetWorkload(uint32_t value);

    // The page's buttons as the controller's answers leave them.
    void TestButtonClick();
    void StopButtonClick();
    void HomeImageClick();
    void ModeButtonClick();
    void PlusImageClick(TImageButton *image);
    void MinusImageClick(TImageButton *image);

    ChartView *TestChart() const { return m_chart; }
    ChartModel &Chart();
    ChartSeries &RPMFastSeries() { return *m_rpmSeries; }
    ChartSeries &HRFastSeries() { return *m_hrSeries; }
    ChartSeries &WorkloadFastSeries() { return *m_workloadSeries; }

    QLabel *TimeLabel() const { return m_timeLabel; }
    QLabel *WorkloadLabel() const { return m_workloadLabel; }
    QLabel *HeartRateLabel() const { return m_heartRateLabel; }
    QLabel *RPMLabel() const { return m_rpmLabel; }
    QLabel *ForceLabel() const { return m_forceLabel; }
    QGroupBox *TimeGroupBox() const { return m_timeBox; }
    QGroupBox *WorkloadGroupBox() const { return m_workloadBox; }
    QGroupBox *HeartRateGroupBox() const { return m_heartRateBox; }
    QGroupBox *RPMGroupBox() const { return m_rpmBox; }
    QGroupBox *ForceGroupBox() const { return m_forceBox; }
    QPushButton *TestButton() const { return m_testButton; }
    QPushButton *StopButton() const { return m_stopButton; }
    QPushButton *ModeButton() const { return m_modeButton; }
    TImageButton *HomeImage() const { return m_homeImage; }
    TImageButton *PlusImage() const { return m_plus; }
    TImageButton *PlusMedImage() const { return m_plusMed; }
    TImageButton *MinusImage() const { return m_minus; }
    TImageButton *MinusMedImage() const { return m_minusMed; }
    QFrame *TopPanel() const { return m_topPanel; }
    QFrame *BottomPanel() const { return m_bottomPanel; }
    QFrame *BottomWrapperPanel() const { return m_wrapper; }

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void BuildChart();
    void LayOut();
    void ShowStepper();

    TTrainerFormController *m_controller;
    std::shared_ptr<CKytTimer::Clock> m_clock;
    WorkloadStepper m_stepper;
    bool m_tenths = false;
    std::unique_ptr<CKytTimer> m_trainerTimer;
    std::unique_ptr<CKytTimer> m_heartRateTimer;

    QFrame *m_topPanel = nullptr;
    QFrame *m_bottomPanel = nullptr;
    QFrame *m_wrapper = nullptr;
    TImageButton *m_homeImage = nullptr;
    QGroupBox *m_timeBox = nullptr;
    QGroupBox *m_workloadBox = nullptr;
    QGroupBox *m_heartRateBox = nullptr;
    QGroupBox *m_rpmBox = nullptr;
    QGroupBox *m_forceBox = nullptr;
    QLabel *m_timeLabel = nullptr;
    QLabel *m_workloadLabel = nullptr;
    QLabel *m_heartRateLabel = nullptr;
    QLabel *m_rpmLabel = nullptr;
    QLabel *m_forceLabel = nullptr;
    TImageButton *m_minusMed = nullptr;
    TImageButton *m_minus = nullptr;
    TImageButton *m_plus = nullptr;
    TImageButton *m_plusMed = nullptr;
    TImageButton *m_minusSmall = nullptr;
    TImageButton *m_plusSmall = nullptr;
    QLabel *m_minusMedStep = nullptr;
    QLabel *m_minusStep = nullptr;
    QLabel *m_plusStep = nullptr;
    QLabel *m_plusMedStep = nullptr;
    QPushButton *m_modeButton = nullptr;
    QLabel *m_modeHint = nullptr;
    QPushButton *m_stopButton = nullptr;
    QPushButton *m_testButton = nullptr;
    ChartView *m_chart = nullptr;
    ChartSeries *m_rpmSeries = nullptr;
    ChartSeries *m_hrSeries = nullptr;
    ChartSeries *m_workloadSeries = nullptr;
};
