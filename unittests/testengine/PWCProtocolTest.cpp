/*
 * Builds PWCTest the way the screen does and advances it with TestRig. The workload rises by the
 * increment every 120 s until a stage's heart rate reaches the target. Reaching it after the first
 * stage ends the test with code 14, while reaching it within the first stage fails the test.
 * Powers reads the power commands from rig.Ergo->Sent, and events and beeps come from the rig.
 */
#include "TestRig.h"

#include "testengine/PWCTest.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::ElementsAre;
using Pair = std::pair<std::string, int32_t>;
using Event = std::pair<int32_t, int32_t>;

namespace {

struct Settings
{
    uint32_t target = 130;
    int32_t start = 50;
    int32_t increment = 25;
    int32_t period = 120;
};

// Set up and started as the screen does: the four values, Start, then the start workload.
std::unique_ptr<PWCTest> Started(TestRig &rig, const Settings &s)
{
    auto test = std::make_unique<PWCTest>("COM1", 60, 0, false, rig.Environment());
    test->SetTargetHeartRate(s.target);
    test->SetWorkloadIncrement(s.increment);
    test->SetStartWorkload(s.start);
    test->SetStagePeriod(s.period);
    EXPECT_TRUE(rig.Start(*test));
    // This repeat of the start workload is why Powers begins with two equal values.
    test->SetWorkload(s.start);
    return test;
}

std::vector<int32_t> Powers(const TestRig &rig)
{
    std::vector<int32_t> out;
    for (const auto &[name, value] : rig.Ergo->Sent("power"))
        out.push_back(value);
    return out;
}

// Mean of each 120-s stage's end: 110, 125, then 135.
int32_t ThreeStages(int32_t s)
{
    return s <= 120 ? 110 : s <= 240 ? 125 : 135;
}

} // namespace

TEST(PWCTest, StagesRiseUntilTheTargetIsReachedAfterTheFirstStage)
{
    TestRig rig;
    rig.HeartRate = ThreeStages;
    auto test = Started(rig, {});
    rig.RunTo(*test, 360);

    // Start sends 50 and the screen sends 50, then the workload rises to 75 at 120 s and 100 at
    // 240 s. Stage three ends at 360 s with 135 ≥ 130, so code 14 appears there in place of a
    // minute event and no fourth rise follows.
    EXPECT_EQ(Powers(rig), (std::vector<int32_t>{50, 50, 75, 100}));
    std::vector<Event> events;
    for (const auto &tick : rig.Events())
        events.emplace_back(tick.Second, tick.Code);
    EXPECT_EQ(events, (std::vector<Event>{{60, 4}, {120, 4}, {180, 4}, {240, 4}, {300, 4}, {360, 14}}));
    EXPECT_EQ(test->GetPreviousStageWorkload(), 75);
    EXPECT_EQ(test->GetPreviousStageHeartRate(), 125u);
    EXPECT_EQ(test->GetStageHeartRate(), 135u);
    EXPECT_EQ(test->GetWorkload(), 100);
    EXPECT_FALSE(test->IsCompleted());

    // After its own end the result carries no event.
    EXPECT_EQ(rig.Half(*test).Code, TestEvent::None);
    EXPECT_EQ(rig.Ticks.back().Second, 360);
    // Once the test has ended, Half reports None, no tick past 360 s is recorded, and the last
    // power sent is 50 again.
    EXPECT_EQ(Powers(rig).back(), 50);
}

TEST(PWCTest, TheTargetReachedInTheFirstStageFails)
{
    struct Case
    {
        uint32_t target;
        std::vector<Event> at120;
        bool ended;
    };
    // A heart rate that reaches the target in the first stage (110 against a target of 110 or 109)
    // fails at 120 s and keeps the workload at 50. With a target of 111, the minute event carries
    // 110 and the workload rises to 75.
    const std::vector<Case> cases = {
        {110, {{TestEvent::Failed, 0}}, true},
        {109, {{TestEvent::Failed, 0}}, true},
        {111, {{TestEvent::MinuteHeartRate, 110}}, false},
    };
    for (const Case &c : cases) {
        TestRig rig;
        rig.HeartRate = ThreeStages;
        auto test = Started(rig, {.target = c.target});
        rig.RunTo(*test, 120);
        rig.Half(*test);
        EXPECT_EQ(rig.EventsAt(120), c.at120) << "target " << c.target;
        EXPECT_EQ(test->GetWorkload(), c.ended ? 50 : 75);
    }
}

TEST(PWCTest, StageHeartRateStartsWithTheFirstSample)
{
    TestRig rig;
    // The stage heart rate takes the first sample, 72, at once. After 120 s the previous stage
    // still reports 72 and the new stage reports 100.
    rig.HeartRate = [](int32_t s) { return s == 1 ? 72 : 100; };
    auto test = Started(rig, {});
    rig.RunWholeTo(*test, 1);
    EXPECT_EQ(test->GetStageHeartRate(), 72u);
    rig.RunWholeTo(*test, 120);
    EXPECT_EQ(test->GetPreviousStageHeartRate(), 72u);
    EXPECT_EQ(test->GetStageHeartRate(), 100u);
}

TEST(PWCTest, TheStagePeriodIsKeptButStagesLast120Seconds)
{
    TestRig rig;
    rig.HeartRate = [](int32_t) { return 100; };
    // A 180-s period is stored and returned, yet the workload still rises at 120 and 240 s.
    auto test = Started(rig, {.period = 180});
    rig.RunWholeTo(*test, 240);
    EXPECT_EQ(Powers(rig), (std::vector<int32_t>{50, 50, 75, 100}));
    EXPECT_EQ(test->GetStagePeriod(), 180);
    EXPECT_EQ(test->GetTargetHeartRate(), 130u);
    EXPECT_EQ(test->GetWorkloadIncrement(), 25);
    EXPECT_EQ(test->GetStartWorkload(), 50);
}

TEST(PWCTest, WithoutAStartWorkloadTheFirstStageRunsAt300W)
{
    TestRig rig;
    PWCTest test("COM1", 60, 0, false, rig.Environment());
    // With nothing set, the start and current workloads read 300 and the other values 0, so Start
    // alone sends 300.
    EXPECT_EQ(test.GetWorkload(), 300);
    EXPECT_EQ(test.GetStartWorkload(), 300);
    EXPECT_EQ(test.GetTargetHeartRate(), 0u);
    EXPECT_EQ(test.GetWorkloadIncrement(), 0);
    EXPECT_EQ(test.GetPreviousStageWorkload(), 0);
    ASSERT_TRUE(rig.Start(test));
    EXPECT_EQ(Powers(rig), (std::vector<int32_t>{300}));
}

TEST(PWCTest, TheSupervisorsChangeHoldsUntilTheNextStage)
{
    TestRig rig;
    rig.HeartRate = [](int32_t) { return 100; };
    auto test = Started(rig, {});
    rig.RunWholeTo(*test, 30);
    // The 80 is sent and accepted, but GetWorkload stays 50, and the next stage computes 50 + 25 =
    // 75.
    EXPECT_TRUE(test->SetWorkload(80));
    EXPECT_EQ(test->GetWorkload(), 50);
    rig.RunWholeTo(*test, 120);
    EXPECT_EQ(Powers(rig), (std::vector<int32_t>{50, 50, 80, 75}));
}

TEST(PWCTest, VersionThreeMinimumAndItsBeeps)
{
    TestRig rig;
    rig.Ergo->Version = 3;
    rig.HeartRate = [](int32_t) { return 100; };
    auto test = Started(rig, {.start = 10, .increment = 3});
    EXPECT_EQ(rig.Beeps, 1) << "Begin raised 10 to 15; the screen's 10 right after does not beep again";
    rig.RunWholeTo(*test, 240);
    EXPECT_EQ(rig.Beeps, 1) << "13 W at 120 s continues the run below the minimum";
    EXPECT_TRUE(test->SetWorkload(12));
    EXPECT_EQ(rig.Beeps, 2);
    // At 120 s, 10 + 3 = 13 is raised to 15. At 240 s, 16 goes out unchanged and ends the run
    // below the minimum, so the later request of 12 is raised to 15 and starts a new run.
    EXPECT_EQ(Powers(rig), (std::vector<int32_t>{15, 15, 15, 16, 15}));
    rig.RunWholeTo(*test, 242);
    std::vector<int32_t> minimums;
    for (const auto &tick : rig.Events())
        if (tick.Code == TestEvent::MinimumWorkload)
            minimums.push_back(tick.Second);
    // Each of the two beeps logged one MinimumWorkload event.
    EXPECT_EQ(minimums.size(), 2u);
}

TEST(PWCTest, OtherVersionsTakeLowWorkloadsAsTheyAreButNeverANegativeOne)
{
    TestRig rig;
    // An increment of −20 makes the 120-s stage compute −10, which GetWorkload reports while the
    // ergometer receives 0. Outside version 3, the requests of 5 and 0 go out unchanged and
    // nothing beeps.
    auto test = Started(rig, {.start = 10, .increment = -20});
    EXPECT_TRUE(test->SetWorkload(5));
    EXPECT_TRUE(test->SetWorkload(0));
    rig.HeartRate = [](int32_t) { return 100; };
    rig.RunWholeTo(*test, 120);
    EXPECT_EQ(test->GetWorkload(), -10) << "the protocol's value as computed";
    EXPECT_EQ(Powers(rig), (std::vector<int32_t>{10, 10, 5, 0, 0}));
    EXPECT_EQ(rig.Beeps, 0);
}

TEST(PWCTest, AStopAlwaysFails)
{
    TestRig rig;
    rig.HeartRate = [](int32_t) { return 100; };
    auto test = Started(rig, {.target = 200});
    // A target of 200 is never reached, so only the stop ends the test. The test reports Failed on
    // each Whole call, while IsCompleted stays false.
    rig.RunWholeTo(*test, 500);
    test->RequestStop();
    EXPECT_EQ(rig.Whole(*test).Code, TestEvent::Failed);
    EXPECT_EQ(rig.Whole(*test).Code, TestEvent::Failed);
    EXPECT_FALSE(test->IsCompleted());
}
