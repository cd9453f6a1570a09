/*
 * Runs ManualTest against a fresh TestRig for each case. The rig's ergometer Rpm, Power or Version
 * and its HeartRate function are set before the test is built; then Start is called and RunTo
 * advances the clock second by second. Results come from three places: the test's getters, the
 * commands recorded by rig.Ergo->Sent, and the beeps and events the rig collected. In every case
 * here Start itself sends only rpmref 60, and workloads reach the ergometer only through
 * SetWorkload.
 */
#include "TestRig.h"

#include "testengine/ManualTest.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::ElementsAre;
using Pair = std::pair<std::string, int32_t>;
using Event = std::pair<int32_t, int32_t>;

namespace {

// All tests share these constructor values. The mode picks what SetWorkload sends: 0 sends power,
// 1 kpm, 2 and 3 force, and 4 pulseref.
std::unique_ptr<ManualTest> Manual(TestRig &rig, int32_t mode)
{
    return std::make_unique<ManualTest>("COM1", 60, 0, 40, false, mode, 70.0f, rig.Environment());
}

} // namespace

TEST(ManualTest, DistanceAndEnergyAddUpSecondBySecond)
{
    struct Case
    {
        int32_t seconds;
        int32_t rpm;
        int32_t watts;
        float distance;
        float energy;
    };
    // Distance is seconds × rpm / 10, so 125 s at 60 rpm gives 750. Energy grows by 7.1655 per
    // minute at 100 W, so 125 s gives 7.1655 × 125 / 60 = 14.928125. At 0 W energy stays 0 while
    // distance still reaches 90 × 75 / 10 = 675.
    const std::vector<Case> cases = {
        {60, 60, 100, 360.0f, 7.1655f},
        {125, 60, 100, 750.0f, 14.928125f},
        {90, 75, 0, 675.0f, 0.0f},
    };
    for (const Case &c : cases) {
        TestRig rig;
        rig.Ergo->Rpm = c.rpm;
        rig.Ergo->Power = c.watts;
        auto test = Manual(rig, 0);
        ASSERT_TRUE(rig.Start(*test));
        test->SetWorkload(c.watts);
        rig.RunTo(*test, c.seconds);
        EXPECT_NEAR(test->GetDistance(), c.distance, 1e-3) << c.seconds << " s at " << c.rpm;
        EXPECT_NEAR(test->GetEnergy(), c.energy, 1e-4) << c.seconds << " s at " << c.watts;
    }
}

TEST(ManualTest, WhatTheScreenStoresForSixtySecondsAt100W)
{
    TestRig rig;
    rig.Ergo->Rpm = 60;
    rig.Ergo->Power = 100;
    auto test = Manual(rig, 0);
    ASSERT_TRUE(rig.Start(*test));
    rig.RunTo(*test, 60);
    EXPECT_EQ(static_cast<int32_t>(test->GetDistance()), 360);
    // Distance is truncated to 360, but energy is rounded: 7.1655 + 0.5 truncates to 7.
    EXPECT_EQ(static_cast<int32_t>(test->GetEnergy() + 0.5f), 7);
}

TEST(ManualTest, VersionThreeRaisesLowRequestsToTheMinimumAndBeepsAtTheFirstOfARun)
{
    struct Case
    {
        int32_t mode;
        int32_t version;
        std::vector<int32_t> requests;
        std::vector<int32_t> sent;
        std::vector<bool> beeps; // per request
    };
    // On version 3 a request below the minimum (15 for power, 90 for kpm) is sent as the minimum.
    // Only the first request of an unbroken run below it beeps and logs one MinimumWorkload event
    // of value 0: 10 beeps, 12 does not, 20 ends the run, and 5 beeps again. A request of exactly
    // 90 is neither raised nor beeped.
    const std::vector<Case> cases = {
        {0, 3, {10, 12, 20, 5}, {15, 15, 20, 15}, {true, false, false, true}},
        {1, 3, {60, 120, 80}, {90, 120, 90}, {true, false, true}},
        {1, 3, {90, 15}, {90, 90}, {false, true}},
        {0, 10, {5, 0}, {5, 0}, {false, false}},
        {0, 0, {5}, {5}, {false}}, // no protocol object: no minimum known
    };
    for (const Case &c : cases) {
        TestRig rig;
        rig.Ergo->Version = c.version;
        auto test = Manual(rig, c.mode);
        ASSERT_TRUE(rig.Start(*test));
        std::vector<int32_t> sent;
        for (size_t i = 0; i < c.requests.size(); ++i) {
            const int beepsBefore = rig.Beeps;
            const size_t eventsBefore = rig.Events().size();
            EXPECT_TRUE(test->SetWorkload(c.requests[i]));
            // Each request gets its own second, so its beep and event cannot mix with those of the
            // next request.
            rig.RunTo(*test, static_cast<int32_t>(i) + 1);
            EXPECT_EQ(rig.Beeps - beepsBefore, c.beeps[i] ? 1 : 0) << "request " << c.requests[i];
            const auto events = rig.Events();
            if (c.beeps[i]) {
                ASSERT_EQ(events.size(), eventsBefore + 1);
                EXPECT_EQ(events.back().Code, TestEvent::MinimumWorkload);
                EXPECT_EQ(events.back().Value, 0);
            } else {
                EXPECT_EQ(events.size(), eventsBefore);
            }
        }
        // Filtering by the mode's own command name leaves out the rpmref that Start sent.
        for (const auto &[name, value] : rig.Ergo->Sent(c.mode == 0 ? "power" : "kpm"))
            sent.push_back(value);
        EXPECT_EQ(sent, c.sent) << "mode " << c.mode << " on version " << c.version;
    }
}

TEST(ManualTest, EachModeDrivesTheErgometerItsOwnWay)
{
    struct Case
    {
        int32_t mode;
        int32_t value;
        Pair sent;
    };
    // Mode 3 converts the value instead of passing it through: 20 goes out as force 140 and 57 as
    // force 400. Mode 7 matches none of the five, so SetWorkload still returns true but sends
    // nothing.
    const std::vector<Case> cases = {
        {0, 120, {"power", 120}}, {1, 600, {"kpm", 600}},     {2, 35, {"force", 35}},
        {3, 20, {"force", 140}},  {3, 57, {"force", 400}},    {4, 120, {"pulseref", 120}},
    };
    for (const Case &c : cases) {
        TestRig rig;
        auto test = Manual(rig, c.mode);
        ASSERT_TRUE(rig.Start(*test));
        EXPECT_TRUE(test->SetWorkload(c.value));
        EXPECT_THAT(rig.Ergo->Sent(), ElementsAre(Pair("rpmref", 60), c.sent)) << "mode " << c.mode;
    }
    TestRig rig;
    auto unknown = Manual(rig, 7);
    ASSERT_TRUE(rig.Start(*unknown));
    EXPECT_TRUE(unknown->SetWorkload(100));
    EXPECT_THAT(rig.Ergo->Sent(), ElementsAre(Pair("rpmref", 60)));
}

TEST(ManualTest, ForceModesAreRefusedOnVersionThree)
{
    struct Case
    {
        int32_t mode;
        int32_t version;
        bool starts;
    };
    // Only modes 2 and 3 refuse to start, and only on version 3. Whether the start is refused or
    // not, only rpmref 60 has been sent.
    const std::vector<Case> cases = {
        {0, 3, true}, {1, 3, true}, {2, 3, false}, {3, 3, false}, {4, 3, true},
        {2, 10, true}, {3, 20, true}, {2, 0, true},
    };
    for (const Case &c : cases) {
        TestRig rig;
        rig.Ergo->Version = c.version;
        auto test = Manual(rig, c.mode);
        EXPECT_EQ(rig.Start(*test), c.starts) << "mode " << c.mode << " version " << c.version;
        EXPECT_THAT(rig.Ergo->Sent(), ElementsAre(Pair("rpmref", 60))) << "Begin sets nothing";
    }
}

TEST(ManualTest, MinuteHeartRatesUntilTheStopWhichCountsAsSuccess)
{
    TestRig rig;
    rig.HeartRate = [](int32_t s) { return 100 + s / 60; };
    auto test = Manual(rig, 4);
    ASSERT_TRUE(rig.Start(*test));
    rig.RunTo(*test, 200);
    EXPECT_FALSE(test->IsCompleted());
    std::vector<Event> minutes;
    for (const auto &tick : rig.Events())
        minutes.emplace_back(tick.Second, tick.Code);
    // The test has not ended by 200 s. The only events are the code-4 minute events at 60, 120 and
    // 180 s.
    EXPECT_EQ(minutes, (std::vector<Event>{{60, 4}, {120, 4}, {180, 4}}));
    EXPECT_EQ(rig.EventsAt(120).front().second, 101) << "seconds 106..120: 14 at 101 and one at 102 -> 101";
    // A stop counts as Passed on each Half call, yet IsCompleted stays false.
    test->RequestStop();
    EXPECT_EQ(rig.Half(*test).Code, TestEvent::Passed);
    EXPECT_EQ(rig.Half(*test).Code, TestEvent::Passed);
    EXPECT_FALSE(test->IsCompleted());
}
