/*
 * Drives AstrandTest second by second through TestRig, which feeds it a scripted heart rate and
 * records each tick's events and the fake ergometer's commands. The cases pin down the verdict at
 * 360 s against the workload's heart-rate window, the extra minute when the rate is unsteady, and
 * the optional 60-second cool-down. They also cover the automatic control's announcements, the
 * workload grid and the lock 180 s before the end. Started follows the screen's order: Start, then
 * the first SetWorkload.
 */
#include "TestRig.h"

#include "testengine/AstrandTest.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::ElementsAre;
using Pair = std::pair<std::string, int32_t>;
using Event = std::pair<int32_t, int32_t>;

namespace {

// These are Started's defaults: a 40-year-old man, manual control, no cool-down, 600 kpm. The
// tests set fields with designated initializers, which must follow this declaration order, so
// reordering the fields breaks them.
struct Setup
{
    int32_t female = 0;
    int32_t age = 40;
    bool automatic = false;
    bool cooldown = false;
    int32_t workload = 600; // what the screen sets right after Start
};

// The test as the screen runs it: Start, then the first workload.
std::unique_ptr<AstrandTest> Started(TestRig &rig, const Setup &setup)
{
    // The 60 comes back as the first command, rpmref 60, in the cool-down case.
    auto test = std::make_unique<AstrandTest>("COM1", 60, setup.female, setup.age, setup.automatic, setup.cooldown,
                                              rig.Environment());
    EXPECT_TRUE(rig.Start(*test));
    EXPECT_TRUE(test->SetWorkload(setup.workload));
    return test;
}

std::function<int32_t(int32_t)> Constant(int32_t bpm)
{
    return [bpm](int32_t) { return bpm; };
}

// Seconds up to `until` read `before`, later ones `after`.
std::function<int32_t(int32_t)> StepTrace(int32_t before, int32_t until, int32_t after)
{
    // The boundary is inclusive: StepTrace(140, 345, 146) reads 140 at second 345 and 146 from
    // second 346 on.
    return [=](int32_t s) { return s <= until ? before : after; };
}

bool IsControlEvent(int32_t code)
{
    // Relies on the control verdict codes lying contiguous from ControlKeep to ControlAtMaximum.
    // ControlStart falls outside that range and is matched separately where needed.
    return code >= TestEvent::ControlKeep && code <= TestEvent::ControlAtMaximum;
}

} // namespace

TEST(AstrandTest, ASteadyHeartRateIsJudgedAgainstTheWindowOfTheWorkload)
{
    struct Case
    {
        int32_t female;
        int32_t workload;
        int32_t bpm;
        int32_t code;
    };
    // Each pair brackets a window edge. A man at 300 kpm passes 140 but not 143, and at 1500
    // passes 130 but not 129. A woman at 450 passes 170 but not 171, and is below at 117.
    const std::vector<Case> cases = {
        {0, 600, 143, TestEvent::Passed},       {0, 300, 143, TestEvent::HeartRateAbove},
        {0, 300, 140, TestEvent::Passed},       {0, 1500, 129, TestEvent::HeartRateBelow},
        {0, 1500, 130, TestEvent::Passed},      {1, 450, 170, TestEvent::Passed},
        {1, 450, 171, TestEvent::HeartRateAbove}, {1, 450, 117, TestEvent::HeartRateBelow},
        {1, 375, 158, TestEvent::Passed},       {1, 900, 127, TestEvent::HeartRateBelow},
    };
    for (const Case &c : cases) {
        TestRig rig;
        rig.HeartRate = Constant(c.bpm);
        auto test = Started(rig, {.female = c.female, .workload = c.workload});
        rig.RunTo(*test, 359);
        // One second before the end there is no verdict yet: the last tick carries nothing, or
        // only a minute heart rate.
        EXPECT_TRUE(rig.Ticks.back().Code == 0 || rig.Ticks.back().Code == TestEvent::MinuteHeartRate);
        rig.RunTo(*test, 360);
        const TestStatus final = rig.Half(*test);
        EXPECT_EQ(final.Code, c.code) << c.female << " " << c.workload << " " << c.bpm;
        EXPECT_EQ(final.Value, c.bpm);
        EXPECT_EQ(final.Data.Second, 360);
        EXPECT_FALSE(test->IsCompleted()) << "no cool-down";

        std::vector<Event> minutes;
        for (const auto &tick : rig.Events())
            if (tick.Code == TestEvent::MinuteHeartRate)
                minutes.emplace_back(tick.Second, tick.Value);
        EXPECT_EQ(minutes, (std::vector<Event>{{60, c.bpm}, {120, c.bpm}, {180, c.bpm}, {240, c.bpm}, {300, c.bpm}}))
            << "no minute heart rate in the second the steady state is found";
        // With the end at 360, the lock comes at 360 minus 180.
        EXPECT_THAT(rig.EventsAt(180), ::testing::Contains(Event{TestEvent::WorkloadLocked, 0}));
    }
}

TEST(AstrandTest, ASmallRiseInTheLastMinuteStillCountsAsSteady)
{
    TestRig rig;
    rig.HeartRate = StepTrace(140, 345, 143);
    auto test = Started(rig, {});
    rig.RunTo(*test, 360);
    // A rise of 3 bpm in the last 15 seconds still passes without prolonging, and the steady rate
    // reported is the final 143.
    EXPECT_EQ(rig.Half(*test).Code, TestEvent::Passed);
    EXPECT_EQ(test->GetSteadyHeartRate(), 143);
    EXPECT_EQ(test->GetDuration(), 360);
}

TEST(AstrandTest, AnUnsteadyHeartRateProlongsByAMinuteAndComparesEveryFiveSeconds)
{
    TestRig rig;
    // 140 up to 345, then 146: the mean of 60 s before reaches 142 only at second 350.
    rig.HeartRate = StepTrace(140, 345, 146);
    auto test = Started(rig, {});
    rig.RunTo(*test, 360);
    rig.Half(*test); // the newer of two events at a whole minute follows in the next half
    // At 360 the rate is judged unsteady. NotSteady comes before the minute heart rate, both
    // carrying the current 146, and the end moves one minute on, to 420.
    EXPECT_THAT(rig.EventsAt(360), ElementsAre(Event{TestEvent::NotSteady, 146}, Event{TestEvent::MinuteHeartRate, 146}));
    EXPECT_EQ(test->GetDuration(), 420);
    EXPECT_FALSE(test->SetWorkload(750)) << "the workload stays locked";

    // Nothing passes up to 409; the first pass comes at 410, on the five-second grid counted from
    // 360.
    rig.RunTo(*test, 409);
    EXPECT_NE(rig.Half(*test).Code, TestEvent::Passed);
    rig.RunTo(*test, 410);
    const TestStatus final = rig.Half(*test);
    EXPECT_EQ(final.Data.Second, 410);
    EXPECT_EQ(final.Code, TestEvent::Passed);
    EXPECT_EQ(final.Value, 146);
}

TEST(AstrandTest, AHeartRateThatKeepsRisingProlongsAgainAndAgain)
{
    TestRig rig;
    rig.HeartRate = [](int32_t s) { return 100 + s / 10; }; // +6 bpm a minute
    auto test = Started(rig, {});
    rig.RunTo(*test, 540);
    std::vector<Event> prolonged;
    for (const auto &tick : rig.Events())
        if (tick.Code == TestEvent::NotSteady)
            prolonged.emplace_back(tick.Second, tick.Value);
    // Each whole minute from 360 on is unsteady and adds another minute, so after the fourth, at
    // 540, the end is 600. The values climb 6 bpm a minute, as the trace does.
    EXPECT_EQ(prolonged, (std::vector<Event>{{360, 134}, {420, 140}, {480, 146}, {540, 152}}));
    EXPECT_EQ(test->GetDuration(), 600);
    // A stop before any steady state gives Failed.
    test->RequestStop();
    EXPECT_EQ(rig.Half(*test).Code, TestEvent::Failed);
}

TEST(AstrandTest, CooldownFollowsTheSteadyStateForSixtySeconds)
{
    TestRig rig;
    rig.HeartRate = Constant(143);
    auto test = Started(rig, {.cooldown = true});
    rig.RunTo(*test, 359);
    EXPECT_FALSE(test->IsCompleted());
    rig.RunTo(*test, 360);
    // With a cool-down, IsCompleted turns true in the very second the steady state is found;
    // without one it stays false.
    EXPECT_TRUE(test->IsCompleted());
    rig.Half(*test);
    EXPECT_THAT(rig.EventsAt(360), ElementsAre(Event{TestEvent::MinuteHeartRate, 143}, Event{TestEvent::CooldownStart, 143}));

    rig.RunTo(*test, 420);
    EXPECT_THAT(rig.EventsAt(420), ElementsAre(Event{TestEvent::CooldownFinish, 0}));
    // The cool-down is silent between its start and its finish at 420.
    for (const auto &tick : rig.Events())
        if (tick.Second > 360 && tick.Second < 420)
            ADD_FAILURE() << "event " << tick.Code << " during the cool-down at " << tick.Second;
    EXPECT_EQ(rig.Half(*test).Code, TestEvent::Passed);
    EXPECT_EQ(rig.Ticks.back().Value, 143);
    // rpmref 60 and kpm 300 precede the first SetWorkload's kpm 600. The cool-down follows with
    // kpm 0 and power 50.
    EXPECT_THAT(rig.Ergo->Sent(), ElementsAre(Pair("rpmref", 60), Pair("kpm", 300), Pair("kpm", 600), Pair("kpm", 0),
                                              Pair("power", 50)));
    EXPECT_EQ(test->GetWorkload(), 600) << "the workload judged stays the test's";
}

TEST(AstrandTest, CooldownAfterASteadyStateInAProlongedMinute)
{
    TestRig rig;
    rig.HeartRate = StepTrace(140, 345, 146);
    auto test = Started(rig, {.cooldown = true});
    rig.RunTo(*test, 411);
    // The steady state at 410, inside the prolonged minute, starts the cool-down there.
    EXPECT_THAT(rig.EventsBetween(410, 411), ElementsAre(Event{TestEvent::MinuteHeartRate, 146}, Event{TestEvent::CooldownStart, 146}));
    rig.RunTo(*test, 470);
    // The prolonged end at 420 passes with no event, and the cool-down finishes 60 s after its
    // start, at 470.
    EXPECT_THAT(rig.CodesAt(420), ::testing::IsEmpty());
    EXPECT_THAT(rig.EventsAt(470), ElementsAre(Event{TestEvent::CooldownFinish, 0}));
    EXPECT_EQ(rig.Half(*test).Code, TestEvent::Passed);
}

TEST(AstrandTest, AStopGivesFailedBeforeTheCooldownAndTheSteadyResultDuringIt)
{
    {
        TestRig rig;
        rig.HeartRate = Constant(143);
        auto test = Started(rig, {.cooldown = true});
        rig.RunTo(*test, 359);
        // Stopping one second before the verdict gives Failed.
        test->RequestStop();
        EXPECT_EQ(rig.Half(*test).Code, TestEvent::Failed);
    }
    {
        TestRig rig;
        rig.HeartRate = Constant(143);
        auto test = Started(rig, {.cooldown = true});
        // Here the stop comes at 390, thirty seconds into the cool-down.
        rig.RunTo(*test, 390);
        test->RequestStop();
        // The screen sees "not completed" and takes the value; the code must not turn into a failure later.
        for (int i = 0; i < 4; ++i) {
            const TestStatus status = rig.Half(*test);
            EXPECT_EQ(status.Code, TestEvent::Passed);
            EXPECT_EQ(status.Value, 143);
            EXPECT_FALSE(test->IsCompleted());
        }
    }
    {
        TestRig rig;
        rig.HeartRate = Constant(150); // above the 300-kpm window of a man
        auto test = Started(rig, {.cooldown = true, .workload = 300});
        rig.RunTo(*test, 390);
        test->RequestStop();
        // An out-of-window verdict likewise survives a stop during the cool-down, on every read.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(rig.Half(*test).Code, TestEvent::HeartRateAbove);
    }
}

TEST(AstrandTest, AutomaticControlJudgesTheFirstMinute)
{
    struct Case
    {
        int32_t female;
        int32_t age;
        int32_t workload;
        int32_t bpm;
        std::vector<Event> at60;
    };
    // For a 40-year-old man at 600 kpm, 98 gives a rise of 300, 100 to 105 a rise of 150, 106
    // keep, and 120 done. A woman at 750 gets only 150 and at 900 nothing, the top of her grid. At
    // age 60, 89 still rises by 300 and 112 is done.
    const std::vector<Case> cases = {
        {0, 40, 600, 98, {{TestEvent::ControlRise, 300}, {TestEvent::MinuteHeartRate, 98}}},
        {0, 40, 600, 100, {{TestEvent::ControlRise, 150}, {TestEvent::MinuteHeartRate, 100}}},
        {0, 40, 600, 105, {{TestEvent::ControlRise, 150}, {TestEvent::MinuteHeartRate, 105}}},
        {0, 40, 600, 106, {{TestEvent::ControlKeep, 0}, {TestEvent::MinuteHeartRate, 106}}},
        {0, 40, 600, 120, {{TestEvent::ControlDone, 0}, {TestEvent::MinuteHeartRate, 120}}},
        {1, 40, 750, 98, {{TestEvent::ControlRise, 150}, {TestEvent::MinuteHeartRate, 98}}},
        {1, 40, 900, 98, {{TestEvent::ControlAtMaximum, 0}, {TestEvent::MinuteHeartRate, 98}}},
        {0, 60, 600, 89, {{TestEvent::ControlRise, 300}, {TestEvent::MinuteHeartRate, 89}}},
        {0, 60, 600, 112, {{TestEvent::ControlDone, 0}, {TestEvent::MinuteHeartRate, 112}}},
    };
    for (const Case &c : cases) {
        TestRig rig;
        rig.HeartRate = Constant(c.bpm);
        auto test = Started(rig, {.female = c.female, .age = c.age, .automatic = true, .workload = c.workload});
        rig.RunTo(*test, 1);
        EXPECT_THAT(rig.EventsAt(1), ElementsAre(Event{TestEvent::ControlStart, 0}));
        rig.RunTo(*test, 61);
        // At 60 the control verdict precedes the minute heart rate.
        EXPECT_EQ(rig.EventsAt(60), c.at60) << c.female << " age " << c.age << " at " << c.workload << ", " << c.bpm;
        EXPECT_EQ(test->GetWorkload(), c.workload) << "the control only announces";
    }
}

TEST(AstrandTest, AutomaticControlEndsForGoodOnDone)
{
    TestRig rig;
    rig.HeartRate = Constant(112);
    auto test = Started(rig, {.age = 60, .automatic = true});
    rig.RunTo(*test, 360);
    std::vector<Event> control;
    for (const auto &tick : rig.Events())
        if (IsControlEvent(tick.Code) || tick.Code == TestEvent::ControlStart)
            control.emplace_back(tick.Second, tick.Code);
    // After ControlDone at 60 no control event follows, and the end stays at 360.
    EXPECT_EQ(control, (std::vector<Event>{{1, TestEvent::ControlStart}, {60, TestEvent::ControlDone}}));
    EXPECT_EQ(test->GetDuration(), 360);
}

TEST(AstrandTest, AutomaticControlAtThreeMinutesMovesTheEndAndTheLock)
{
    TestRig rig;
    // Minute means: 110 (keep), 114 (rise 150), 118 (rise 150, end moves to 420).
    rig.HeartRate = [](int32_t s) {
        // Only seconds 55–59 and 115–119 differ from 118, so each minute's judgement rests on its
        // last five readings.
        if (s >= 55 && s <= 59)
            return 110;
        if (s >= 115 && s <= 119)
            return 114;
        return 118;
    };
    auto test = Started(rig, {.automatic = true});
    rig.RunTo(*test, 239);
    EXPECT_EQ(rig.EventsAt(60).front(), (Event{TestEvent::ControlKeep, 0}));
    EXPECT_EQ(rig.EventsAt(120).front(), (Event{TestEvent::ControlRise, 150}));
    EXPECT_EQ(rig.EventsAt(180).front(), (Event{TestEvent::ControlRise, 150}));
    EXPECT_THAT(rig.CodesAt(180), ::testing::Not(::testing::Contains(TestEvent::WorkloadLocked)));
    // The third rise, at 180, moves the end to 420 and the lock with it, to 240.
    EXPECT_EQ(test->GetDuration(), 420);
    EXPECT_TRUE(test->SetWorkload(750));
    rig.RunTo(*test, 240);
    // SetWorkload still succeeds at 240 itself, the second the lock is announced; it is refused
    // only from 241.
    EXPECT_TRUE(test->SetWorkload(900));
    EXPECT_THAT(rig.CodesAt(240), ::testing::Contains(TestEvent::WorkloadLocked));
    rig.RunTo(*test, 241);
    EXPECT_FALSE(test->SetWorkload(1050));
    EXPECT_EQ(test->GetWorkload(), 900);
    // Only Start and the accepted SetWorkload calls reach the ergometer. The announced rises and
    // the refused 1050 send nothing.
    EXPECT_THAT(rig.Ergo->Sent("kpm"), ElementsAre(Pair("kpm", 300), Pair("kpm", 600), Pair("kpm", 750), Pair("kpm", 900)));
}

TEST(AstrandTest, TheWorkloadGridOfEachSex)
{
    struct Case
    {
        int32_t female;
        int32_t workload;
        bool accepted;
    };
    // The cases put men on 300 to 1500 in steps of 150 and women on values from 375 to 900.
    // Off-grid, out-of-range, zero and negative workloads are refused.
    const std::vector<Case> cases = {
        {0, 300, true},  {0, 375, false}, {0, 450, true},  {0, 1500, true}, {0, 1650, false},
        {0, 150, false}, {0, 0, false},   {0, -300, false}, {1, 375, true},  {1, 900, true},
        {1, 975, false}, {1, 225, false}, {1, 400, false},
    };
    for (const Case &c : cases) {
        TestRig rig;
        AstrandTest test("COM1", 60, c.female, 40, false, false, rig.Environment());
        ASSERT_TRUE(rig.Start(test));
        EXPECT_EQ(test.SetWorkload(c.workload), c.accepted) << c.female << " " << c.workload;
        // A refused workload leaves the 300 held after Start, for women too.
        EXPECT_EQ(test.GetWorkload(), c.accepted ? c.workload : 300);
        int32_t low = -1, high = -1;
        // GetHeartRateRange leaves low at -1 when the workload has no window.
        test.GetHeartRateRange(low, high, c.female, c.workload);
        EXPECT_EQ(low == -1, !c.accepted) << "the window exists exactly on the grid";
    }
}

TEST(AstrandTest, TheWorkloadLocksAtDurationMinus180)
{
    TestRig rig;
    rig.HeartRate = Constant(140);
    auto test = Started(rig, {});
    // With the end at 360, the lock falls at 180: SetWorkload still works in that second and fails
    // from 181 on.
    rig.RunTo(*test, 180);
    EXPECT_TRUE(test->SetWorkload(750));
    EXPECT_THAT(rig.CodesAt(180), ::testing::Contains(TestEvent::WorkloadLocked));
    rig.RunTo(*test, 181);
    EXPECT_FALSE(test->SetWorkload(900));
    EXPECT_EQ(test->GetWorkload(), 750);
}

TEST(AstrandTest, LimitIncreaseKeepsTheWorkloadWithinTheMaximum)
{
    TestRig rig;
    AstrandTest man("COM1", 60, 0, 40, false, false, rig.Environment());
    man.SetWorkload(1350);
    int32_t rise = 300;
    // From 1350, a man's top of 1500 leaves room for 150. A larger rise is cut to fit and reported
    // false; one that already fits is kept and reported true.
    EXPECT_FALSE(man.LimitIncrease(rise));
    EXPECT_EQ(rise, 150);
    rise = 150;
    EXPECT_TRUE(man.LimitIncrease(rise));
    EXPECT_EQ(rise, 150);

    AstrandTest woman("COM1", 60, 1, 40, false, false, rig.Environment());
    woman.SetWorkload(900);
    rise = 150;
    // A woman already at 900 gets no rise at all.
    EXPECT_FALSE(woman.LimitIncrease(rise));
    EXPECT_EQ(rise, 0);
}

TEST(AstrandTest, TheTestNeverBeeps)
{
    TestRig rig;
    // A nonzero version gives the device a protocol object. The run then covers the control, the
    // verdict and the whole cool-down without a single beep.
    rig.Ergo->Version = 3;
    rig.HeartRate = Constant(98);
    auto test = Started(rig, {.automatic = true, .cooldown = true});
    rig.RunTo(*test, 430);
    EXPECT_EQ(rig.Beeps, 0);
}
