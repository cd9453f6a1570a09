/*
 * Tests of the training screen driven by hand through the fixture. Each test builds a controller
 * with Make(), shows it, sets targets through the form's stepper and starts by Start() or the
 * START button. It then advances with Tick() and checks what the fake ergometer logged (Sent()),
 * the labels, the chart and the recorded questions and notices. Answers queued in m_answers decide
 * each question: 1 is OK, 2 is Cancel, and an empty queue answers OK. TearDown restores the
 * settings singleton, so a test may change the mode or resolution freely.
 */
#include "TrainerScreenFixture.h"

#include "charts/ChartModel.h"
#include "screens/CMainCtrl.h"
#include "widgets/WorkloadStepper.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace {

using Commands = std::vector<std::pair<std::string, int32_t>>;

// An empty subclass, so these tests get a suite name of their own.
class TrainerScreen : public TrainerScreenFixture
{
};

} // namespace

// What each mode sends for its target, what it draws and on which axis.
TEST_F(TrainerScreen, EachModeSendsItsCommandAndDrawsItsTarget)
{
    struct Case
    {
        int32_t Mode;
        int32_t Version;
        uint32_t Target; // 0: left as it is
        Commands First;
        // The first workload point on the chart, in the units the page shows. Mode 3 takes a
        // target of 20 and draws 2.0 (l/min).
        double Point;
        double AxisMaximum;
        QString Label;
    };
    const std::vector<Case> cases = {
        {0, 10, 100, {{"power", 100}}, 100, 800, "100"},
        {1, 10, 300, {{"kpm", 300}}, 300, 2200, "300"},
        {1, 3, 0, {{"kpm", 100}}, 100, 2200, "100"}, // the lowest such an ergometer takes
        {0, 3, 0, {{"power", 15}}, 15, 800, "15"},
        {2, 10, 30, {{"force", 30}}, 30, 80, "30"},
        {3, 10, 20, {{"force", 140}}, 2.0, 2.5, "2.0"}, // 2.0 l/min
        {4, 10, 120, {{"pulseref", 120}}, 120, 235, "120"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.Mode << " version " << c.Version);
        // The ergometer and the source are both replaced, because the source keeps its own pointer
        // to the ergometer. Make() reads m_source through Seams() at call time, so the new pair is
        // the one the controller gets. Each case starts with an empty command log and its own
        // version.
        m_ergometer = std::make_shared<FakeErgometer>();
        m_ergometer->Version = c.Version;
        m_source = std::make_shared<TrainerBikeSource>(m_ergometer);
        CKytSettings::Instance().TrainingMode = c.Mode;
        auto ctrl = Make();
        ctrl->Show();
        // With no target set, the stepper keeps the value the mode picked for this version. Mode 1
        // on version 3 starts at 100 kpm.
        if (c.Target != 0)
            SetTarget(*ctrl, c.Target);
        ASSERT_TRUE(ctrl->Start());
        // Start sends the target at once, before any tick.
        EXPECT_EQ(m_ergometer->Sent(), c.First);
        Tick(*ctrl);
        const ChartSeries &workload = ctrl->Form()->WorkloadFastSeries();
        // The first tick is second 0 and adds exactly one point.
        ASSERT_EQ(workload.Count(), 1);
        EXPECT_DOUBLE_EQ(workload.Points().front().Y, c.Point);
        EXPECT_EQ(workload.VerticalAxis(), ChartAxisId::Right);
        EXPECT_DOUBLE_EQ(ctrl->Form()->Chart().RightAxis().Maximum(), c.AxisMaximum);
        EXPECT_EQ(ctrl->Form()->WorkloadLabel()->text(), c.Label);
        // Nothing more while the target stays.
        Tick(*ctrl, 4);
        EXPECT_EQ(m_ergometer->Sent(), c.First);
        EXPECT_TRUE(m_notices.isEmpty()) << m_notices.join('|').toStdString();
    }
}

// Tick raises Call before calling OnTrainerTimer, so Start runs at Call 0 and the first tick is
// Call 1. The click after it is read at once, yet its command is stamped Call 2, the next tick.
TEST_F(TrainerScreen, AChangedTargetGoesOutOnTheNextTickOnce)
{
    auto ctrl = Make();
    ctrl->Show();
    SetTarget(*ctrl, 100);
    ASSERT_TRUE(ctrl->Start());
    Tick(*ctrl);
    ctrl->Form()->IncreaseWorkload(20);
    ctrl->UpdateTargetWorkload();
    Tick(*ctrl, 3);
    // Back to the value the brake already holds: nothing to send.
    ctrl->Form()->DecreaseWorkload(20);
    ctrl->Form()->IncreaseWorkload(20);
    ctrl->UpdateTargetWorkload();
    Tick(*ctrl, 2);
    EXPECT_EQ(m_ergometer->Sent(), (Commands{{"power", 100}, {"power", 120}}));
    EXPECT_EQ(m_ergometer->Commands[1].Call, 2) << "sent on the tick after the click";
}

// The brake and the display agree in a second training too, also on the first run's last
// value.
TEST_F(TrainerScreen, ASecondTrainingSteppingToTheFirstOnesLastValueSendsIt)
{
    {
        auto first = Make();
        first->Show();
        SetTarget(*first, 100);
        ASSERT_TRUE(first->Start());
        SetTarget(*first, 120);
        Tick(*first, 3); // an odd number of ticks as well
        first->Home();
    }
    // Only the second controller's commands are compared.
    m_ergometer->Commands.clear();
    auto second = Make();
    second->Show();
    // No target was set on this screen, so START sends 0. That is why 120 must go out again,
    // although the first run left the brake at 120.
    ASSERT_TRUE(second->Start());
    Tick(*second);
    SetTarget(*second, 120);
    Tick(*second);
    EXPECT_EQ(m_ergometer->Sent(), (Commands{{"power", 0}, {"power", 120}}));
    EXPECT_EQ(second->Form()->TimeLabel()->text(), "00:01") << "a run's second tick shows second 1";

    // And again on the same screen after STOP: the run starts at the target shown.
    second->Form()->StopButtonClick();
    m_ergometer->Commands.clear();
    // A restart on the same screen sends the shown target at once, and the clock starts again from
    // 00:00.
    second->Form()->TestButtonClick();
    ASSERT_TRUE(second->IsRunning());
    Tick(*second);
    EXPECT_EQ(m_ergometer->Sent(), (Commands{{"power", 120}}));
    EXPECT_EQ(second->Form()->TimeLabel()->text(), "00:00");
}

TEST_F(TrainerScreen, AnErgometerWithoutForceRefusesForceAndOxygenModes)
{
    // A version-3 ergometer refuses modes 2 and 3. The same notice comes twice, over choosing the
    // mode and pressing START.
    m_ergometer->Version = 3;
    for (int mode : {2, 3}) {
        SCOPED_TRACE(mode);
        m_notices.clear();
        m_ergometer->Commands.clear();
        auto ctrl = Make();
        ctrl->Show();
        // Show already connects, for the heart-rate display.
        ASSERT_NE(ctrl->CurrentBike(), nullptr) << "connected for the heart rate";
        m_chosenMode = mode;
        EXPECT_TRUE(ctrl->ChooseMode());
        EXPECT_EQ(ctrl->TrainingMode(), mode) << "the refused mode stays chosen";
        EXPECT_FALSE(ctrl->Start());
        EXPECT_EQ(m_notices, QStringList(2, T("CKytTrainerCtrl", "_ErrorForceNotSupported")));
        EXPECT_TRUE(m_ergometer->Commands.empty());
        EXPECT_NE(ctrl->CurrentBike(), nullptr) << "the device stays connected";
        EXPECT_FALSE(ctrl->Form()->StopButton()->isVisible());
    }
}

// A mode the program does not know (a hand-edited settings file) sets no range and sends
// nothing: training runs with the display only, and the file keeps the mode.
TEST_F(TrainerScreen, AnUnknownRememberedModeTrainsWithTheDisplayOnly)
{
    CKytSettings::Instance().TrainingMode = 7;
    auto ctrl = Make();
    ctrl->Show();
    EXPECT_EQ(ctrl->TrainingMode(), 7);
    m_ergometer->Pulse = 97;
    ASSERT_TRUE(ctrl->Start());
    EXPECT_TRUE(ctrl->IsRunning());
    // Three ticks are seconds 0 and 1, so ElapsedSeconds is 1.
    Tick(*ctrl, 3);
    EXPECT_EQ(ctrl->Form()->HeartRateLabel()->text(), QString::number(m_ergometer->Pulse));
    EXPECT_EQ(ctrl->ElapsedSeconds(), 1u);
    // A click with no range set must neither crash nor send anything.
    ctrl->Form()->PlusImageClick(ctrl->Form()->PlusImage());
    Tick(*ctrl, 2);
    // OK for the stop question.
    m_answers = {1};
    ASSERT_TRUE(ctrl->Stop());
    EXPECT_TRUE(m_ergometer->Sent().empty());
    EXPECT_EQ(CKytSettings::Instance().TrainingMode, 7);
}

TEST_F(TrainerScreen, TheTimeLabelAndTheMovingTimeAxis)
{
    auto ctrl = Make();
    ctrl->Show();
    ASSERT_TRUE(ctrl->Start());
    QLabel *time = ctrl->Form()->TimeLabel();
    ChartAxis &axis = ctrl->Form()->Chart().BottomAxis();
    Tick(*ctrl);
    EXPECT_EQ(time->text(), "00:00");
    // Second n is reached on tick 2n + 1.
    const auto tickTo = [&](uint32_t second) {
        // Each tick is half a second, so reaching second n takes ticks 2n and 2n + 1.
        while (ctrl->ElapsedSeconds() < second)
            Tick(*ctrl);
    };
    // Seconds 0 to 709 give 710 points. The axis still shows its first window, 0 to 720.
    tickTo(709);
    EXPECT_EQ(ctrl->Form()->WorkloadFastSeries().Count(), 710);
    EXPECT_DOUBLE_EQ(axis.Minimum(), 0);
    EXPECT_DOUBLE_EQ(axis.Maximum(), 720);
    // The window stays 720 s wide and moves right, here by 2 s, so the newest point is kept a
    // little inside the right end.
    tickTo(710); // 711 points
    EXPECT_DOUBLE_EQ(axis.Minimum(), 2);
    EXPECT_DOUBLE_EQ(axis.Maximum(), 722);
    tickTo(3599);
    EXPECT_EQ(time->text(), "59:59");
    EXPECT_EQ(ctrl->Form()->WorkloadFastSeries().Count(), 3600) << "one point a second";
    EXPECT_NEAR(axis.Maximum() - 3599, 10, 2) << "the newest point stays near the right end";
    // From one hour on, the label shows hours as well: 3725 s reads 01:02:05.
    tickTo(3600);
    EXPECT_EQ(time->text(), "01:00:00");
    tickTo(3725);
    EXPECT_EQ(time->text(), "01:02:05");
}

TEST_F(TrainerScreen, TheStepperKeepsItsRangeAndGrid)
{
    WorkloadStepper stepper;
    // The range is 10..100 with every step 1.
    stepper.SetRange(10, 100, 1, 1, 1);
    ASSERT_TRUE(stepper.Set(13));
    // 13 - 5 would be 8, so the value is clamped to the minimum 10. That still counts as a change
    // and returns true.
    EXPECT_TRUE(stepper.Decrease(5));
    EXPECT_EQ(stepper.Value(), 10u);
    EXPECT_FALSE(stepper.Decrease(5)) << "at the minimum";
    ASSERT_TRUE(stepper.Set(23));
    // A new range puts the current value on its grid: 23 comes out as 20.
    stepper.SetRange(0, 700, 5, 10, 20);
    EXPECT_EQ(stepper.Value(), 20u);
    ASSERT_TRUE(stepper.Set(700));
    EXPECT_FALSE(stepper.Increase(20)) << "at the maximum";
    // Steps of 0 keep the old steps, and the value 700 is clamped to the new maximum 80.
    EXPECT_TRUE(stepper.SetRange(0, 80, 0, 0, 0)) << "a step of 0 keeps the step";
    EXPECT_EQ(stepper.Value(), 80u);
    EXPECT_EQ(stepper.Small(), 5u);
    // A minimum above the maximum returns false and leaves the range as it was.
    EXPECT_FALSE(stepper.SetRange(50, 10, 0, 0, 0));
    EXPECT_EQ(stepper.Maximum(), 80u) << "a range upside down is ignored";

    // The page's step labels follow the mode.
    CKytSettings::Instance().TrainingMode = 1;
    // The controller sets the labels when it is made; Show is not needed for them.
    auto ctrl = Make();
    EXPECT_EQ(ctrl->Form()->findChild<QLabel *>("PlusStepLabel")->text(), "200");
    EXPECT_EQ(ctrl->Form()->findChild<QLabel *>("MinusMedStepLabel")->text(), "100");
}

// Training ends with no command: the brake keeps what it had until the device is gone.
TEST_F(TrainerScreen, StopAndLeavingSendNothingMoreAndFreeThePort)
{
    auto ctrl = Make();
    ctrl->Show();
    SetTarget(*ctrl, 200);
    // START by its button, as a user does. While training runs, the mode cannot be changed.
    ctrl->Form()->TestButtonClick();
    ASSERT_TRUE(ctrl->IsRunning());
    EXPECT_FALSE(ctrl->Form()->ModeButton()->isEnabled());
    Tick(*ctrl, 2);
    // Each click on STOP asks one question, so two clicks record _CloseScreen twice.
    m_answers = {2}; // Cancel: training goes on
    ctrl->Form()->StopButtonClick();
    EXPECT_TRUE(ctrl->IsRunning());
    EXPECT_TRUE(ctrl->Form()->HasTrainerTimer());
    ctrl->Form()->StopButtonClick(); // OK
    EXPECT_FALSE(ctrl->IsRunning());
    EXPECT_EQ(m_asked, QStringList(2, T("TrainerForm", "_CloseScreen")));
    EXPECT_EQ(m_ergometer->Sent(), (Commands{{"power", 200}}));
    // LiveBikes 0 means the device was released after the stop, and the port is free.
    EXPECT_EQ(m_ergometer->LiveBikes, 0);
    EXPECT_FALSE(ctrl->Form()->HasTrainerTimer());
    EXPECT_FALSE(ctrl->Form()->HasHeartRateTimer());
    EXPECT_TRUE(ctrl->Form()->ModeButton()->isEnabled());
    EXPECT_FALSE(ctrl->Form()->StopButton()->isVisible());
    EXPECT_TRUE(ctrl->Form()->TestButton()->isVisible());

    // Home while running asks first; Cancel keeps training.
    m_ergometer->Commands.clear();
    ctrl->Form()->TestButtonClick();
    ASSERT_TRUE(ctrl->IsRunning());
    m_answers = {2};
    // Cancel on the home question keeps training and the page. The second click, with no answer
    // queued, leaves.
    ctrl->Form()->HomeImageClick();
    EXPECT_TRUE(ctrl->IsRunning());
    EXPECT_TRUE(ctrl->Form()->isVisible());
    ctrl->Form()->HomeImageClick();
    EXPECT_FALSE(ctrl->Form()->isVisible());
    EXPECT_EQ(m_ergometer->Sent(), (Commands{{"power", 200}}));
    EXPECT_EQ(m_ergometer->LiveBikes, 0);
    EXPECT_FALSE(ctrl->Form()->HasTrainerTimer());

    // Nor in the other units, where a power command would also end the heart-rate control.
    for (const auto &[mode, first] : {std::pair{1, Commands{{"kpm", 300}}}, std::pair{4, Commands{{"pulseref", 120}}}}) {
        SCOPED_TRACE(mode);
        m_ergometer->Commands.clear();
        CKytSettings::Instance().TrainingMode = mode;
        auto other = Make();
        other->Show();
        // The target is taken from the command's own value: 300 kpm, or a reference pulse of 120.
        SetTarget(*other, uint32_t(first.front().second));
        ASSERT_TRUE(other->Start());
        Tick(*other, 2);
        other->Form()->StopButtonClick(); // OK
        EXPECT_FALSE(other->IsRunning());
        EXPECT_EQ(m_ergometer->Sent(), first);
        other->Form()->TestButtonClick();
        ASSERT_TRUE(other->IsRunning());
        other->Form()->HomeImageClick(); // OK
        EXPECT_EQ(m_ergometer->Sent(), (Commands{first.front(), first.front()}));
        EXPECT_EQ(m_ergometer->LiveBikes, 0);
    }
}

TEST_F(TrainerScreen, NoErgometerAtStartSaysSoAndTheUserMayTryAgain)
{
    // The probe finds nothing, so START fails with _NoErgometer. Once the probe finds a device
    // again, START succeeds.
    m_source->What = TrainerBikeSource::Finds::Nothing;
    auto ctrl = Make();
    ctrl->Show();
    EXPECT_FALSE(ctrl->Start());
    EXPECT_EQ(m_notices, QStringList{T("CKytTrainerCtrl", "_NoErgometer")});
    // The two notice texts must differ, or the notice checks could not tell these cases apart.
    EXPECT_NE(T("CKytTrainerCtrl", "_NoErgometer"), T("TorvanControls", "_SpecialMode"));
    EXPECT_TRUE(ctrl->Form()->HasHeartRateTimer()) << "heart rate goes on showing";
    m_source->What = TrainerBikeSource::Finds::Ergometer;
    EXPECT_TRUE(ctrl->Start());
}

TEST_F(TrainerScreen, AnErgometerInSpecialModeIsNoticedOnceWhileTheScreenIsOpen)
{
    m_source->What = TrainerBikeSource::Finds::SpecialMode;
    auto ctrl = Make();
    ctrl->Show();
    // The device is probed at every heart-rate second, yet the special-mode notice is shown only
    // once.
    for (int i = 0; i < 5; ++i)
        ctrl->OnHeartRateTimer();
    EXPECT_EQ(m_notices, QStringList{T("TorvanControls", "_SpecialMode")});
    // Six probes: Show and five timer calls. None of these bikes is kept.
    EXPECT_EQ(m_source->Probes, 6) << "it keeps looking, quietly";
    EXPECT_EQ(m_ergometer->LiveBikes, 0);
    EXPECT_FALSE(ctrl->Start());
    EXPECT_EQ(m_notices.size(), 2) << "START tells it again";
    // Switched off and on: the next second connects.
    m_source->What = TrainerBikeSource::Finds::Ergometer;
    m_ergometer->Pulse = 97;
    // Once the probe finds a normal ergometer, these seconds connect it and the pulse is shown.
    ctrl->OnHeartRateTimer();
    ctrl->OnHeartRateTimer();
    EXPECT_TRUE(ctrl->ConnectedOnce());
    EXPECT_EQ(ctrl->Form()->HeartRateLabel()->text(), "97");
}

TEST_F(TrainerScreen, StartSavesTheModeAndShowsTheModesCaptions)
{
    auto ctrl = Make();
    ctrl->Show();
    // Choosing mode 3 changes the captions at once, before START. The step label then reads in
    // l/min: 0.5.
    m_chosenMode = 3;
    ASSERT_TRUE(ctrl->ChooseMode());
    EXPECT_EQ(ctrl->Form()->ModeButton()->text(), T("TrainingModeForm", "VO2SpeedButton"));
    EXPECT_EQ(ctrl->Form()->WorkloadGroupBox()->title(), T("CKytTrainerCtrl", "_WorkloadVO2"));
    EXPECT_EQ(ctrl->Form()->Chart().RightAxis().Title(), T("CKytTrainerCtrl", "_WorkloadVO2"));
    EXPECT_EQ(ctrl->Form()->findChild<QLabel *>("PlusStepLabel")->text(), "0.5");
    ASSERT_TRUE(ctrl->Start());
    // START writes the chosen mode to the settings.
    EXPECT_EQ(CKytSettings::Instance().TrainingMode, 3);
    EXPECT_EQ(ctrl->Form()->TestButton()->text(), T("CKytTrainerCtrl", "_StopCaption"));
    EXPECT_FALSE(ctrl->ChooseMode()) << "no mode change while training runs";
}

namespace {

// The main controller's side of the screen: settings written on request, a training
// screen on the fixture's fakes, nothing else.
class TrainingOnlyScreens final : public ScreenFactory
{
public:
    // Stands in for the screens the main controller creates. Training screens come from the given
    // function. A settings screen records TrainingMode on each Save into the caller's vector, and
    // every other screen is null.
    TrainingOnlyScreens(std::function<std::unique_ptr<TrainingScreen>(CMainCtrl &)> make, std::vector<int32_t> &saved)
        : m_make(std::move(make)), m_saved(saved)
    {
    }
    std::unique_ptr<SettingsScreen> CreateSettings(const QString &) override
    {
        // Holds a reference to the vector, so the vector must outlive every recorder and the
        // factory.
        struct Recorder final : SettingsScreen
        {
            explicit Recorder(std::vector<int32_t> &saved) : Saved(saved) {}
            bool Save() override
            {
                Saved.push_back(CKytSettings::Instance().TrainingMode);
                return true;
            }
            // Returning false means the settings dialog never opens.
            bool ShowSettingsDialog() override { return false; }
            void DiscardWithoutSaving() override {}
            std::vector<int32_t> &Saved;
        };
        return std::make_unique<Recorder>(m_saved);
    }
    std::unique_ptr<SelectionScreen> CreateSelection(CMainCtrl &) override { return nullptr; }
    std::unique_ptr<TestScreen> CreateTest(CMainCtrl &, CKytPerson *, int32_t, const CKytTestSettings &) override
    {
        return nullptr;
    }
    std::unique_ptr<AnalysisScreen> CreateAnalysis(CMainCtrl &) override { return nullptr; }
    std::unique_ptr<TrainingScreen> CreateTraining(CMainCtrl &main) override { return m_make(main); }
    std::optional<QString> AskPassword() override { return std::nullopt; }

private:
    std::function<std::unique_ptr<TrainingScreen>(CMainCtrl &)> m_make;
    // Held by reference: the test declares the vector before the main controller that owns this
    // factory.
    std::vector<int32_t> &m_saved;
};

} // namespace

// START writes the mode to the settings file at once; home goes back through the main
// controller, which deletes the screen only after the click that left it.
TEST_F(TrainerScreen, ThroughTheMainControllerStartSavesTheModeAndHomeDeletesTheScreenLater)
{
    std::vector<int32_t> saved;
    auto screens = std::make_unique<TrainingOnlyScreens>(
        [this](CMainCtrl &main) { return std::make_unique<CKytTrainerCtrl>(&main, Seams()); }, saved);
    // The main controller takes ownership of the factory. StartTraining builds the trainer through
    // CreateTraining with this fixture's seams.
    CMainCtrl main(&m_window, std::move(screens));
    CKytSettings::Instance().TrainingMode = 4;
    main.StartTraining();
    auto *trainer = dynamic_cast<CKytTrainerCtrl *>(main.Trainer());
    ASSERT_NE(trainer, nullptr);
    // QPointer turns null when the form is deleted, so the test can see when the deletion happens.
    QPointer<TTrainerForm> form = trainer->Form();
    ASSERT_TRUE(form->isVisible());
    m_chosenMode = 1;
    ASSERT_TRUE(trainer->ChooseMode());
    // Saves made before START are dropped, so only what START writes is compared.
    saved.clear();
    form->TestButtonClick();
    ASSERT_TRUE(trainer->IsRunning());
    EXPECT_EQ(saved, std::vector<int32_t>{1});

    // No answer queued, so OK. The main controller lets go of the trainer at once. The form is
    // deleted only by the event loop, after the click handler has returned.
    form->HomeImageClick(); // OK
    EXPECT_EQ(main.Trainer(), nullptr);
    EXPECT_FALSE(form.isNull()) << "still there while its click runs";
    QCoreApplication::processEvents();
    EXPECT_TRUE(form.isNull());
    // Mode 1 with no target set: START sent kpm 0, and leaving sent nothing.
    EXPECT_EQ(m_ergometer->Sent(), (Commands{{"kpm", 0}}));
    EXPECT_EQ(m_ergometer->LiveBikes, 0);
}

// Training on an ergometer that stops answering: a gap of four seconds changes nothing;
// at five the screen says so, training stops and nothing more is sent.
TEST_F(TrainerScreen, AnErgometerSilentForFiveSecondsEndsTrainingWithANotice)
{
    // One second of time: the answer clock moves 1 s, an answer is stamped if the device answers,
    // and two half-second ticks follow.
    const auto second = [&](CKytTrainerCtrl &ctrl, bool answers) {
        m_answerClock->Advance(std::chrono::seconds(1));
        if (answers)
            m_ergometer->LastAnswer = m_answerClock->Now();
        Tick(ctrl, 2);
    };
    // The first answer is stamped before the screen is made, so the gap starts at zero.
    m_ergometer->LastAnswer = m_answerClock->Now();
    auto ctrl = Make();
    ctrl->Show();
    SetTarget(*ctrl, 100);
    ctrl->Form()->TestButtonClick();
    ASSERT_TRUE(ctrl->IsRunning());
    for (int s = 0; s < 4; ++s)
        second(*ctrl, false);
    // An answer after four silent seconds resets the gap. The 120 set next still goes out on the
    // following tick.
    second(*ctrl, true);
    SetTarget(*ctrl, 120);
    // Four more silent seconds: a gap of 4 s, and training goes on.
    for (int s = 0; s < 4; ++s)
        second(*ctrl, false);
    EXPECT_TRUE(ctrl->IsRunning());
    EXPECT_TRUE(m_notices.isEmpty());
    EXPECT_EQ(ctrl->ElapsedSeconds(), 9u);

    // Now the gap is 5 s. The check stops training on this tick before the new target 140 can be
    // sent.
    m_answerClock->Advance(std::chrono::seconds(1));
    SetTarget(*ctrl, 140);
    Tick(*ctrl);
    EXPECT_FALSE(ctrl->IsRunning());
    EXPECT_EQ(m_notices, QStringList{T("TorvanControls", "_NoAnswer")});
    EXPECT_EQ(m_ergometer->Sent(), (Commands{{"power", 100}, {"power", 120}})) << "140 is never sent";
    EXPECT_EQ(m_ergometer->LiveBikes, 0);
    EXPECT_FALSE(ctrl->Form()->HasTrainerTimer());
    EXPECT_TRUE(ctrl->Form()->TestButton()->isVisible());
    EXPECT_FALSE(ctrl->Form()->StopButton()->isVisible());
    EXPECT_TRUE(ctrl->Form()->ModeButton()->isEnabled());
    EXPECT_EQ(ctrl->ElapsedSeconds(), 9u);
    // The run ends with a notice and no question.
    EXPECT_TRUE(m_asked.isEmpty());
}

// The ergometer found for the heart-rate display falls silent before START: its pulse is
// not shown as live, START refuses with the notice, and it is found again once it answers.
TEST_F(TrainerScreen, AnErgometerSilentBeforeStartShowsNoPulseAndDoesNotStart)
{
    // One heart-rate second per step: the clock moves 1 s, an answer is stamped if wanted, and the
    // timer runs once.
    const auto idle = [&](CKytTrainerCtrl &ctrl, int seconds, bool answers) {
        for (int s = 0; s < seconds; ++s) {
            m_answerClock->Advance(std::chrono::seconds(1));
            if (answers)
                m_ergometer->LastAnswer = m_answerClock->Now();
            ctrl.OnHeartRateTimer();
        }
    };
    m_ergometer->Pulse = 97;
    m_ergometer->LastAnswer = m_answerClock->Now();
    auto ctrl = Make();
    ctrl->Show();
    idle(*ctrl, 1, true);
    EXPECT_EQ(ctrl->Form()->HeartRateLabel()->text(), "97");

    m_source->What = TrainerBikeSource::Finds::Nothing; // unplugged
    // Four silent seconds keep the last reading on the page.
    idle(*ctrl, 4, false);
    EXPECT_EQ(ctrl->Form()->HeartRateLabel()->text(), "97") << "a short gap holds the reading";
    // After seven silent seconds in all, the pulse reads 0 and the bike is released.
    idle(*ctrl, 3, false);
    EXPECT_EQ(ctrl->Form()->HeartRateLabel()->text(), "0");
    EXPECT_EQ(m_ergometer->LiveBikes, 0) << "the port is free for a fresh probe";

    // START probes again, finds nothing and refuses.
    EXPECT_FALSE(ctrl->Start());
    EXPECT_FALSE(ctrl->IsRunning());
    EXPECT_EQ(m_notices, QStringList{T("CKytTrainerCtrl", "_NoErgometer")});
    EXPECT_TRUE(m_ergometer->Sent().empty());

    m_source->What = TrainerBikeSource::Finds::Ergometer;
    // Two answered seconds find the device again, and the pulse shows once more.
    idle(*ctrl, 2, true);
    EXPECT_EQ(ctrl->Form()->HeartRateLabel()->text(), "97");
    EXPECT_TRUE(ctrl->Start());
}
