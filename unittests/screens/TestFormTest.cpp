/*
 * Exercises the test screen's form against a fake controller and a clock that only moves when the
 * test advances it. The tests cover the workload stepper's rules, the auto-repeat of a held image,
 * the half-second and one-second timers, instruction expiry, forwarding of handlers, chart labels
 * and ranges, and the layout at both resolutions. The timer threads poll the manual clock, and
 * their ticks arrive queued on the event loop. Pump and ProcessUntil drain those ticks, so every
 * check on a timed effect advances the clock first and then processes events.
 */
#include "screens/TTestForm.h"

#include "charts/ChartModel.h"
#include "charts/ChartRenderer.h"
#include "charts/ChartView.h"
#include "core/CKytSettings.h"
#include "widgets/TImageButton.h"

#include "support/EventLoopWait.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Time stands still until the test moves it; the timer threads wait for it.
class ManualClock final : public CKytTimer::Clock
{
public:
    // The time is read atomically because timer threads call Now while the test thread calls
    // Advance.
    TimePoint Now() override { return TimePoint(Duration(m_now.load())); }
    // The requested duration is ignored: a waiting thread sleeps 100 µs and re-reads the clock, so
    // it notices an Advance almost at once instead of sleeping in real time.
    void Sleep(Duration) override { std::this_thread::sleep_for(100us); }
    // Converts to the clock's own Duration units before adding; for example, 1ms adds the count
    // that duration_cast gives for one millisecond.
    void Advance(std::chrono::milliseconds d) { m_now += std::chrono::duration_cast<Duration>(d).count(); }

private:
    std::atomic<Duration::rep> m_now{std::chrono::duration_cast<Duration>(1000s).count()};
};

// Counts every callback the form makes so that the tests can check how often each handler was
// reached and in what order.
struct FakeController : TTestFormController
{
    int setups = 0, toggles = 0, ticks = 0, secondTicks = 0, backs = 0, homes = 0;
    // Gets one entry for each second tick that happens while `form` is set: the state of START at
    // the moment the controller was called.
    std::vector<bool> buttonEnabledAtSecondTick;
    // Null until the fixture sets it. While it is null, OnSecondTick records nothing.
    TTestForm *form = nullptr;
    // When this is set, Back throws after it has counted, so HandlersReachTheController can show
    // that the form swallows the exception.
    bool throwOnBack = false;

    void SetupForm() override { ++setups; }
    void ToggleTest() override { ++toggles; }
    void OnTick() override { ++ticks; }
    void OnSecondTick() override
    {
        ++secondTicks;
        if (form)
            buttonEnabledAtSecondTick.push_back(form->TestButton()->isEnabled());
    }
    void Back() override
    {
        ++backs;
        if (throwOnBack)
            throw std::runtime_error("a test is running");
    }
    void GoHome() override { ++homes; }
};

// Lets queued ticks run; with the clock standing still nothing new becomes due.
void Pump(std::chrono::milliseconds d = 40ms)
{
    // Runs on real time, not on the manual clock: for d it handles every queued event, with a 1 ms
    // sleep between passes.
    const auto end = std::chrono::steady_clock::now() + d;
    while (std::chrono::steady_clock::now() < end) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        std::this_thread::sleep_for(1ms);
    }
}

class TestFormFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set before the form is built, because the form takes its size from this setting when it
        // is constructed (see BothResolutions).
        CKytSettings::Instance().Resolution = 1;
        clock = std::make_shared<ManualClock>();
        // The form gets the controller and the shared clock, so its timers run only as far as the
        // test advances them.
        form = std::make_unique<TTestForm>(nullptr, &controller, clock);
        // Set after construction: OnSecondTick reads the start button through this pointer.
        controller.form = form.get();
    }
    void TearDown() override
    {
        // The form is deleted, and its timers stop, before the shared setting goes back to 0 for
        // other tests.
        form.reset();
        CKytSettings::Instance().Resolution = 0;
    }

    // The order of declaration also makes the form, declared last, the first member destroyed, so
    // it never outlives the controller or clock it points at.
    std::shared_ptr<ManualClock> clock;
    FakeController controller;
    std::unique_ptr<TTestForm> form;
};

} // namespace

TEST_F(TestFormFixture, StepperTakesOnlyMultiplesOfTheSmallStepWithinTheRange)
{
    // A fresh stepper has steps of 1: nothing divides by zero.
    EXPECT_TRUE(form->SetWorkload(0));
    // A fresh form accepts 0 and rejects 7, and its small step is at least 1.
    EXPECT_FALSE(form->SetWorkload(7));
    EXPECT_GE(form->SmallStep(), 1u);

    // The arguments are the range 0..700 and the small, medium and big steps of 5, 10 and 20.
    // TakeWorkload then clears the changed flag.
    form->SetWorkloadRange(0, 700, 5, 10, 20);
    form->TakeWorkload();
    struct Case
    {
        uint32_t value;
        bool accepted;
    };
    // 37 and 3 are not multiples of 5, and 705 is above the maximum, so those three are rejected.
    const Case cases[] = {{37, false}, {35, true}, {0, true}, {700, true}, {705, false}, {3, false}};
    for (const Case &c : cases) {
        // Clears the flag before each case, so WorkloadChanged reports only that case's
        // SetWorkload.
        form->TakeWorkload();
        const uint32_t before = form->Workload();
        EXPECT_EQ(form->SetWorkload(c.value), c.accepted) << c.value;
        EXPECT_EQ(form->WorkloadChanged(), c.accepted) << c.value;
        // A rejected value leaves the workload as it was.
        EXPECT_EQ(form->Workload(), c.accepted ? c.value : before) << c.value;
    }
    ASSERT_TRUE(form->SetWorkload(35));
    EXPECT_EQ(form->WorkloadLabel()->text(), "35");
    // TakeWorkload returns the value and clears the changed flag.
    EXPECT_EQ(form->TakeWorkload(), 35u);
    EXPECT_FALSE(form->WorkloadChanged());
}

TEST_F(TestFormFixture, ANewRangeMovesTheShownWorkloadIntoIt)
{
    form->SetWorkloadRange(0, 700, 5, 10, 20);
    ASSERT_TRUE(form->SetWorkload(130));
    form->TakeWorkload();

    // 130 is below the new minimum of 300, so the workload moves up to 300 and is flagged as
    // changed.
    form->SetWorkloadRange(300, 900, 75, 150, 300);
    EXPECT_EQ(form->Workload(), 300u);
    EXPECT_TRUE(form->WorkloadChanged());
    EXPECT_EQ(form->WorkloadLabel()->text(), "300");

    // Down to a multiple of the small step, without leaving the range.
    form->SetWorkloadRange(0, 1500, 150, 300, 600);
    // 300 is already a multiple of 150 inside 0..1500, so it stays.
    EXPECT_EQ(form->Workload(), 300u);
    ASSERT_TRUE(form->SetWorkload(450));
    form->SetWorkloadRange(0, 1500, 200, 0, 0);
    // 450 is not a multiple of the new small step 200, so it is rounded down to 400.
    EXPECT_EQ(form->Workload(), 400u);

    // A step of 0 keeps the step; a maximum below the minimum keeps the range.
    form->SetWorkloadRange(0, 700, 0, 0, 0);
    // Medium and big were also given as 0 on the previous call, so they keep 300 and 600 from the
    // call before that.
    EXPECT_EQ(form->SmallStep(), 200u);
    EXPECT_EQ(form->MediumStep(), 300u);
    EXPECT_EQ(form->BigStep(), 600u);
    form->SetWorkloadRange(500, 100, 5, 10, 20);
    // The range 500..100 is refused and 0..700 stays, yet the small step of 5 from the same call
    // is still taken.
    EXPECT_EQ(form->WorkloadMinimum(), 0u);
    EXPECT_EQ(form->WorkloadMaximum(), 700u);
    EXPECT_EQ(form->SmallStep(), 5u);
}

TEST_F(TestFormFixture, StepsStopAtTheEndsOfTheRange)
{
    struct Case
    {
        uint32_t min, max, from;
        bool up;
        uint32_t step, to;
        bool changed;
    };
    // The largest uint32_t, used to check that stepping up from top - 1 stops at top.
    constexpr uint32_t top = std::numeric_limits<uint32_t>::max();
    const Case cases[] = {
        {0, 700, 690, true, 20, 700, true},
        {0, 700, 700, true, 20, 700, false},
        {0, 700, 100, true, 20, 120, true},
        {300, 900, 330, false, 75, 300, true}, // below minimum + step: to the minimum
        {300, 900, 300, false, 75, 300, false},
        {300, 900, 450, false, 75, 375, true},
        {0, top, top - 1, true, 10, top, true}, // no overflow
        {0, 700, 5, false, 20, 0, true},
    };
    for (const Case &c : cases) {
        // Steps of 1 let every `from` value in the table be accepted.
        form->SetWorkloadRange(c.min, c.max, 1, 1, 1);
        ASSERT_TRUE(form->SetWorkload(c.from));
        // Clears the flag so WorkloadChanged reflects only the step taken.
        form->TakeWorkload();
        if (c.up)
            form->IncreaseWorkload(c.step);
        else
            form->DecreaseWorkload(c.step);
        EXPECT_EQ(form->Workload(), c.to) << c.from << (c.up ? " + " : " - ") << c.step;
        EXPECT_EQ(form->WorkloadChanged(), c.changed) << c.from;
        EXPECT_EQ(form->WorkloadLabel()->text(), QString::number(c.to));
    }
}

TEST_F(TestFormFixture, EachImageStepsByItsOwnStep)
{
    form->SetWorkloadRange(0, 700, 5, 10, 20);
    ASSERT_TRUE(form->SetWorkload(100));
    const auto image = [&](const char *name) { return form->findChild<TImageButton *>(name); };
    // The first two steps go through real mouse clicks; the rest emit Clicked directly. With
    // 5/10/20 the value runs 100, 105, 100, 110, 130, 110, 100.
    QTest::mouseClick(image("SmallPlusImage"), Qt::LeftButton);
    EXPECT_EQ(form->Workload(), 105u);
    QTest::mouseClick(image("SmallMinusImage"), Qt::LeftButton);
    EXPECT_EQ(form->Workload(), 100u);
    emit image("MediumPlusImage")->Clicked();
    EXPECT_EQ(form->Workload(), 110u);
    emit image("BigPlusImage")->Clicked();
    EXPECT_EQ(form->Workload(), 130u);
    emit image("BigMinusImage")->Clicked();
    EXPECT_EQ(form->Workload(), 110u);
    emit image("MediumMinusImage")->Clicked();
    EXPECT_EQ(form->Workload(), 100u);

    // In this layout the small images are shown and the big ones are hidden, yet a big image's
    // Clicked still steps by 20.
    EXPECT_TRUE(image("SmallPlusImage")->isVisibleTo(form.get()));
    EXPECT_FALSE(image("BigPlusImage")->isVisibleTo(form.get()));
    form->DisableWorkloadButtons();
    for (const char *name : {"SmallPlusImage", "SmallMinusImage", "MediumPlusImage", "MediumMinusImage",
                             "BigPlusImage", "BigMinusImage"})
        EXPECT_FALSE(image(name)->isEnabled()) << name;
    // A click on a disabled image leaves the workload at 100.
    QTest::mouseClick(image("SmallPlusImage"), Qt::LeftButton);
    EXPECT_EQ(form->Workload(), 100u);
    form->EnableWorkloadButtons();
    EXPECT_TRUE(image("BigMinusImage")->isEnabled());
}

TEST_F(TestFormFixture, HoldingASmallImageRepeatsAfterOneSecondThenEveryTenth)
{
    form->SetWorkloadRange(0, 700, 5, 10, 20);
    ASSERT_TRUE(form->SetWorkload(100));
    TImageButton *plus = form->SmallPlusImage();

    // Pressing does not step by itself; it only starts the repeat.
    QTest::mousePress(plus, Qt::LeftButton);
    ASSERT_TRUE(form->AutoRepeating());
    // At 999 ms nothing has happened yet. The first repeat comes at exactly 1000 ms and adds 5,
    // giving 105.
    clock->Advance(999ms);
    Pump();
    EXPECT_EQ(form->Workload(), 100u);
    clock->Advance(1ms);
    ASSERT_TRUE(ProcessUntil([&] { return form->Workload() == 105u; }));
    // Repeats then come every 100 ms: 99 ms adds nothing, the next 1 ms adds 5 (110), and 300 ms
    // more adds three steps (125).
    clock->Advance(99ms);
    Pump();
    EXPECT_EQ(form->Workload(), 105u);
    clock->Advance(1ms);
    ASSERT_TRUE(ProcessUntil([&] { return form->Workload() == 110u; }));
    clock->Advance(300ms);
    ASSERT_TRUE(ProcessUntil([&] { return form->Workload() == 125u; }));

    // The release adds the click's own step and ends the repeat.
    QTest::mouseRelease(plus, Qt::LeftButton);
    EXPECT_EQ(form->Workload(), 130u);
    EXPECT_FALSE(form->AutoRepeating());
    clock->Advance(2000ms);
    Pump();
    EXPECT_EQ(form->Workload(), 130u);

    // Minus, released before the first second: one step only.
    TImageButton *minus = form->SmallMinusImage();
    // The press is held for 500 ms, less than the one-second delay, so only the release's own step
    // applies: 130 − 5 = 125.
    QTest::mousePress(minus, Qt::LeftButton);
    clock->Advance(500ms);
    Pump();
    QTest::mouseRelease(minus, Qt::LeftButton);
    EXPECT_EQ(form->Workload(), 125u);

    // Disabling the images while one is held stops the repeat.
    QTest::mousePress(minus, Qt::LeftButton);
    // There is no release here, so no step is added either. The workload stays at 125.
    form->DisableWorkloadButtons();
    EXPECT_FALSE(form->AutoRepeating());
    clock->Advance(3000ms);
    Pump();
    EXPECT_EQ(form->Workload(), 125u);
}

TEST_F(TestFormFixture, TheInstructionClearsThirtySecondsAfterItWasSet)
{
    // Calls OnTestTimer directly, with no clock. Each call is a half-second tick, and two calls
    // make one second.
    const auto tickToSecond = [&](TTestForm &f, uint32_t second) {
        while (f.ClockSeconds() < second)
            f.OnTestTimer();
    };
    tickToSecond(*form, 12);
    form->SetInstruction("Pedal on");
    // The instruction was set at second 12. It is still shown at 41 and cleared at 42, thirty
    // seconds later.
    tickToSecond(*form, 41);
    EXPECT_EQ(form->InstructionsLabel()->text(), "Pedal on");
    tickToSecond(*form, 42);
    EXPECT_EQ(form->InstructionsLabel()->text(), "");
    // One OnTick per OnTestTimer call: 42 seconds times 2 ticks.
    EXPECT_EQ(controller.ticks, 84);

    // Set again at 40: it stays past 42, until 70.
    auto second = std::make_unique<TTestForm>(nullptr, nullptr, clock);
    tickToSecond(*second, 12);
    second->SetInstruction("first");
    tickToSecond(*second, 40);
    second->SetInstruction("again");
    tickToSecond(*second, 69);
    EXPECT_EQ(second->InstructionsLabel()->text(), "again");
    tickToSecond(*second, 70);
    EXPECT_EQ(second->InstructionsLabel()->text(), "");

    // The half-tick toggle belongs to each form: a form ticked an odd number of times
    // leaves the next form's first second at its second tick.
    TTestForm odd(nullptr, nullptr, clock);
    odd.OnTestTimer();
    TTestForm fresh(nullptr, nullptr, clock);
    fresh.OnTestTimer();
    EXPECT_EQ(fresh.ClockSeconds(), 0u);
    fresh.OnTestTimer();
    EXPECT_EQ(fresh.ClockSeconds(), 1u);
}

TEST_F(TestFormFixture, StartIsEnabledAfterTheFirstSecondTick)
{
    // START begins disabled and stays so until the first second tick.
    EXPECT_FALSE(form->TestButton()->isEnabled());
    clock->Advance(999ms);
    Pump();
    EXPECT_FALSE(form->TestButton()->isEnabled());
    EXPECT_EQ(controller.secondTicks, 0);
    clock->Advance(1ms);
    ASSERT_TRUE(ProcessUntil([&] { return form->TestButton()->isEnabled(); }));
    // The controller's tick comes first, then the button.
    EXPECT_EQ(controller.buttonEnabledAtSecondTick, std::vector<bool>{false});

    // The half-second timer waits for the controller's start.
    clock->Advance(2000ms);
    // At 3000 ms there have been three second ticks, and still no half-second ticks, because
    // StartTestTimer was not called.
    ASSERT_TRUE(ProcessUntil([&] { return controller.secondTicks == 3; }));
    EXPECT_EQ(controller.ticks, 0);
    form->StartTestTimer();
    clock->Advance(1000ms);
    // After the start, 1000 ms gives two half-second ticks and one second on the form's clock.
    ASSERT_TRUE(ProcessUntil([&] { return controller.ticks == 2; }));
    EXPECT_EQ(form->ClockSeconds(), 1u);

    QTest::mouseClick(form->TestButton(), Qt::LeftButton);
    // Once START is enabled, a click calls ToggleTest once.
    EXPECT_EQ(controller.toggles, 1);
}

TEST_F(TestFormFixture, TimersStopWithTheFormAndNeverCallItAgain)
{
    form->StartTestTimer();
    clock->Advance(1000ms);
    ASSERT_TRUE(ProcessUntil([&] { return controller.ticks == 2 && controller.secondTicks == 1; }));
    // Ticks may be due and queued when the form goes.
    clock->Advance(5000ms);
    // Deleted while ticks for the 5000 ms just advanced may be queued; none of them may reach the
    // controller afterwards.
    form.reset();
    controller.form = nullptr;
    const int ticks = controller.ticks;
    const int secondTicks = controller.secondTicks;
    clock->Advance(10000ms);
    Pump(100ms);
    EXPECT_EQ(controller.ticks, ticks);
    EXPECT_EQ(controller.secondTicks, secondTicks);

    // Stopped by the controller (a stopped test): both gone, starting does nothing.
    FakeController other;
    TTestForm stopped(nullptr, &other, clock);
    // After StopTimers, StartTestTimer does not revive the half-second timer, and no second tick
    // comes either.
    stopped.StopTimers();
    EXPECT_TRUE(stopped.TimersStopped());
    stopped.StartTestTimer();
    clock->Advance(3000ms);
    Pump();
    EXPECT_EQ(other.ticks + other.secondTicks, 0);
}

TEST_F(TestFormFixture, AHeldImageStopsRepeatingWithTheForm)
{
    form->SetWorkloadRange(0, 700, 5, 10, 20);
    QTest::mousePress(form->SmallPlusImage(), Qt::LeftButton);
    ASSERT_TRUE(form->AutoRepeating());
    clock->Advance(1000ms);
    // Starting from 0, the first repeat at 1000 ms gives 5.
    ASSERT_TRUE(ProcessUntil([&] { return form->Workload() == 5u; }));
    form.reset();
    clock->Advance(5000ms);
    Pump(); // a repeat tick for the deleted form would crash here
}

TEST_F(TestFormFixture, HandlersReachTheController)
{
    form->show();
    // Showing the form calls SetupForm once.
    EXPECT_EQ(controller.setups, 1);
    QTest::mouseClick(form->HomeImage(), Qt::LeftButton);
    EXPECT_EQ(controller.homes, 1);
    QTest::mouseClick(form->BackImage(), Qt::LeftButton);
    controller.throwOnBack = true;
    QTest::mouseClick(form->BackImage(), Qt::LeftButton); // swallowed
    // Both clicks on Back reach the controller, including the one that throws.
    EXPECT_EQ(controller.backs, 2);
    // A disabled START does nothing.
    QTest::mouseClick(form->TestButton(), Qt::LeftButton);
    // The clock has not moved, so there has been no second tick and START is still disabled.
    EXPECT_EQ(controller.toggles, 0);
}

TEST(TestForm, TimeAxisLabelsAreWholeMinutes)
{
    struct Case
    {
        const char *text;
        const char *label;
    };
    // Only whole minutes get a label, and the cases show '.' and ',' read as digit grouping:
    // "1.200" is 1200 s, or 20 minutes, and "1,080" is 18. "90", "59.99", "x" and "" get no label.
    const Case cases[] = {{"0", "0"},   {"60", "1"}, {"90", ""},     {"1.200", "20"}, {"1,080", "18"},
                          {"x", ""},    {"", ""},    {"480", "8"},   {"59.99", ""}};
    for (const Case &c : cases)
        EXPECT_EQ(TTestForm::TimeAxisLabel(c.text), QString::fromLatin1(c.label)) << c.text;

    // A form built without a controller or clock.
    TTestForm form(nullptr, nullptr);
    ChartModel &chart = form.Chart();
    // The bottom axis uses the same rule: 120 s is "2" and 150 s has no label. The other axes show
    // the plain value.
    EXPECT_EQ(chart.AxisLabel(ChartAxisId::Bottom, 120), "2");
    EXPECT_EQ(chart.AxisLabel(ChartAxisId::Bottom, 150), "");
    EXPECT_EQ(chart.AxisLabel(ChartAxisId::Left, 150), "150");
    EXPECT_EQ(chart.AxisLabel(ChartAxisId::Right, 1200), "1200");
}

TEST(TestForm, ChartAsDesigned)
{
    TTestForm form(nullptr, nullptr);
    ChartModel &chart = form.Chart();
    EXPECT_EQ(form.TestChart()->objectName(), "TestChart");
    // With 0..480 s in increments of 60 s, the bottom axis is labelled 0 to 8 minutes.
    EXPECT_EQ(chart.Range(ChartAxisId::Bottom), (ChartRange{0, 480}));
    EXPECT_EQ(chart.BottomAxis().Increment(), 60);
    EXPECT_EQ(chart.Range(ChartAxisId::Left), (ChartRange{0, 147.4}));
    EXPECT_EQ(chart.Range(ChartAxisId::Right), (ChartRange{138, 598}));
    EXPECT_FALSE(chart.LegendVisible());
    EXPECT_EQ(form.WorkloadSeries().VerticalAxis(), ChartAxisId::Right);
    EXPECT_EQ(form.FutureWorkloadSeries().VerticalAxis(), ChartAxisId::Right);
    EXPECT_EQ(form.FutureWorkloadSeries().Colour(), QColor(0x74, 0x74, 0xA6));
    EXPECT_EQ(form.HRSeries().VerticalAxis(), ChartAxisId::Left);
    EXPECT_EQ(form.MaxHRSeries().Width(), 3);
    EXPECT_TRUE(form.SeventyFivePercentHrSeries().Dotted());

    // Reference lines show the label of their middle point only; the PWC line the
    // labels holding "PWC".
    for (ChartSeries *line : {&form.MaxHRSeries(), &form.SeventyFivePercentHrSeries()}) {
        line->AddXY(0, 190, " ", Qt::red);
        line->AddXY(96, 190, "Max", Qt::red);
        line->AddXY(480, 190, " ", Qt::red);
        EXPECT_EQ(line->MarkText(0), "");
        EXPECT_EQ(line->MarkText(1), "Max");
        EXPECT_EQ(line->MarkText(2), "");
    }
    form.PWCSeries().AddXY(0, 150, "");
    form.PWCSeries().AddXY(68, 150, "PWC 150");
    form.PWCSeries().AddXY(480, 150, "x");
    EXPECT_EQ(form.PWCSeries().MarkText(1), "PWC 150");
    EXPECT_EQ(form.PWCSeries().MarkText(2), "");
}

TEST(TestForm, TheAxesHoldWhatTheyDraw)
{
    TTestForm form(nullptr, nullptr);
    ChartModel &chart = form.Chart();
    // Before anything is drawn: the designed ranges.
    EXPECT_EQ(chart.Range(ChartAxisId::Left), (ChartRange{0, 147.4}));
    // A maximal heart rate of 186 and a heart rate of 171: both in view, with room above.
    form.MaxHRSeries().AddXY(0, 186);
    form.MaxHRSeries().AddXY(480, 186);
    form.HRSeries().AddXY(200, 171);
    const ChartRange left = chart.Range(ChartAxisId::Left);
    EXPECT_EQ(left.Min, 0);
    // The left axis keeps its minimum of 0 and grows past the 186 of the maximal-rate line, with
    // more than 5 to spare.
    EXPECT_GT(left.Max, 186 + 5);
    // A custom axis from its lightest step; the cool-down at 0 W takes it down to 0.
    chart.RightAxis().SetMinMax(30, 170);
    form.WorkloadSeries().AddXY(300, 150);
    form.WorkloadSeries().AddXY(301, 0);
    // 150 lies inside 30..170, so the maximum stays at 170, while the point at 0 lowers the
    // minimum from 30 to 0.
    EXPECT_EQ(chart.Range(ChartAxisId::Right), (ChartRange{0, 170}));
}

TEST(TestForm, BothResolutions)
{
    // The setting is read when the form is built, so it is changed before each construction. The
    // test ends with it at 0.
    CKytSettings::Instance().Resolution = 1;
    TTestForm wide(nullptr, nullptr);
    CKytSettings::Instance().Resolution = 0;
    TTestForm compact(nullptr, nullptr);
    EXPECT_EQ(wide.size(), QSize(1280, 800));
    EXPECT_EQ(compact.size(), QSize(1024, 768));
    // The chart gives up the width the page loses; the value boxes keep theirs.
    EXPECT_EQ(compact.TestChart()->width(), wide.TestChart()->width() - 256);
    EXPECT_EQ(compact.WorkloadGroupBox()->width(), wide.WorkloadGroupBox()->width());
    for (TTestForm *form : {&wide, &compact}) {
        const QFrame *holder = form->WorkloadBtnsHolder();
        const QWidget *panel = holder->parentWidget();
        // The button holder is centred in its parent, with integer division.
        EXPECT_EQ(holder->x(), (panel->width() - holder->width()) / 2);
        // Nothing runs off the page.
        for (QWidget *child : form->findChildren<QWidget *>()) {
            // Only the form's direct children are checked against the form's own rectangle.
            if (child->parentWidget() != form)
                continue;
            EXPECT_TRUE(form->rect().contains(child->geometry())) << child->objectName().toStdString();
        }
    }
}
