/*
 * Covers the engine that every protocol shares, driven through ScriptedTest: a protocol that
 * queues only the events it is given for a second, ends at a chosen second and returns a set
 * result. TestRig supplies the fake ergometer, clock, prompt and device script, and its Half and
 * Whole calls tick the test by half or whole seconds and log each status. The tests pin down the
 * tick order, the event queue, connecting and probing (with the special-mode prompt), leaving the
 * device at 50 W, the silence rules and StopAtLastAnswer. The last tests run the same rules
 * through the real protocols.
 */
#include "TestRig.h"

#include "testengine/AstrandTest.h"
#include "core/CKytCustomProtocol.h"
#include "core/TestRecords.h"
#include "testengine/CustomProtocol.h"
#include "testengine/ManualTest.h"
#include "testengine/WHOTest.h"
#include "testengine/YMCATest.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Pair = std::pair<std::string, int32_t>;
using Event = std::pair<int32_t, int32_t>;

namespace {

// A protocol that queues what it is told at the seconds it is told and ends when told.
class ScriptedTest final : public Test
{
public:
    // With no end second given, endSecond stays 0. Step never sees 0, because the first second it
    // runs is 1, so such a test runs until it is stopped.
    ScriptedTest(const TestEnvironment &environment, std::map<int32_t, std::vector<Event>> events = {},
                 int32_t endSecond = 0)
        : Test("COM12", 60, false, environment), m_events(std::move(events)), m_endSecond(endSecond)
    {
    }

    bool IsCompleted() const override { return false; }
    bool BeginResult = true;
    TestParams::Message Final{TestEvent::Failed, 0};
    int Steps = 0;

protected:
    bool Begin() override { return BeginResult; }
    // Counts its calls so the tests can tell when the engine stepped a second, queues the events
    // scripted for that second, and reports the end on the chosen one.
    bool Step() override
    {
        ++Steps;
        for (const auto &[code, value] : m_events[CurrentSecond()])
            Queue(code, value);
        return CurrentSecond() == m_endSecond;
    }
    // Whatever Final holds is the result reported once Step has signalled the end.
    TestParams::Message Result() override { return Final; }

private:
    std::map<int32_t, std::vector<Event>> m_events;
    int32_t m_endSecond;
};

class EngineBase : public ::testing::Test
{
protected:
    TestRig rig;
};

} // namespace

TEST_F(EngineBase, TicksBeforeStartHandOutTheZeroSampleAndNoEvent)
{
    rig.Ergo->Pulse = 99;
    ScriptedTest test(rig.Environment());
    for (int i = 0; i < 3; ++i) {
        // Before Start, both kinds of tick hand back an empty status and Step never runs.
        EXPECT_EQ(test.TickHalfSecond(), TestStatus{});
        EXPECT_EQ(test.TickSecond(), TestStatus{});
    }
    // The sample list already holds one all-zero sample for second 0.
    EXPECT_EQ(test.GetSamples(), std::vector<TestParams::TestData>(1));
    EXPECT_EQ(test.Steps, 0);
}

TEST_F(EngineBase, FirstTicksReadSecondZeroThenStoreSecondOne)
{
    ScriptedTest test(rig.Environment());
    rig.Ergo->Pulse = 91;
    rig.Ergo->Power = 50;
    rig.Ergo->Force = 7;
    rig.Ergo->Rpm = 60;
    ASSERT_TRUE(rig.Start(test));

    // The first half-second tick reads live values as second 0, but it stores nothing and does not
    // step.
    const TestStatus first = rig.Half(test);
    EXPECT_EQ(first.Data, (TestParams::TestData{0, 91, 50, 7, 60}));
    EXPECT_EQ(first.Code, 0);
    EXPECT_EQ(test.GetSamples().size(), 1u) << "the first half stores nothing";
    EXPECT_EQ(test.Steps, 0);

    rig.Ergo->Pulse = 92;
    // The second half steps to second 1, runs Step once and stores that sample after the zero one.
    const TestStatus second = rig.Half(test);
    EXPECT_EQ(second.Data, (TestParams::TestData{1, 92, 50, 7, 60}));
    EXPECT_EQ(test.Steps, 1);
    EXPECT_EQ(test.GetSamples(),
              (std::vector<TestParams::TestData>{{0, 0, 0, 0, 0}, {1, 92, 50, 7, 60}}));
    EXPECT_THAT(rig.Ergo->Sent(), ElementsAre(Pair("rpmref", 60)));

    // Whole-second ticks step on every call.
    EXPECT_EQ(test.TickSecond().Data.Second, 2);
    EXPECT_EQ(test.TickSecond().Data.Second, 3);
    const auto samples = test.GetSamples();
    ASSERT_EQ(samples.size(), 4u);
    for (size_t k = 0; k < samples.size(); ++k)
        EXPECT_EQ(samples[k].Second, static_cast<int32_t>(k));
}

TEST_F(EngineBase, QueuedEventsLeaveOnePerTickAndTheNewestFirstAtAWholeMinute)
{
    struct Case
    {
        int32_t second;
        std::vector<Event> queued;
        std::vector<TestRig::Tick> expected; // call, status second, code, value
    };
    // Ticks are half seconds, so the call count is twice the second. Away from a minute, one event
    // leaves per second: three queued in second 30 go at calls 60, 62 and 64. At second 60 the
    // first queued goes at call 120 and the newest in the very next half, call 121. Anything left
    // then resumes at one per second, as 16 at call 122 shows.
    const std::vector<Case> cases = {
        // one event goes out in the tick that steps its second
        {30, {{4, 1}}, {{60, 30, 4, 1}}},
        // elsewhere the queue drains one a second
        {30, {{4, 1}, {5, 2}, {6, 3}}, {{60, 30, 4, 1}, {62, 31, 5, 2}, {64, 32, 6, 3}}},
        // at a whole minute: the older in the stepping tick, the newer in the next half
        {60, {{16, 300}, {4, 98}}, {{120, 60, 16, 300}, {121, 60, 4, 98}}},
        {60, {{15, 0}, {16, 150}, {4, 98}}, {{120, 60, 15, 0}, {121, 60, 4, 98}, {122, 61, 16, 150}}},
    };
    for (const Case &c : cases) {
        TestRig local;
        ScriptedTest test(local.Environment(), {{c.second, c.queued}});
        ASSERT_TRUE(local.Start(test));
        // Five seconds past the queued second leave room for the whole queue to drain.
        local.RunTo(test, c.second + 5);
        EXPECT_EQ(local.Events(), c.expected) << "events queued in second " << c.second;
    }
}

TEST_F(EngineBase, StopBeforeTheFirstSecondReportsTheResultAtSecondZeroAndSends50WOnce)
{
    rig.Ergo->Pulse = 88;
    rig.Ergo->Power = 120;
    rig.Ergo->Force = 9;
    rig.Ergo->Rpm = 61;
    ScriptedTest test(rig.Environment());
    ASSERT_TRUE(rig.Start(test));
    rig.Half(test);
    // The stop comes right after the first half, before any second has been stepped.
    test.RequestStop();

    for (int i = 0; i < 4; ++i) {
        const TestStatus status = rig.Half(test);
        // The status keeps second 0 and the live pulse and rpm, while power and force read 0.
        EXPECT_EQ(status.Data, (TestParams::TestData{0, 88, 0, 0, 61}));
        EXPECT_EQ(status.Code, TestEvent::Failed);
    }
    EXPECT_EQ(test.Steps, 0);
    // The ergometer gets 50 W once, not on every tick.
    EXPECT_THAT(rig.Ergo->Sent(), ElementsAre(Pair("rpmref", 60), Pair("power", 50)));
}

TEST_F(EngineBase, AfterTheEndEveryTickRepeatsTheResultQueuedEventsAreDroppedAnd50WIsSentOnce)
{
    {
        // Three events are queued for second 3, the same second that ends the test.
        ScriptedTest test(rig.Environment(), {{3, {{4, 1}, {5, 2}, {6, 3}}}}, 3);
        test.Final = {TestEvent::Passed, 141};
        ASSERT_TRUE(rig.Start(test));
        rig.RunTo(test, 3);
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(rig.Half(test).Code, TestEvent::Passed);
        EXPECT_EQ(rig.Whole(test).Code, TestEvent::Passed);
        EXPECT_THAT(rig.Events().front(), (TestRig::Tick{6, 3, 4, 1}));
        // Twelve ticks carry a code: the one at call 6 with event 4, then the ten halves and one
        // whole that each repeat the passed result. Events 5 and 6 never go out.
        EXPECT_EQ(rig.Events().size(), 12u) << "4 went out with second 3; 5 and 6 are lost";
        EXPECT_EQ(rig.Ticks.back().Value, 141);
        // The last tick still reports second 3, and the samples stay at four, seconds 0 to 3.
        EXPECT_EQ(rig.Ticks.back().Second, 3) << "an ended test stores no more samples";
        EXPECT_EQ(test.GetSamples().size(), 4u);
        EXPECT_THAT(rig.Ergo->Sent("power"), ElementsAre(Pair("power", 50)));
    }
    // Deleting the test leaves the ergometer at 50 W once more and drops the device.
    EXPECT_THAT(rig.Ergo->Sent("power"), ElementsAre(Pair("power", 50), Pair("power", 50)));
    EXPECT_EQ(rig.Ergo->LiveBikes, 0);
}

TEST_F(EngineBase, StartWithoutAnErgometerThrowsAndTheTestMayBeStartedLater)
{
    // A source that makes nothing and one that throws both end in EConnectFailed.
    for (TestRig::Made made : {TestRig::Made::Nothing, TestRig::Made::Throws}) {
        TestRig local;
        local.Script = {made};
        ScriptedTest test(local.Environment());
        EXPECT_THROW(local.Start(test), ::Test::EConnectFailed);
        EXPECT_FALSE(test.IsBikeConnected());
        // A failed connect leaves the test idle, and the device log shows the single attempt.
        EXPECT_EQ(local.Half(test), TestStatus{}) << "the test stays idle";
        EXPECT_THAT(local.Ergo->Log, ElementsAre(::testing::EndsWith(made == TestRig::Made::Nothing ? "none" : "throws")));

        // Start may be called again, and this second attempt gets a device and runs from second 0.
        EXPECT_TRUE(local.Start(test));
        EXPECT_TRUE(test.IsBikeConnected());
        EXPECT_EQ(local.Half(test).Data.Second, 0);
        EXPECT_EQ(local.Half(test).Data.Second, 1);
    }
}

TEST_F(EngineBase, SpecialModeAsksThenOffersTheToolOnTheTestsPortThenBuildsTheDeviceAgain)
{
    struct Case
    {
        const char *name;
        int32_t answer;
        TestRig::Made again;
        bool starts;
        std::vector<std::string> log;
    };
    // A device found in special mode is dropped before the prompt. Ok runs the tool on port 12,
    // taken from COM12, while Cancel skips it, and in each case the device is made once more. Only
    // a normal device lets Start go on; otherwise nothing is sent and no device is kept.
    const std::vector<Case> cases = {
        {"OK, fixed", TestPrompt::Ok, TestRig::Made::Connected, true,
         {"make must COM12 -> #1 special", "gone #1", "ask CKytTrainerCtrl _SpecialMode", "tool 12",
          "make must COM12 -> #2"}},
        {"OK, still special", TestPrompt::Ok, TestRig::Made::Special, false,
         {"make must COM12 -> #1 special", "gone #1", "ask CKytTrainerCtrl _SpecialMode", "tool 12",
          "make must COM12 -> #2 special", "gone #2"}},
        {"Cancel, still special", TestPrompt::Cancel, TestRig::Made::Special, false,
         {"make must COM12 -> #1 special", "gone #1", "ask CKytTrainerCtrl _SpecialMode",
          "make must COM12 -> #2 special", "gone #2"}},
        {"Cancel, then gone", TestPrompt::Cancel, TestRig::Made::Nothing, false,
         {"make must COM12 -> #1 special", "gone #1", "ask CKytTrainerCtrl _SpecialMode",
          "make must COM12 -> none"}},
    };
    for (const Case &c : cases) {
        TestRig local;
        local.Script = {TestRig::Made::Special, c.again};
        local.PromptAnswer = c.answer;
        ScriptedTest test(local.Environment());
        if (c.starts) {
            EXPECT_TRUE(local.Start(test)) << c.name;
            EXPECT_THAT(local.Ergo->Sent(), ElementsAre(Pair("rpmref", 60))) << c.name;
        } else {
            EXPECT_THROW(local.Start(test), ::Test::EConnectFailed) << c.name;
            EXPECT_THAT(local.Ergo->Sent(), IsEmpty()) << c.name;
        }
        EXPECT_EQ(local.Ergo->Log, c.log) << c.name;
        EXPECT_EQ(local.Ergo->LiveBikes, c.starts ? 1 : 0) << c.name;
        EXPECT_EQ(test.IsBikeConnected(), c.starts) << c.name;
    }
}

TEST_F(EngineBase, ANormalDeviceIsBuiltOnceWithoutPrompt)
{
    ScriptedTest test(rig.Environment());
    ASSERT_TRUE(rig.Start(test));
    // Only one make is logged, and no prompt runs.
    EXPECT_THAT(rig.Ergo->Log, ElementsAre("make must COM12 -> #1"));
}

TEST_F(EngineBase, AProbeDuringTheSpecialModePromptKeepsItsDeviceAndStartUsesIt)
{
    rig.Script = {TestRig::Made::Special, TestRig::Made::Connected};
    ScriptedTest test(rig.Environment());
    // A probe while the prompt is open makes device #2. Start then skips its own second make and
    // keeps that device, though the tool still runs afterwards.
    rig.DuringPrompt = [&] {
        int32_t hr = -1, rpm = -1;
        test.ProbeBike(false, hr, rpm);
    };
    ASSERT_TRUE(rig.Start(test));
    EXPECT_THAT(rig.Ergo->Log, ElementsAre("make must COM12 -> #1 special", "gone #1",
                                           "ask CKytTrainerCtrl _SpecialMode", "make probe COM12 -> #2", "tool 12"));
    EXPECT_EQ(rig.Ergo->LiveBikes, 1);
}

TEST_F(EngineBase, AnExceptionFromThePromptOrToolEndsInConnectFailed)
{
    rig.Script = {TestRig::Made::Special};
    ScriptedTest test(rig.Environment());
    // An exception from the prompt is turned into EConnectFailed, and no device is left alive.
    rig.DuringPrompt = [] { throw std::runtime_error("no display"); };
    EXPECT_THROW(rig.Start(test), ::Test::EConnectFailed);
    EXPECT_EQ(rig.Ergo->LiveBikes, 0);
}

TEST_F(EngineBase, BeginRefusingLeavesTheTestIdleWithItsDevice)
{
    ScriptedTest test(rig.Environment());
    test.BeginResult = false;
    // When Begin refuses, Start returns false without throwing, and the device stays connected.
    EXPECT_FALSE(rig.Start(test));
    EXPECT_TRUE(test.IsBikeConnected());
    EXPECT_EQ(rig.Ergo->LiveBikes, 1);
    EXPECT_EQ(rig.Half(test), TestStatus{});
    EXPECT_EQ(test.Steps, 0);

    // A second try reuses the device.
    test.BeginResult = true;
    // The retry makes no new device, and each Start sends the rpm reference again.
    EXPECT_TRUE(rig.Start(test));
    EXPECT_EQ(rig.Ergo->BikesMade, 1);
    EXPECT_THAT(rig.Ergo->Sent(), ElementsAre(Pair("rpmref", 60), Pair("rpmref", 60)));
}

TEST_F(EngineBase, ProbeReportsOnlyAConnectedNormalDevice)
{
    struct Case
    {
        TestRig::Made made;
        bool connected;
    };
    // Only a connected normal device counts. For nothing, a throw, special mode or a device that
    // is not connected, the probe reports 0 for both readings and drops what it made.
    for (const Case &c : {Case{TestRig::Made::Nothing, false}, Case{TestRig::Made::Throws, false},
                          Case{TestRig::Made::Special, false}, Case{TestRig::Made::NotConnected, false},
                          Case{TestRig::Made::Connected, true}}) {
        TestRig local;
        local.Script = {c.made};
        local.Ergo->Pulse = 77;
        local.Ergo->Rpm = 58;
        ScriptedTest test(local.Environment());
        int32_t hr = -1, rpm = -1;
        test.ProbeBike(false, hr, rpm);
        EXPECT_EQ(test.IsBikeConnected(), c.connected);
        EXPECT_EQ(hr, c.connected ? 77 : 0);
        EXPECT_EQ(rpm, c.connected ? 58 : 0);
        EXPECT_EQ(local.Ergo->LiveBikes, c.connected ? 1 : 0) << "a device that does not count is not kept";
        ASSERT_FALSE(local.Ergo->Log.empty());
        // The log shows the probe's kind of make, whatever the probe found.
        EXPECT_THAT(local.Ergo->Log.front(), ::testing::StartsWith("make probe COM12"));
    }
}

TEST_F(EngineBase, ProbeNeverReplacesAHeldDevice)
{
    ScriptedTest test(rig.Environment());
    int32_t hr = 0, rpm = 0;

    // A probe's device is used by Start: no second device, no prompt.
    test.ProbeBike(false, hr, rpm);
    // A second probe, even with the flag set, keeps the device the first one found, and Start uses
    // it too.
    test.ProbeBike(true, hr, rpm);
    ASSERT_TRUE(rig.Start(test));
    EXPECT_EQ(rig.Ergo->BikesMade, 1);

    // The screen's flag can lag behind Start; the held device is read all the same.
    ScriptedTest started(rig.Environment());
    ASSERT_TRUE(rig.Start(started));
    const int made = rig.Ergo->BikesMade;
    rig.Ergo->Pulse = 130;
    rig.Ergo->Rpm = 62;
    // The started test is probed as if by a screen that has not yet seen the start. Every probe
    // reads the held device's live values and makes nothing new.
    for (bool flag : {false, false, true}) {
        started.ProbeBike(flag, hr, rpm);
        EXPECT_TRUE(started.IsBikeConnected());
        EXPECT_EQ(hr, 130);
        EXPECT_EQ(rpm, 62);
    }
    EXPECT_EQ(rig.Ergo->BikesMade, made);
    rig.Half(started);
    rig.Half(started);
    // The held readings also reach the samples.
    EXPECT_EQ(started.GetSamples().back().HeartRate, 130);
}

// A device kept from a probe whose ergometer falls silent before Start: once the silence
// lasts the limit it counts as no device, and the port is probed afresh; Start connects
// anew instead of starting on held readings. A running test keeps its device.
TEST_F(EngineBase, AHeldDeviceSilentBeforeStartIsGivenUpAndStartConnectsAnew)
{
    rig.Ergo->Pulse = 90;
    rig.Ergo->Rpm = 60;
    rig.Ergo->LastAnswer = rig.Time->Now();
    ScriptedTest test(rig.Environment());
    int32_t hr = 0, rpm = 0;
    test.ProbeBike(false, hr, rpm);
    ASSERT_TRUE(test.IsBikeConnected());

    // Four seconds without an answer stay below the limit, so the device is kept and its pulse is
    // read.
    rig.Time->Advance(std::chrono::seconds(4));
    test.ProbeBike(true, hr, rpm);
    EXPECT_EQ(hr, 90) << "a gap shorter than the limit";
    rig.Script = {TestRig::Made::NotConnected, TestRig::Made::Nothing};
    // One more second brings the gap to five, the limit. The device is dropped and the port probed
    // afresh, and that probe finds a device that is not connected, so none is kept.
    rig.Time->Advance(std::chrono::seconds(1));
    test.ProbeBike(true, hr, rpm);
    EXPECT_FALSE(test.IsBikeConnected());
    EXPECT_EQ(hr, 0);
    EXPECT_EQ(rpm, 0);
    EXPECT_EQ(rig.Ergo->LiveBikes, 0);
    EXPECT_EQ(rig.Ergo->BikesMade, 2) << "probed afresh";
    // Start then connects anew, gets nothing from the script and throws, having sent nothing.
    EXPECT_THROW(test.Start(), ::Test::EConnectFailed);
    EXPECT_TRUE(rig.Ergo->Sent().empty());

    // Silent for the limit but kept by the flag of an earlier probe: Start connects anew.
    ScriptedTest kept(rig.Environment());
    rig.Ergo->LastAnswer = rig.Time->Now();
    kept.ProbeBike(false, hr, rpm);
    ASSERT_TRUE(kept.IsBikeConnected());
    // After six seconds of silence before Start, Start makes a new device rather than use the kept
    // one, and the script's nothing makes it fail.
    rig.Time->Advance(std::chrono::seconds(6));
    rig.Script = {TestRig::Made::Nothing};
    EXPECT_THROW(kept.Start(), ::Test::EConnectFailed);

    // Once running, silence is the screen's to handle: the probe keeps the device.
    ScriptedTest running(rig.Environment());
    rig.Ergo->LastAnswer = rig.Time->Now();
    ASSERT_TRUE(rig.Start(running));
    // After Start the same silence only marks the device silent; the probe no longer drops it.
    rig.Time->Advance(std::chrono::seconds(6));
    running.ProbeBike(true, hr, rpm);
    EXPECT_TRUE(running.IsBikeConnected());
    EXPECT_TRUE(running.IsBikeSilent());
}

TEST_F(EngineBase, DestroyingATestLeavesItsDeviceAt50W)
{
    {
        ScriptedTest idle(rig.Environment());
    }
    EXPECT_THAT(rig.Ergo->Sent(), IsEmpty()) << "no device, nothing to send";
    {
        ScriptedTest probed(rig.Environment());
        int32_t hr = 0, rpm = 0;
        // A device kept from a probe is set to 50 W and released when the test goes.
        probed.ProbeBike(false, hr, rpm);
    }
    EXPECT_THAT(rig.Ergo->Sent(), ElementsAre(Pair("power", 50)));
    EXPECT_EQ(rig.Ergo->LiveBikes, 0);
}

TEST_F(EngineBase, AverageHeartRateOfTheLast15Seconds)
{
    struct Case
    {
        int32_t second;
        std::function<int32_t(int32_t)> trace;
        uint32_t mean;
    };
    // The mean needs 15 stored seconds and is 0 before that. It covers only the newest fifteen and
    // is cut off, not rounded: 1 to 15 sum to 120, giving 8, and fourteen 15s with one 14 sum to
    // 224, giving 14.
    const std::vector<Case> cases = {
        {14, [](int32_t) { return 150; }, 0},
        {15, [](int32_t s) { return s; }, 8},                          // 1..15
        {15, [](int32_t) { return 150; }, 150},
        {20, [](int32_t s) { return s <= 5 ? 1000 : 100; }, 100},      // 6..20 only
        {15, [](int32_t s) { return s == 1 ? 14 : 15; }, 14},          // 224/15 = 14.93
    };
    for (const Case &c : cases) {
        TestRig local;
        local.HeartRate = c.trace;
        ScriptedTest test(local.Environment());
        ASSERT_TRUE(local.Start(test));
        local.RunTo(test, c.second);
        EXPECT_EQ(test.AverageHeartRate15(), c.mean) << "at second " << c.second;
    }
}

// One protocol second per second of time; the ergometer answers in the seconds it is told to.
TEST_F(EngineBase, ASilentLineIsToldFromMissedRepliesAndTheTestStopsAtItsLastAnswer)
{
    using namespace std::chrono_literals;
    rig.Ergo->Pulse = 128;
    rig.Ergo->Rpm = 60;
    rig.Ergo->LastAnswer = rig.Time->Now();
    ScriptedTest test(rig.Environment());
    ASSERT_TRUE(rig.Start(test));
    // Each call moves the clock one second, lets the ergometer answer at that moment if told to,
    // and ticks one whole second.
    const auto second = [&](bool answers) {
        rig.Time->Advance(1s);
        if (answers)
            rig.Ergo->LastAnswer = rig.Time->Now();
        return rig.Whole(test);
    };
    for (int s = 1; s <= 10; ++s)
        second(true);
    EXPECT_EQ(test.LastAnsweredSecond(), 10);
    EXPECT_TRUE(test.IsAnswering());

    // Four seconds without a reply: the readings are held, and nothing else changes.
    for (int s = 11; s <= 14; ++s) {
        // Silent seconds are still stored with the last readings held, and LastAnsweredSecond
        // stays at 10. IsAnswering turns false at once, but silence needs the full limit.
        second(false);
        EXPECT_FALSE(test.IsBikeSilent()) << s;
        EXPECT_FALSE(test.IsAnswering()) << s;
    }
    EXPECT_EQ(test.LastAnsweredSecond(), 10);
    EXPECT_EQ(test.GetSamples().back(), (TestParams::TestData{14, 128, 0, 0, 60}));
    // A reply after the newest sample: it is answering again before the next second.
    rig.Time->Advance(500ms);
    rig.Ergo->LastAnswer = rig.Time->Now();
    EXPECT_TRUE(test.IsAnswering());
    second(false); // the 15th, a second later: the reply is in it
    // Sample 15, taken at 15.5 s, is the first after the reply, so it becomes the last answered
    // second.
    EXPECT_EQ(test.LastAnsweredSecond(), 15);

    // Gone: silent once five seconds have passed since the last reply.
    for (int s = 16; s <= 18; ++s) {
        second(false);
        EXPECT_FALSE(test.IsBikeSilent()) << s;
    }
    // Measured from the reply at 14.5 s, the clock now stands at 19.499 s, just under five
    // seconds. The next millisecond reaches five, and the device is silent.
    rig.Time->Advance(999ms);
    EXPECT_FALSE(test.IsBikeSilent());
    rig.Time->Advance(1ms);
    EXPECT_TRUE(test.IsBikeSilent());

    // StopAtLastAnswer cuts the samples back to second 15, dropping 16 to 18, which held old
    // readings.
    test.StopAtLastAnswer();
    const std::vector<TestParams::TestData> samples = test.GetSamples();
    ASSERT_EQ(samples.size(), 16u) << "seconds 0 to 15";
    EXPECT_EQ(samples.back().Second, 15);
    // It reports as a stopped test, and takes no further second.
    const TestStatus after = rig.Whole(test);
    EXPECT_EQ(after.Code, TestEvent::Failed);
    EXPECT_EQ(after.Data.Second, 15);
    EXPECT_EQ(test.GetSamples().size(), 16u);
}

// A stage's heart rate taken after the last answer rests on held readings, and so does the
// next stage's workload chosen in that second: a stop at the last answer drops both and
// keeps the stages before.
TEST(StopAtLastAnswer, StageHeartRatesAndWorkloadsOfHeldSecondsAreVoid)
{
    struct Case
    {
        const char *name;
        std::function<std::unique_ptr<::Test>(TestRig &)> make;
        std::function<uint32_t(::Test &, int16_t)> rate;
        std::function<int64_t(::Test &, int16_t)> workload;
        int32_t stageEnd;
    };
    const std::vector<Case> cases = {
        {"YMCA", [](TestRig &rig) { return std::make_unique<YMCATest>("COM1", 60, 0, false, rig.Environment()); },
         [](::Test &t, int16_t stage) { return dynamic_cast<YMCATest &>(t).GetStageHeartRate(stage); },
         [](::Test &t, int16_t stage) { return int64_t(dynamic_cast<YMCATest &>(t).GetStageWorkload(stage)); }, 180},
        {"WHO",
         [](TestRig &rig) { return std::make_unique<WHOTest>("COM1", 60, 0, 80, 40, 180, false, rig.Environment()); },
         [](::Test &t, int16_t stage) { return dynamic_cast<WHOTest &>(t).GetStageHeartRate(stage); },
         [](::Test &t, int16_t stage) { return int64_t(dynamic_cast<WHOTest &>(t).GetStageWorkload(stage)); }, 240},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestRig rig;
        rig.Ergo->Pulse = 100;
        rig.Ergo->LastAnswer = rig.Time->Now();
        std::unique_ptr<::Test> test = c.make(rig);
        ASSERT_TRUE(rig.Start(*test));
        // The second stage ends three seconds after the last answer.
        const int32_t lastAnswer = 2 * c.stageEnd - 3;
        for (int32_t s = 1; s <= 2 * c.stageEnd + 1; ++s) {
            rig.Time->Advance(std::chrono::seconds(1));
            if (s <= lastAnswer)
                rig.Ergo->LastAnswer = rig.Time->Now();
            rig.Whole(*test);
        }
        // Before the stop, the second stage's heart rate has been read from held readings and a
        // third workload has been chosen.
        ASSERT_EQ(c.rate(*test, 2), 100u);
        const int64_t secondWorkload = c.workload(*test, 2);
        ASSERT_NE(secondWorkload, 0);
        ASSERT_NE(c.workload(*test, 3), 0);
        test->StopAtLastAnswer();
        EXPECT_EQ(c.rate(*test, 1), 100u);
        // After the stop the second stage's rate is void, but its workload stays, because it was
        // chosen when the first stage ended on answered seconds.
        EXPECT_EQ(c.rate(*test, 2), 0u);
        EXPECT_EQ(c.workload(*test, 2), secondWorkload);
        EXPECT_EQ(c.workload(*test, 3), 0) << "chosen when the second stage ended";
        EXPECT_EQ(test->GetSamples().size(), size_t(lastAnswer) + 1);
    }
}

// Energy and distance count every second: a stop at the last answer leaves what a test
// run to that second counted, not the held seconds after it.
TEST(StopAtLastAnswer, EnergyAndDistanceOfHeldSecondsAreNotCounted)
{
    // The custom case needs a record that points at a power protocol of two 20-second steps. It is
    // built once here, because the lambda below captures it by reference.
    CKytCustomProtocol protocol;
    protocol.Mode = CKytCustomProtocol::PowerW;
    protocol.Steps = {{20, 100}, {20, 150}};
    CKytCustom record;
    record.SetProtocol(&protocol);
    struct Case
    {
        const char *name;
        std::function<std::unique_ptr<::Test>(TestRig &)> make;
        std::function<std::pair<float, float>(::Test &)> counted; // energy, distance
    };
    const std::vector<Case> cases = {
        {"manual",
         [](TestRig &rig) {
             return std::make_unique<ManualTest>("COM1", 60, 0, 40, false, 0, 70.0f, rig.Environment());
         },
         [](::Test &t) {
             auto &m = dynamic_cast<ManualTest &>(t);
             return std::pair{m.GetEnergy(), m.GetDistance()};
         }},
        {"custom",
         [&](TestRig &rig) { return std::make_unique<CustomProtocol>("COM1", 60, record, 70.0f, rig.Environment()); },
         [](::Test &t) { return std::pair{dynamic_cast<CustomProtocol &>(t).GetEnergy(), 0.0f}; }},
    };
    constexpr int32_t lastAnswer = 30;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // silentFor: seconds after the last answer (held readings).
        const auto run = [&](int32_t silentFor) {
            TestRig rig;
            rig.Ergo->LastAnswer = rig.Time->Now();
            std::unique_ptr<::Test> test = c.make(rig);
            EXPECT_TRUE(rig.Start(*test));
            for (int32_t s = 1; s <= lastAnswer + silentFor; ++s) {
                rig.Time->Advance(std::chrono::seconds(1));
                if (s <= lastAnswer) {
                    rig.Ergo->Power = 80 + s;
                    rig.Ergo->Rpm = 50 + s;
                    rig.Ergo->LastAnswer = rig.Time->Now();
                }
                rig.Whole(*test);
            }
            return test;
        };
        // run(0) ends at second 30, while run(4) goes four held seconds further and so counts
        // more, until its stop takes it back to the same totals.
        const std::unique_ptr<::Test> answered = run(0);
        const std::unique_ptr<::Test> held = run(4);
        EXPECT_GT(c.counted(*held).first, c.counted(*answered).first);
        held->StopAtLastAnswer();
        EXPECT_EQ(c.counted(*held), c.counted(*answered));
    }
}

TEST_F(EngineBase, ADeviceThatDoesNotTellIsNeverSilent)
{
    // LastAnswer is never set here, so the device gives no answer time and the silence rules never
    // trip.
    ScriptedTest test(rig.Environment());
    ASSERT_TRUE(rig.Start(test));
    for (int s = 1; s <= 20; ++s) {
        rig.Time->Advance(std::chrono::seconds(1));
        rig.Whole(test);
    }
    EXPECT_FALSE(test.IsBikeSilent());
    EXPECT_TRUE(test.IsAnswering());
    // Without an answer time, the last answered second follows the newest sample.
    EXPECT_EQ(test.LastAnsweredSecond(), 20);
}

// A run counts as answered once one of its ticks finds an answer given after START; the
// answer START's kept device had before it does not count, and second 0 does.
TEST_F(EngineBase, ARunIsAnsweredOnlyOnceATickFindsAnAnswerGivenAfterStart)
{
    struct Case
    {
        const char *name;
        bool tells;            // the device tells when it last heard the ergometer
        std::string answers;   // per half-second tick: 'a' an answer came before it
        std::string answered;  // HasAnswered after each tick
        int32_t lastAnswered;  // LastAnsweredSecond at the end
    };
    // Each half-second tick moves the clock 500 ms. A device that tells had its LastAnswer set at
    // Start's clock time, which does not count. An answer before the first tick falls in second 0
    // and shows in sample 1. The answer before the fifth tick sets HasAnswered on that tick and
    // lands in sample 3, the next one stored. A device that tells nothing counts as answered from
    // the first tick.
    const Case cases[] = {
        {"silent since START", true, "......", "000000", 0},
        {"an answer in second 0", true, "a.....", "111111", 1},
        {"the first answer in second 2", true, "....a.", "000011", 3}, // in the sample taken next
        {"a device that does not tell", false, "....", "1111", 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestRig r;
        r.Ergo->Pulse = 128;
        if (c.tells)
            r.Ergo->LastAnswer = r.Time->Now();
        ScriptedTest test(r.Environment());
        ASSERT_TRUE(r.Start(test));
        EXPECT_FALSE(test.HasAnswered()) << "no tick has read a second yet";
        std::string answered;
        for (const char tick : c.answers) {
            r.Time->Advance(std::chrono::milliseconds(500));
            if (tick == 'a')
                r.Ergo->LastAnswer = r.Time->Now();
            r.Half(test);
            answered += test.HasAnswered() ? '1' : '0';
        }
        EXPECT_EQ(answered, c.answered);
        EXPECT_EQ(test.LastAnsweredSecond(), c.lastAnswered);
    }
}

TEST(PortNumber, TheDigitsAfterThePrefix)
{
    // Only the prefix followed by nothing but digits gives a number. A bare prefix, an empty name,
    // letters or a space give 0, and COM0 gives 0 by its digits.
    const std::vector<std::pair<std::string, int32_t>> cases = {
        {"COM1", 1}, {"COM12", 12}, {"COM0", 0}, {"COM", 0}, {"", 0}, {"COMX", 0}, {"COM3a", 0}, {"COM 3", 0},
    };
    for (const auto &[name, number] : cases)
        EXPECT_EQ(PortNumberOf(name), number) << name;
}

TEST_F(EngineBase, SettersAndProbesBeforeStartDoNotNeedADevice)
{
    // The rig makes no device here, so everything below runs without one.
    rig.Default = TestRig::Made::Nothing;
    AstrandTest astrand("COM1", 60, 0, 40, false, false, rig.Environment());
    EXPECT_TRUE(astrand.SetWorkload(600));
    EXPECT_EQ(astrand.GetWorkload(), 600);
    EXPECT_EQ(astrand.AverageHeartRate15(), 0u);
    ManualTest manual("COM1", 60, 0, 40, false, 0, 70.0f, rig.Environment());
    EXPECT_TRUE(manual.SetWorkload(5));
    int32_t hr = -1, rpm = -1;
    // A probe that finds nothing reports 0 for both readings, and the step queries answer 0 or
    // false.
    manual.ProbeBike(true, hr, rpm);
    EXPECT_EQ(hr, 0);
    EXPECT_EQ(rpm, 0);
    EXPECT_FALSE(manual.IsBikeConnected());
    EXPECT_EQ(manual.GetStepValue(), 0);
    EXPECT_EQ(manual.GetStepTime(), 0);
    EXPECT_FALSE(manual.IsProtocolEnd());
    EXPECT_EQ(manual.GetTargetValue(), 0);
    EXPECT_EQ(manual.GetFirstStepDuration(), 0);
    EXPECT_THAT(rig.Ergo->Sent(), IsEmpty());
}

TEST(TestEnvironmentDefaults, WithoutAnInstalledSourceThereIsNoDevice)
{
    // Built without an environment, the test finds no device on a probe, and Start throws.
    ManualTest test("COM1", 60, 0, 40, false, 0, 70.0f);
    int32_t hr = -1, rpm = -1;
    test.ProbeBike(false, hr, rpm);
    EXPECT_FALSE(test.IsBikeConnected());
    EXPECT_THROW(test.Start(), ::Test::EConnectFailed);
}
