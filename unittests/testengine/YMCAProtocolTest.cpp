/*
 * Checks the YMCA protocol through TestRig: the stage 2 workload chosen by the stage 1 heart rate,
 * the stage 3 workload chosen by the stage 2 workload and heart rate, ending after stage 2, the
 * supervisor's limit, stops, the cool-down and the stage getters. Started only starts the test and
 * sets no workload itself. Stages scripts one heart rate per three-minute stage, with a default
 * for stage 3.
 */
#include "TestRig.h"

#include "testengine/YMCATest.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::ElementsAre;
using Pair = std::pair<std::string, int32_t>;
using Event = std::pair<int32_t, int32_t>;

namespace {

std::unique_ptr<YMCATest> Started(TestRig &rig, int32_t female, bool cooldown = false)
{
    auto test = std::make_unique<YMCATest>("COM1", 60, female, cooldown, rig.Environment());
    EXPECT_TRUE(rig.Start(*test));
    return test;
}

// Stage 1 reads h1, stage 2 h2, stage 3 h3 (a stage's last 15 s give its mean).
std::function<int32_t(int32_t)> Stages(int32_t h1, int32_t h2, int32_t h3 = 130)
{
    // The rig samples second s, so seconds 1 to 180 read h1 and 181 to 360 read h2.
    return [=](int32_t s) { return s <= 180 ? h1 : s <= 360 ? h2 : h3; };
}

} // namespace

TEST(YMCATest, StageTwoWorkloadByStageOneHeartRate)
{
    struct Case
    {
        int32_t female;
        int32_t h1;
        uint32_t stage2;
    };
    // For a man, 89 gives 900, 90 to 105 give 750, and 106 to 110 give 600. For a woman, 102 gives
    // 450 and 103 gives 300.
    const std::vector<Case> cases = {
        {0, 89, 900}, {0, 90, 750}, {0, 105, 750}, {0, 106, 600}, {0, 110, 600},
        {1, 102, 450}, {1, 103, 300},
    };
    for (const Case &c : cases) {
        TestRig rig;
        rig.HeartRate = Stages(c.h1, 120);
        auto test = Started(rig, c.female);
        // Whole-second ticks hand out the workload at 180 and the heart rate a tick later at 181,
        // so 181 is the first second by which both have shown.
        rig.RunWholeTo(*test, 181);
        EXPECT_EQ(test->GetStageWorkload(2), c.stage2) << (c.female ? "woman " : "man ") << c.h1;
        EXPECT_EQ(test->GetStageHeartRate(1), static_cast<uint32_t>(c.h1));
        EXPECT_EQ(rig.EventsAt(181), (std::vector<Event>{{TestEvent::MinuteHeartRate, c.h1}}));
        EXPECT_EQ(rig.EventsAt(180), (std::vector<Event>{{TestEvent::NextStageWorkload, static_cast<int32_t>(c.stage2)}}));
        // The first kpm is the start workload, 300 for a man and 150 for a woman, and the second
        // is stage 2's.
        EXPECT_THAT(rig.Ergo->Sent("kpm"),
                    ElementsAre(Pair("kpm", c.female ? 150 : 300), Pair("kpm", static_cast<int32_t>(c.stage2))));
    }
}

TEST(YMCATest, StageThreeWorkloadByStageTwoWorkloadAndHeartRate)
{
    struct Case
    {
        int32_t female;
        int32_t h1;
        int32_t h2;
        uint32_t stage2;
        uint32_t stage3;
    };
    // A man at 750 gets 1200 below 120, 1050 from 120 to 135, and 900 from 136. Higher stage 2
    // heart rates step stage 3 down by 150 in every row.
    const std::vector<Case> cases = {
        {0, 100, 119, 750, 1200}, {0, 100, 120, 750, 1050}, {0, 100, 135, 750, 1050}, {0, 100, 136, 750, 900},
        {0, 110, 119, 600, 1050}, {0, 110, 136, 600, 750},  {0, 80, 119, 900, 1350},  {0, 80, 125, 900, 1200},
        {1, 105, 122, 300, 600},  {1, 105, 123, 300, 450},  {1, 100, 137, 450, 750},  {1, 100, 138, 450, 600},
    };
    for (const Case &c : cases) {
        TestRig rig;
        rig.HeartRate = Stages(c.h1, c.h2);
        auto test = Started(rig, c.female);
        // Stepping to 362 includes the stage 3 workload event at 360 and the heart rate event at
        // 361.
        rig.RunWholeTo(*test, 362);
        EXPECT_EQ(test->GetStageWorkload(2), c.stage2);
        EXPECT_EQ(test->GetStageWorkload(3), c.stage3) << (c.female ? "woman " : "man ") << c.stage2 << " " << c.h2;
        EXPECT_EQ(rig.EventsBetween(360, 361),
                  (std::vector<Event>{{TestEvent::NextStageWorkload, static_cast<int32_t>(c.stage3)},
                                      {TestEvent::MinuteHeartRate, c.h2}}));
        EXPECT_EQ(rig.Ergo->Sent("kpm").back(), (Pair{"kpm", static_cast<int32_t>(c.stage3)}));
    }
}

TEST(YMCATest, AStageOneHeartRateAbove110EndsTheTestAfterStageTwo)
{
    {
        TestRig rig;
        rig.HeartRate = Stages(110, 125, 135);
        auto test = Started(rig, 0);
        // At 110 the test runs all three stages, and the tick after 540 passes with the stage 3
        // heart rate.
        rig.RunWholeTo(*test, 540);
        EXPECT_THAT(rig.CodesAt(180), ::testing::Not(::testing::Contains(TestEvent::FinishAfterSecondStage)));
        EXPECT_EQ(rig.Whole(*test).Code, TestEvent::Passed);
        EXPECT_EQ(rig.Ticks.back().Value, 135);
        EXPECT_EQ(rig.Ticks.back().Second, 540);
    }
    {
        TestRig rig;
        rig.HeartRate = Stages(111, 125);
        auto test = Started(rig, 0);
        rig.RunWholeTo(*test, 360);
        // At 111, FinishAfterSecondStage comes first at 180, and the stage 2 workload and heart
        // rate follow a second apart.
        EXPECT_EQ(rig.EventsBetween(180, 182), (std::vector<Event>{{TestEvent::FinishAfterSecondStage, 0},
                                                                   {TestEvent::NextStageWorkload, 600},
                                                                   {TestEvent::MinuteHeartRate, 111}}));
        // The tick after 360 ends the test, with the stage 2 heart rate as its value and stage 3
        // left at zero.
        const TestStatus final = rig.Whole(*test);
        EXPECT_EQ(final.Data.Second, 360);
        EXPECT_EQ(final.Code, TestEvent::Passed);
        EXPECT_EQ(final.Value, 125);
        EXPECT_EQ(test->GetStageWorkload(3), 0u);
        EXPECT_EQ(test->GetStageHeartRate(3), 0u);
        EXPECT_EQ(test->GetStageHeartRate(2), 125u);
    }
    {
        // With half-second ticks the order seen at 180 is 12, then 4 (newest, whole minute), then 2.
        TestRig rig;
        rig.HeartRate = Stages(115, 125);
        auto test = Started(rig, 1);
        // Two half ticks a second let all three events land within 180 and 181, in a different
        // order than whole ticks give.
        rig.RunTo(*test, 181);
        EXPECT_EQ(rig.EventsBetween(180, 181), (std::vector<Event>{{TestEvent::FinishAfterSecondStage, 0},
                                                                   {TestEvent::MinuteHeartRate, 115},
                                                                   {TestEvent::NextStageWorkload, 300}}));
    }
}

TEST(YMCATest, TheSupervisorsWorkloadIsLimitedTo1350)
{
    TestRig rig;
    rig.Ergo->Version = 3;
    auto test = Started(rig, 0);
    // Even on version 3, 0 is sent unchanged and no beep sounds. The limit applies only above
    // 1350.
    EXPECT_TRUE(test->SetWorkload(1350));
    EXPECT_FALSE(test->SetWorkload(1351));
    EXPECT_TRUE(test->SetWorkload(0));
    EXPECT_THAT(rig.Ergo->Sent("kpm"), ElementsAre(Pair("kpm", 300), Pair("kpm", 1350), Pair("kpm", 0)));
    EXPECT_EQ(test->GetStageWorkload(1), 300u) << "the stage values are the protocol's";
    EXPECT_EQ(rig.Beeps, 0);
}

TEST(YMCATest, AStopBeforeSecond360FailsAndLaterCountsAsSuccess)
{
    struct Case
    {
        int32_t stopAt;
        int32_t code;
        int32_t value;
    };
    // A stop before 360 fails with value 0. From 360 on it passes with the stage 2 heart rate, 125
    // here.
    for (const Case &c : {Case{100, TestEvent::Failed, 0}, Case{359, TestEvent::Failed, 0},
                          Case{360, TestEvent::Passed, 125}, Case{450, TestEvent::Passed, 125}}) {
        TestRig rig;
        rig.HeartRate = Stages(100, 125);
        auto test = Started(rig, 0);
        rig.RunWholeTo(*test, c.stopAt);
        test->RequestStop();
        const TestStatus status = rig.Whole(*test);
        EXPECT_EQ(status.Code, c.code) << "stop at " << c.stopAt;
        EXPECT_EQ(status.Value, c.value) << "stop at " << c.stopAt;
    }
}

TEST(YMCATest, Cooldown)
{
    struct Case
    {
        int32_t version;
        int32_t h1;
        int32_t start;
        std::vector<Event> events;
        Pair command;
    };
    // With h1 at 100 the cool-down starts after stage 3 at 540. With 111 it starts at 360.
    const std::vector<Case> cases = {
        {3, 100, 540, {{TestEvent::MinimumWorkload, 15}, {TestEvent::MinuteHeartRate, 135}, {TestEvent::CooldownStart, 135}},
         {"power", 15}},
        {10, 100, 540, {{TestEvent::MinuteHeartRate, 135}, {TestEvent::CooldownStart, 135}}, {"kpm", 0}},
        // Ending after stage 2: the cool-down starts at 360 with the stage-2 heart rate.
        {10, 111, 360, {{TestEvent::MinuteHeartRate, 125}, {TestEvent::CooldownStart, 125}}, {"kpm", 0}},
    };
    for (const Case &c : cases) {
        TestRig rig;
        rig.Ergo->Version = c.version;
        rig.HeartRate = Stages(c.h1, 125, 135);
        auto test = Started(rig, 0, true);
        // Stopping one second short checks that nothing has completed before the cool-down starts.
        rig.RunWholeTo(*test, c.start - 1);
        EXPECT_FALSE(test->IsCompleted());
        const size_t sentBefore = rig.Ergo->Commands.size();
        rig.RunWholeTo(*test, c.start + 60);
        EXPECT_TRUE(test->IsCompleted());
        EXPECT_EQ(rig.EventsBetween(c.start, c.start + 59), c.events) << "version " << c.version;
        EXPECT_EQ(rig.EventsAt(c.start + 60), (std::vector<Event>{{TestEvent::CooldownFinish, 0}}));
        EXPECT_EQ(rig.Ergo->Sent()[sentBefore], c.command);
        EXPECT_EQ(rig.Beeps, 0);
        const TestStatus final = rig.Whole(*test);
        EXPECT_EQ(final.Code, TestEvent::Passed);
        // The final value is the heart rate carried by CooldownStart.
        EXPECT_EQ(final.Value, c.events.back().second);
    }
}

TEST(YMCATest, AStopDuringTheCooldownIsASuccessOnEveryTick)
{
    TestRig rig;
    rig.HeartRate = Stages(100, 125, 135);
    auto test = Started(rig, 0, true);
    // 570 s lies inside the cool-down of 540 to 600.
    rig.RunWholeTo(*test, 570);
    test->RequestStop();
    for (int i = 0; i < 3; ++i) {
        const TestStatus status = rig.Whole(*test);
        EXPECT_EQ(status.Code, TestEvent::Passed);
        EXPECT_EQ(status.Value, 135);
        EXPECT_FALSE(test->IsCompleted());
    }
}

TEST(YMCATest, StageGettersOutsideOneToThree)
{
    TestRig rig;
    auto test = Started(rig, 0);
    EXPECT_EQ(test->GetStageWorkload(0), 0u);
    EXPECT_EQ(test->GetStageWorkload(4), 0u);
    EXPECT_EQ(test->GetStageHeartRate(-1), 0u);
    // Stage 1 of a man is 300 kpm right after Start.
    EXPECT_EQ(test->GetStageWorkload(1), 300u);
}
