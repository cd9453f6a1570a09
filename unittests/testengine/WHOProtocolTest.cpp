/*
 * Checks the WHO protocol through TestRig: stage workloads and target heart rates per person,
 * RoundToFive, the event timeline, the windows in which the supervisor may change the workload,
 * the minimum raise on version 3, the cool-down and stops. Who builds a test on the rig's fakes.
 * Started also sets the formula's workload, as the screen does. Each case uses a fresh rig, so
 * scripted heart rates, Ticks and the sent commands never carry over from one case to the next.
 */
#include "TestRig.h"

#include "testengine/WHOTest.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::ElementsAre;
using Pair = std::pair<std::string, int32_t>;
using Event = std::pair<int32_t, int32_t>;

namespace {

// The fields are in the order female, age, height, weight, but Who passes the weight before the
// age and height.
struct Person
{
    int32_t female;
    uint32_t age;
    uint32_t height;
    uint32_t weight;
};

constexpr Person kMan30{0, 30, 180, 80}; // 115, 160, 200 W

std::unique_ptr<WHOTest> Who(TestRig &rig, const Person &p, bool cooldown = false)
{
    return std::make_unique<WHOTest>("COM1", 60, p.female, p.weight, p.age, p.height, cooldown, rig.Environment());
}

// Started as the screen does: Start, then the workload it shows (the formula's).
std::unique_ptr<WHOTest> Started(TestRig &rig, const Person &p, bool cooldown = false)
{
    auto test = Who(rig, p, cooldown);
    EXPECT_TRUE(rig.Start(*test));
    // CalculateWorkload can be negative, -15 in one case below, and SetWorkload takes an unsigned
    // value, so it is clamped to 0.
    test->SetWorkload(static_cast<uint32_t>(std::max(0, test->CalculateWorkload())));
    return test;
}

} // namespace

TEST(WHOTest, StageWorkloadsAndTargetHeartRatesFollowThePerson)
{
    struct Case
    {
        Person person;
        std::vector<int32_t> workloads;
        std::vector<int32_t> targets;
        std::vector<int32_t> sent; // what the bike got from the protocol at 0, 1, 240 and 480 s
    };
    // Each case reads all three stages under a constant heart rate of 120, so the targets depend
    // on the person alone.
    const std::vector<Case> cases = {
        {{0, 30, 180, 80}, {115, 160, 200}, {130, 150, 165}, {115, 115, 160, 200}},
        {{1, 40, 165, 60}, {55, 80, 100}, {125, 140, 160}, {55, 55, 80, 100}},
        {{0, 55, 170, 95}, {80, 110, 140}, {115, 130, 145}, {80, 80, 110, 140}},
        {{1, 25, 170, 55}, {70, 95, 120}, {135, 150, 170}, {70, 70, 95, 120}},
        // The formula goes negative: the stage values stay, the bike gets 0.
        {{1, 80, 160, 100}, {-15, -15, -10}, {95, 110, 125}, {0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        TestRig rig;
        rig.HeartRate = [](int32_t) { return 120; };
        auto test = Who(rig, c.person);
        std::vector<int32_t> workloads, targets;
        ASSERT_TRUE(rig.Start(*test));
        // RunWholeTo with 0 ticks nothing, so the first sample is taken just after Start.
        for (int32_t second : {0, 240, 480}) {
            rig.RunWholeTo(*test, second);
            workloads.push_back(test->CalculateWorkload());
            targets.push_back(test->CalculateTargetHeartRate());
        }
        EXPECT_EQ(workloads, c.workloads) << "age " << c.person.age;
        EXPECT_EQ(targets, c.targets) << "age " << c.person.age;
        for (int16_t stage = 1; stage <= 3; ++stage)
            EXPECT_EQ(test->GetStageWorkload(stage), c.workloads[static_cast<size_t>(stage - 1)]);
        std::vector<int32_t> sent;
        for (const auto &[name, value] : rig.Ergo->Sent("power"))
            sent.push_back(value);
        EXPECT_EQ(sent, c.sent);
        // The event at second 2 carries the value before clamping: -15 in the last case, while the
        // bike got 0.
        EXPECT_EQ(rig.EventsAt(2), (std::vector<Event>{{TestEvent::StageWorkload, c.workloads[0]}}))
            << "event 1 carries the stage value as computed";
    }
}

TEST(WHOTest, RoundToFive)
{
    // Negatives are not mirrored: 3 goes to 5 but -3 goes to 0, and -13 goes to -10 while -18 goes
    // to -15.
    const std::vector<std::pair<int32_t, int32_t>> cases = {
        {0, 0}, {1, 0}, {2, 0}, {3, 5}, {4, 5}, {5, 5}, {117, 115}, {159, 160}, {201, 200},
        {-1, 0}, {-2, 0}, {-3, 0}, {-12, -10}, {-13, -10}, {-18, -15}, {-15, -15},
    };
    for (const auto &[n, rounded] : cases)
        EXPECT_EQ(RoundToFive(n), rounded) << n;
}

TEST(WHOTest, TheStageTimelineAndItsEvents)
{
    TestRig rig;
    // 110 bpm up to 240 s, 125 up to 480 s, then 140, so each stage has one value.
    rig.HeartRate = [](int32_t s) { return s <= 240 ? 110 : s <= 480 ? 125 : 140; };
    auto test = Started(rig, kMan30);
    rig.RunWholeTo(*test, 720);

    // Whole-second ticks hand the queue out one event a second, in queue order.
    std::vector<std::tuple<int32_t, int32_t, int32_t>> expected = {
        {1, 6, 0}, {2, 1, 115}, {30, 5, 0},
        {60, 4, 110}, {120, 4, 110}, {180, 4, 110},
        {240, 4, 110}, {241, 6, 0}, {242, 1, 160}, {270, 5, 0},
        {300, 4, 125}, {360, 4, 125}, {420, 4, 125},
        {480, 4, 125}, {481, 6, 0}, {482, 1, 200}, {510, 5, 0},
        {540, 4, 140}, {600, 4, 140}, {660, 4, 140},
    };
    // Code 4 recurs every 60 s with that minute's scripted heart rate. Each stage change at 240
    // and 480 queues codes 6, 1 and 5 a second or more apart.
    std::vector<std::tuple<int32_t, int32_t, int32_t>> events;
    for (const auto &tick : rig.Events())
        events.emplace_back(tick.Second, tick.Code, tick.Value);
    EXPECT_EQ(events, expected);
    // 720 stepped seconds are not yet completion. The next tick gives Passed with the last heart
    // rate.
    EXPECT_FALSE(test->IsCompleted());

    const TestStatus final = rig.Whole(*test);
    EXPECT_EQ(final.Code, TestEvent::Passed);
    EXPECT_EQ(final.Value, 140);
    EXPECT_EQ(test->GetStageHeartRate(1), 110u);
    EXPECT_EQ(test->GetStageHeartRate(2), 125u);
    EXPECT_EQ(test->GetStageHeartRate(3), 140u);
    // Stages outside 1 to 3 read as zero for both getters.
    EXPECT_EQ(test->GetStageHeartRate(0), 0u);
    EXPECT_EQ(test->GetStageHeartRate(4), 0u);
    EXPECT_EQ(test->GetStageWorkload(0), 0);
    EXPECT_EQ(test->GetStageWorkload(4), 0);
}

TEST(WHOTest, TheSupervisorMayChangeTheWorkloadOnlyInTheWindows)
{
    struct Case
    {
        int32_t second; // after this second was stepped
        uint32_t request;
        bool accepted;
    };
    // The accepted cases fall in 0 to 29, 240 to 269 and 480 to 509. Even inside a window, 701 at
    // 0 and 115 at 250 are refused.
    const std::vector<Case> cases = {
        {0, 700, true},  {0, 701, false}, {29, 120, true},  {30, 120, false}, {100, 120, false},
        {240, 120, true}, {250, 115, false}, {250, 120, true}, {269, 300, true}, {270, 300, false},
        {300, 120, false}, {480, 160, false}, {509, 165, true}, {510, 165, false}, {600, 300, false},
    };
    for (const Case &c : cases) {
        TestRig rig;
        auto test = Started(rig, kMan30);
        rig.RunWholeTo(*test, c.second);
        // Counting power commands before the request shows that a refusal sends nothing at all.
        const size_t sentBefore = rig.Ergo->Sent("power").size();
        EXPECT_EQ(test->SetWorkload(c.request), c.accepted) << c.request << " W at " << c.second;
        EXPECT_EQ(rig.Ergo->Sent("power").size(), sentBefore + (c.accepted ? 1 : 0)) << "refused: nothing set";
        // Below 240 is stage 1, below 480 stage 2, otherwise stage 3.
        const int16_t stage = c.second < 240 ? 1 : c.second < 480 ? 2 : 3;
        if (c.accepted) {
            EXPECT_EQ(test->GetStageWorkload(stage), static_cast<int32_t>(c.request));
        }
    }
}

TEST(WHOTest, SecondOneSetsTheFormulaWorkloadAgain)
{
    TestRig rig;
    auto test = Who(rig, kMan30);
    ASSERT_TRUE(rig.Start(*test));
    // The request before the first tick is sent, then replaced at second 1 by the formula's 115,
    // giving the power sequence 115, 150, 115.
    EXPECT_TRUE(test->SetWorkload(150));
    rig.RunWholeTo(*test, 1);
    EXPECT_EQ(test->GetStageWorkload(1), 115);
    EXPECT_THAT(rig.Ergo->Sent("power"), ElementsAre(Pair("power", 115), Pair("power", 150), Pair("power", 115)));
}

TEST(WHOTest, VersionThreeRaisesLowRequestsToFifteenAndBeepsAtTheFirstOfARun)
{
    TestRig rig;
    rig.Ergo->Version = 3;
    auto test = Who(rig, kMan30);
    ASSERT_TRUE(rig.Start(*test));
    std::vector<int> beeps;
    // On version 3, 10, 12 and 5 go out as 15. Only the first raise of an unbroken run beeps: 20
    // ends the run, so 5 beeps again.
    for (uint32_t request : {10u, 12u, 20u, 5u}) {
        const int before = rig.Beeps;
        EXPECT_TRUE(test->SetWorkload(request));
        beeps.push_back(rig.Beeps - before);
    }
    EXPECT_EQ(beeps, (std::vector<int>{1, 0, 0, 1}));
    EXPECT_THAT(rig.Ergo->Sent("power"),
                ElementsAre(Pair("power", 115), Pair("power", 15), Pair("power", 15), Pair("power", 20), Pair("power", 15)));
    rig.RunWholeTo(*test, 2);
    // The raise queues MinimumWorkload, handed out on the first tick at second 1.
    EXPECT_EQ(rig.Events().front(), (TestRig::Tick{1, 1, TestEvent::MinimumWorkload, 0}));

    // A raise that is then refused (locked) is still announced.
    rig.RunWholeTo(*test, 100);
    // At 100 s the workload is locked: 20 is refused without a beep, but 3 is raised and beeps,
    // making three beeps in all.
    EXPECT_FALSE(test->SetWorkload(20));
    EXPECT_FALSE(test->SetWorkload(3));
    EXPECT_EQ(rig.Beeps, 3);
}

TEST(WHOTest, CooldownOnVersionThreeAndOnVersionTen)
{
    struct Case
    {
        int32_t version;
        std::vector<Event> at720;
        Pair command;
    };
    // On version 3 the cool-down sets power 15 and queues MinimumWorkload 15. On version 10 it
    // sends kpm 0 with no such event.
    const std::vector<Case> cases = {
        {3, {{TestEvent::MinimumWorkload, 15}, {TestEvent::MinuteHeartRate, 140}, {TestEvent::CooldownStart, 140}},
         {"power", 15}},
        {10, {{TestEvent::MinuteHeartRate, 140}, {TestEvent::CooldownStart, 140}}, {"kpm", 0}},
    };
    for (const Case &c : cases) {
        TestRig rig;
        rig.Ergo->Version = c.version;
        rig.HeartRate = [](int32_t) { return 140; };
        auto test = Started(rig, kMan30, true);
        rig.RunWholeTo(*test, 719);
        EXPECT_FALSE(test->IsCompleted());
        // The command count at 719 s marks where the cool-down's first command lands in Sent().
        const size_t sentBefore = rig.Ergo->Commands.size();
        rig.RunWholeTo(*test, 780);
        EXPECT_TRUE(test->IsCompleted());
        EXPECT_EQ(rig.EventsBetween(720, 779), c.at720) << "version " << c.version;
        EXPECT_EQ(rig.EventsAt(780), (std::vector<Event>{{TestEvent::CooldownFinish, 0}}));
        ASSERT_GT(rig.Ergo->Commands.size(), sentBefore);
        EXPECT_EQ(rig.Ergo->Sent()[sentBefore], c.command);
        EXPECT_EQ(rig.Beeps, 0) << "no beep at the start of the cool-down";
        EXPECT_EQ(rig.Whole(*test).Code, TestEvent::Passed);
        EXPECT_EQ(rig.Ticks.back().Value, 140);
    }
}

TEST(WHOTest, StopsBeforeAndDuringTheCooldown)
{
    {
        TestRig rig;
        auto test = Started(rig, kMan30, true);
        rig.RunWholeTo(*test, 719);
        test->RequestStop();
        EXPECT_EQ(rig.Whole(*test).Code, TestEvent::Failed);
    }
    {
        TestRig rig;
        rig.HeartRate = [](int32_t) { return 140; };
        auto test = Started(rig, kMan30, true);
        rig.RunWholeTo(*test, 750);
        test->RequestStop();
        for (int i = 0; i < 3; ++i) {
            const TestStatus status = rig.Half(*test);
            EXPECT_EQ(status.Code, TestEvent::Passed) << "the same result on every tick";
            EXPECT_EQ(status.Value, 140);
            EXPECT_FALSE(test->IsCompleted());
        }
    }
    {
        TestRig rig;
        rig.HeartRate = [](int32_t) { return 120; };
        auto test = Started(rig, kMan30);
        rig.RunWholeTo(*test, 300);
        test->RequestStop();
        EXPECT_EQ(rig.Whole(*test).Code, TestEvent::Failed);
        EXPECT_EQ(test->GetStageWorkload(3), 0);
        EXPECT_EQ(test->GetStageHeartRate(3), 0u);
        EXPECT_EQ(test->GetStageHeartRate(1), 120u);
    }
}
