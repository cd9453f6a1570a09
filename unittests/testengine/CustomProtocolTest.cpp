/*
 * Checks CustomProtocol, the test that walks a stored list of steps, each a duration and a value
 * whose meaning is set by the protocol's mode. A Stored pairs the protocol with the record that is
 * handed its address, and Make builds the test on a TestRig. The tests then drive it second by
 * second and read back what the fake ergometer was sent and which events came out. CooldownSwitch
 * flips the shared settings flag for one test, so cases with and without a cool-down can sit side
 * by side.
 */
#include "TestRig.h"

#include "core/CKytCustomProtocol.h"
#include "core/CKytSettings.h"
#include "core/TestRecords.h"
#include "testengine/CustomProtocol.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::ElementsAre;
using Pair = std::pair<std::string, int32_t>;
using Event = std::pair<int32_t, int32_t>;
using Steps = std::vector<CKytCustomProtocol::Step>;

namespace {

// The settings' cool-down switch, restored afterwards.
class CooldownSwitch
{
public:
    // Saves the setting in the constructor and puts it back in the destructor, so an assertion
    // that leaves the test early still restores it for the next test.
    explicit CooldownSwitch(bool on) : m_saved(CKytSettings::Instance().Cooldown) { CKytSettings::Instance().Cooldown = on; }
    ~CooldownSwitch() { CKytSettings::Instance().Cooldown = m_saved; }

private:
    bool m_saved;
};

// A protocol in a record, as the screen hands them over; both outlive the test.
struct Stored
{
    Stored(int32_t mode, Steps steps)
    {
        protocol.Mode = mode;
        protocol.Steps = std::move(steps);
        // The record gets the address of this object's own protocol member, so a Stored has to
        // stay where it was built while the test uses it.
        record.SetProtocol(&protocol);
    }
    CKytCustomProtocol protocol;
    CKytCustom record;
};

std::unique_ptr<CustomProtocol> Make(TestRig &rig, Stored &stored, float weight = 70.0f)
{
    return std::make_unique<CustomProtocol>("COM1", 60, stored.record, weight, rig.Environment());
}

// Keeps only the power commands, in the order they were sent, each with the rig's call count at
// which it went out. With whole-second runs that count matches the protocol second, as the step
// boundaries below show.
std::vector<std::pair<int, int32_t>> PowersByCall(const TestRig &rig)
{
    std::vector<std::pair<int, int32_t>> out;
    for (const auto &c : rig.Ergo->Commands)
        if (c.Name == "power")
            out.emplace_back(c.Call, c.Value);
    return out;
}

} // namespace

TEST(CustomProtocol, InvalidProtocolsAreRefusedAtConstruction)
{
    struct Case
    {
        int32_t mode;
        Steps steps;
        bool valid;
    };
    // The limits read off this table: mode 0 steps may hold up to 1400, mode 1 up to 70, mode 2 up
    // to 200 and mode 3 up to 400. Any zero duration and an empty list are refused, and mode 7
    // skips the value and duration checks but still needs a step.
    const std::vector<Case> cases = {
        {0, {}, false},
        {0, {{60, 1400}}, true},
        {0, {{60, 1401}}, false},
        {1, {{60, 70}}, true},
        {1, {{60, 71}}, false},
        {2, {{60, 200}}, true},
        {2, {{60, 201}}, false},
        {3, {{60, 400}}, true},
        {3, {{60, 401}}, false},
        {0, {{0, 50}}, false},
        {0, {{60, 100}, {0, 50}}, false},
        {0, {{60, 100}, {60, 1500}}, false},
        {7, {{0, 5000}}, true}, // an unknown mode checks no step
        {7, {}, false},
    };
    for (const Case &c : cases) {
        TestRig rig;
        Stored stored(c.mode, c.steps);
        if (c.valid)
            EXPECT_NO_THROW(Make(rig, stored)) << "mode " << c.mode;
        else
            EXPECT_THROW(Make(rig, stored), CustomProtocol::EInvalidProtocol) << "mode " << c.mode;
    }
    // A record with no protocol set is refused as well.
    CKytCustom noProtocol;
    TestRig rig;
    EXPECT_THROW(CustomProtocol("COM1", 60, noProtocol, 70.0f, rig.Environment()), CustomProtocol::EInvalidProtocol);
}

TEST(CustomProtocol, EachModeSetsItsValueOnTheBikeAndReportsTheStoredValue)
{
    struct Case
    {
        int32_t mode;
        uint32_t value;
        float weight;
        Pair sent;
        Event event;
    };
    // Mode 1 is the only one sent as force; modes 2 and 3 turn the stored value and the weight
    // into power. The trailing comments show the fraction is cut off, not rounded: 171.93 goes out
    // as 171. Events and the target value carry the stored value, not what was sent.
    const std::vector<Case> cases = {
        {0, 100, 70.0f, {"power", 100}, {1, 100}},
        {1, 35, 70.0f, {"force", 35}, {3, 35}},
        {2, 20, 70.0f, {"power", 140}, {1, 20}},      // 140.35
        {3, 35, 70.0f, {"power", 171}, {1, 35}},      // 171.93
        {3, 40, 82.0f, {"power", 230}, {1, 40}},      // 230.18
    };
    for (const Case &c : cases) {
        TestRig rig;
        Stored stored(c.mode, {{60, c.value}});
        auto test = Make(rig, stored, c.weight);
        ASSERT_TRUE(rig.Start(*test));
        EXPECT_THAT(rig.Ergo->Sent(), ElementsAre(Pair("rpmref", 60), c.sent)) << "mode " << c.mode;
        rig.RunWholeTo(*test, 1);
        EXPECT_EQ(rig.EventsAt(1), std::vector<Event>{c.event});
        EXPECT_EQ(test->GetTargetValue(), static_cast<int32_t>(c.value));
    }
}

TEST(CustomProtocol, ThreeStepsWithTheLookAheadTenSecondsAhead)
{
    CooldownSwitch off(false);
    TestRig rig;
    rig.HeartRate = [](int32_t) { return 120; };
    Stored stored(0, {{60, 100}, {60, 150}, {30, 200}});
    auto test = Make(rig, stored);
    ASSERT_TRUE(rig.Start(*test));
    EXPECT_EQ(test->GetStepValue(), 100);
    EXPECT_EQ(test->GetFirstStepDuration(), 60);
    EXPECT_EQ(test->GetTargetValue(), 100);

    struct Look
    {
        int32_t second;
        int32_t value;
        bool end;
    };
    // The step value looks ten seconds ahead. The steps end at 60, 120 and 150, so it changes at
    // 50 and 110, and the end flag turns on at 141, the first second whose look-ahead, 151, lies
    // past 150.
    for (const Look &l : {Look{1, 100, false}, Look{49, 100, false}, Look{50, 150, false}, Look{109, 150, false},
                          Look{110, 200, false}, Look{140, 200, false}, Look{141, 200, true}, Look{149, 200, true}}) {
        rig.RunWholeTo(*test, l.second);
        EXPECT_EQ(test->GetStepValue(), l.value) << "at " << l.second;
        EXPECT_EQ(test->IsProtocolEnd(), l.end) << "at " << l.second;
    }
    EXPECT_EQ(test->GetTargetValue(), 200);
    // The power commands themselves follow the real step boundaries, not the look-ahead.
    EXPECT_THAT(PowersByCall(rig), ElementsAre(std::pair{0, 100}, std::pair{60, 150}, std::pair{120, 200}));
    EXPECT_EQ(rig.EventsBetween(60, 61), (std::vector<Event>{{1, 150}, {4, 120}}));
    EXPECT_EQ(rig.EventsBetween(120, 121), (std::vector<Event>{{1, 200}, {4, 120}}));

    rig.RunWholeTo(*test, 150);
    EXPECT_THAT(rig.EventsAt(150), ::testing::IsEmpty());
    // With no cool-down the protocol ends at second 150 as passed, and the value it carries
    // matches the rig's heart rate.
    const TestStatus final = rig.Whole(*test);
    EXPECT_EQ(final.Data.Second, 150);
    EXPECT_EQ(final.Code, TestEvent::Passed);
    EXPECT_EQ(final.Value, 120);
}

TEST(CustomProtocol, TheSameProtocolWithTheCooldownSwitchOn)
{
    CooldownSwitch on(true);
    TestRig rig;
    rig.HeartRate = [](int32_t) { return 120; };
    rig.Ergo->Power = 100;
    Stored stored(0, {{60, 100}, {60, 150}, {30, 200}});
    auto test = Make(rig, stored);
    ASSERT_TRUE(rig.Start(*test));
    // With the cool-down on, the protocol is complete at second 150, and the load goes to kpm 0
    // for a cool-down that lasts until second 210.
    rig.RunWholeTo(*test, 149);
    EXPECT_FALSE(test->IsCompleted());
    const float energy = test->GetEnergy();
    rig.RunWholeTo(*test, 150);
    EXPECT_TRUE(test->IsCompleted());
    EXPECT_EQ(rig.Ergo->Sent().back(), (Pair{"kpm", 0}));
    rig.RunWholeTo(*test, 210);
    EXPECT_EQ(rig.EventsBetween(150, 209), (std::vector<Event>{{4, 120}, {13, 120}}));
    EXPECT_EQ(rig.EventsAt(210), (std::vector<Event>{{14, 0}}));
    // One second at 100 W adds about 0.1194 to the energy (7.1655 / 60). So only second 150 is
    // counted, and the sixty cool-down seconds add nothing.
    EXPECT_NEAR(test->GetEnergy(), energy + 0.1194f, 1e-3) << "second 150 counts, the cool-down does not";
    EXPECT_EQ(rig.Whole(*test).Code, TestEvent::Passed);
}

TEST(CustomProtocol, CooldownOnVersionThreeIsTheMinimumWithTheLastStepsValue)
{
    CooldownSwitch on(true);
    TestRig rig;
    rig.Ergo->Version = 3;
    rig.HeartRate = [](int32_t) { return 120; };
    Stored stored(0, {{60, 100}, {30, 200}});
    auto test = Make(rig, stored);
    ASSERT_TRUE(rig.Start(*test));
    rig.RunWholeTo(*test, 150);
    // On version 3 the cool-down load goes out as power 15 at second 90, where the last step ends,
    // instead of kpm 0.
    EXPECT_THAT(PowersByCall(rig), ElementsAre(std::pair{0, 100}, std::pair{60, 200}, std::pair{90, 15}));
    EXPECT_EQ(rig.EventsBetween(90, 149), (std::vector<Event>{{22, 200}, {4, 120}, {13, 120}}));
    EXPECT_EQ(rig.EventsAt(150), (std::vector<Event>{{14, 0}}));
    EXPECT_EQ(rig.Beeps, 0) << "no beep at the start of the cool-down";
}

TEST(CustomProtocol, ShortStepsMoveTheLookAheadFurther)
{
    CooldownSwitch off(false);
    TestRig rig;
    // The steps end at 5, 8, 68 and 98. At second 0 the look-ahead reads second 10, inside the
    // third step; at 58 it reads 68, the fourth; and the end flag comes at 89, whose look-ahead,
    // 99, lies past 98.
    Stored stored(0, {{5, 40}, {3, 50}, {60, 60}, {30, 70}});
    auto test = Make(rig, stored);
    ASSERT_TRUE(rig.Start(*test));
    EXPECT_EQ(test->GetStepValue(), 60) << "second 10 lies in the third step";
    for (const auto &[second, value, end] : std::vector<std::tuple<int32_t, int32_t, bool>>{
             {57, 60, false}, {58, 70, false}, {88, 70, false}, {89, 70, true}}) {
        rig.RunWholeTo(*test, second);
        EXPECT_EQ(test->GetStepValue(), value) << "at " << second;
        EXPECT_EQ(test->IsProtocolEnd(), end) << "at " << second;
    }
    rig.RunWholeTo(*test, 97);
    // The whole tick at second 97 is still running; the next one, at 98, ends the protocol.
    EXPECT_EQ(rig.Whole(*test).Code, 0);
    EXPECT_EQ(rig.Whole(*test).Code, TestEvent::Passed) << "the protocol ends at second 98";
    // The 50 at call 99 is the load the engine leaves on the ergometer once the protocol has
    // ended.
    EXPECT_THAT(PowersByCall(rig),
                ElementsAre(std::pair{0, 40}, std::pair{5, 50}, std::pair{8, 60}, std::pair{68, 70}, std::pair{99, 50}));
}

TEST(CustomProtocol, AOneSecondFirstStepLastsTwoSeconds)
{
    TestRig rig;
    Stored stored(0, {{1, 80}, {10, 90}});
    auto test = Make(rig, stored);
    ASSERT_TRUE(rig.Start(*test));
    // The first step keeps its stored duration of 1, yet the second step's power goes out at call
    // 2, not call 1.
    EXPECT_EQ(test->GetFirstStepDuration(), 1);
    rig.RunWholeTo(*test, 1);
    EXPECT_THAT(PowersByCall(rig), ElementsAre(std::pair{0, 80}));
    rig.RunWholeTo(*test, 2);
    EXPECT_THAT(PowersByCall(rig), ElementsAre(std::pair{0, 80}, std::pair{2, 90}));
}

TEST(CustomProtocol, VersionThreeMinimumForPowerSteps)
{
    TestRig rig;
    rig.Ergo->Version = 3;
    // Version 3 takes no power below 15, so 10, 12 and 5 go out as 15 and 20 goes out as it is,
    // while the events keep the stored values; there are two beeps by second 35.
    Stored stored(0, {{10, 10}, {10, 12}, {10, 20}, {10, 5}});
    auto test = Make(rig, stored);
    ASSERT_TRUE(rig.Start(*test));
    EXPECT_EQ(rig.Beeps, 1);
    rig.RunWholeTo(*test, 35);
    EXPECT_EQ(rig.Beeps, 2);
    EXPECT_THAT(PowersByCall(rig), ElementsAre(std::pair{0, 15}, std::pair{10, 15}, std::pair{20, 20}, std::pair{30, 15}));
    std::vector<Event> events;
    for (const auto &tick : rig.Events())
        events.emplace_back(tick.Code, tick.Value);
    EXPECT_EQ(events, (std::vector<Event>{{22, 10}, {1, 12}, {1, 20}, {22, 5}}));
}

TEST(CustomProtocol, ForceModeCannotRunOnVersionThree)
{
    struct Case
    {
        int32_t mode;
        int32_t version;
        bool starts;
    };
    // Only force mode on version 3 refuses to start; the same mode on version 10, and every other
    // mode on version 3, start.
    for (const Case &c : {Case{1, 3, false}, Case{1, 10, true}, Case{0, 3, true}, Case{2, 3, true}, Case{3, 3, true}}) {
        TestRig rig;
        rig.Ergo->Version = c.version;
        Stored stored(c.mode, {{60, 20}});
        auto test = Make(rig, stored);
        EXPECT_EQ(rig.Start(*test), c.starts) << "mode " << c.mode << " version " << c.version;
        // A refused start sets nothing beyond the rpm reference and leaves the test idle, so a
        // tick returns an empty status.
        if (!c.starts) {
            EXPECT_THAT(rig.Ergo->Sent(), ElementsAre(Pair("rpmref", 60))) << "nothing set";
            EXPECT_EQ(rig.Half(*test), TestStatus{});
        }
    }
}

TEST(CustomProtocol, EnergyOfAMinuteAt100W)
{
    CooldownSwitch off(false);
    TestRig rig;
    rig.Ergo->Power = 100;
    Stored stored(0, {{120, 100}});
    auto test = Make(rig, stored);
    ASSERT_TRUE(rig.Start(*test));
    rig.RunWholeTo(*test, 60);
    // 7.1655 is 60 seconds at 0.119425 each, and AddEnergy(100) adds one more such second.
    EXPECT_NEAR(test->GetEnergy(), 7.1655f, 1e-4);
    test->AddEnergy(100);
    EXPECT_NEAR(test->GetEnergy(), 7.1655f + 0.119425f, 1e-4);
}

TEST(CustomProtocol, StopsBeforeAndDuringTheCooldown)
{
    {
        TestRig rig;
        Stored stored(0, {{60, 100}});
        auto test = Make(rig, stored);
        ASSERT_TRUE(rig.Start(*test));
        rig.RunWholeTo(*test, 40);
        // A stop before the last step ends fails the test.
        test->RequestStop();
        EXPECT_EQ(rig.Whole(*test).Code, TestEvent::Failed);
    }
    {
        CooldownSwitch on(true);
        TestRig rig;
        rig.HeartRate = [](int32_t) { return 118; };
        Stored stored(0, {{60, 100}});
        auto test = Make(rig, stored);
        ASSERT_TRUE(rig.Start(*test));
        rig.RunWholeTo(*test, 80);
        // A stop during the cool-down keeps the passed result with the heart rate, repeats it on
        // every tick, and never marks the test completed.
        test->RequestStop();
        for (int i = 0; i < 3; ++i) {
            const TestStatus status = rig.Whole(*test);
            EXPECT_EQ(status.Code, TestEvent::Passed) << "the same result on every tick";
            EXPECT_EQ(status.Value, 118);
            EXPECT_FALSE(test->IsCompleted());
        }
    }
}

TEST(CustomProtocol, WalkingTheStepsForThePreview)
{
    TestRig rig;
    Stored stored(0, {{30, 100}, {45, 150}, {15, 200}});
    auto test = Make(rig, stored);
    // RewindSteps puts the cursor on the first step without starting, which the preview needs.
    // GetStepTime then gives each step's own duration.
    test->RewindSteps();
    std::vector<std::pair<int32_t, int32_t>> walked;
    while (!test->IsProtocolEnd()) {
        walked.emplace_back(test->GetStepTime(), test->GetStepValue());
        test->NextStep();
    }
    EXPECT_EQ(walked, (std::vector<std::pair<int32_t, int32_t>>{{30, 100}, {45, 150}, {15, 200}}));
    EXPECT_EQ(test->GetStepValue(), 200) << "past the end the last step stays under the cursor";
    EXPECT_EQ(test->GetStepTime(), 15);
    test->NextStep();
    EXPECT_TRUE(test->IsProtocolEnd());
    EXPECT_EQ(test->GetFirstStepDuration(), 30);

    // Start puts the cursor back on the first step.
    ASSERT_TRUE(rig.Start(*test));
    // Start rewinds the walked cursor, so the second step's power comes at its true boundary,
    // second 30.
    rig.RunWholeTo(*test, 30);
    EXPECT_THAT(PowersByCall(rig), ElementsAre(std::pair{0, 100}, std::pair{30, 150}));
}
