// Tests run through the real device factory and device against the simulator on a pty.
// They tick the test as fast as the loop goes while the device's worker polls at its own
// pace, and check the exact lines the ergometer received.

#include "SimulatedErgometers.h"

#include "testengine/AstrandTest.h"
#include "testengine/ManualTest.h"
#include "testengine/YMCATest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;

namespace {

class TestRunOnSimulator : public ::testing::Test
{
protected:
    void SetUp() override { sim = &ergometers.Add("COM3"); }

    // Probes as the test screen does before a start, until the probe's device reads the
    // heart rate (any, when none given); then empties the log once the device polls, so
    // that it holds only what the test sends from here on.
    bool ProbeUntil(::Test &test, std::optional<int32_t> heartRate = std::nullopt)
    {
        int32_t pulse = 0;
        int32_t rpm = 0;
        const bool read = Eventually([&] {
            test.ProbeBike(test.IsBikeConnected(), pulse, rpm);
            return test.IsBikeConnected() && (!heartRate || pulse == *heartRate);
        }, 60s);
        EXPECT_TRUE(read) << "connected " << test.IsBikeConnected() << ", heart rate " << pulse;
        if (!read || !sim->WaitForCommand(IsPoll, 20s))
            return false;
        sim->ClearLog();
        return true;
    }

    // The settings received once there are at least count of them and two polls have
    // followed the last, so that anything queued behind them would have shown.
    Lines SettingsOnceSettled(size_t count)
    {
        const bool settled = Eventually([&] {
            size_t settings = 0;
            size_t pollsAfter = 0;
            for (const std::string &line : sim->Commands()) {
                if (IsPoll(line))
                    pollsAfter += settings >= count ? 1 : 0;
                else if (!SettingsIn({line}).empty())
                    ++settings;
            }
            return settings >= count && pollsAfter >= 2;
        }, 60s);
        EXPECT_TRUE(settled);
        return SettingsIn(sim->Commands());
    }

    SimulatedErgometers ergometers;
    ergosim::Simulator *sim = nullptr;
};

TEST_F(TestRunOnSimulator, AstrandSetsItsWorkloadAndLeavesTheErgometerAt50WattsWhenDeleted)
{
    auto test = std::make_unique<AstrandTest>("COM3", 60, 0, 30, false, false);
    ASSERT_TRUE(ProbeUntil(*test));
    ASSERT_TRUE(test->Start());
    // The start workload of 300 kpm/min is 50 W; the probe's device is the one used.
    EXPECT_EQ(SettingsOnceSettled(2), (Lines{"rpmref 60\r", "power 50\r"}));

    // A minute in far less than one: the ticks read the device and send nothing.
    for (int tick = 0; tick < 120; ++tick)
        test->TickHalfSecond();
    ASSERT_EQ(test->GetSamples().size(), 61u);
    EXPECT_EQ(test->GetSamples().back().Second, 60);
    // 450 kpm/min, so that the 50 W of the deletion shows in the device's state too.
    ASSERT_TRUE(test->SetWorkload(450));
    EXPECT_EQ(SettingsOnceSettled(3), (Lines{"rpmref 60\r", "power 50\r", "power 75\r"}));
    EXPECT_EQ(sim->State().power, 75);

    test.reset();
    ASSERT_TRUE(Eventually([&] { return sim->State().power == 50; }, 20s)) << sim->State().power;
    EXPECT_EQ(SettingsIn(sim->Commands()), (Lines{"rpmref 60\r", "power 50\r", "power 75\r", "power 50\r"}));
}

TEST_F(TestRunOnSimulator, YmcaForAManSetsStageTwoByTheHeartRateItRead)
{
    // 100 bpm is the middle band for a man: stage 2 at 750 kpm/min, 125 W.
    ergosim::Readings readings;
    readings.pulse = 100.0;
    sim->SetReadings(readings);
    YMCATest test("COM3", 50, 0, false);
    ASSERT_TRUE(ProbeUntil(test, 100));
    ASSERT_TRUE(test.Start());

    TestStatus status;
    for (int second = 1; second <= 180; ++second)
        status = test.TickSecond();
    EXPECT_EQ(status.Data.Second, 180);
    EXPECT_EQ(status.Data.HeartRate, 100);
    EXPECT_EQ(status.Code, TestEvent::NextStageWorkload);
    EXPECT_EQ(status.Value, 750);
    EXPECT_EQ(test.GetStageHeartRate(1), 100u);
    EXPECT_EQ(test.GetStageWorkload(2), 750u);

    EXPECT_EQ(SettingsOnceSettled(3), (Lines{"rpmref 50\r", "power 50\r", "power 125\r"}));
    EXPECT_EQ(sim->State().rpmReference, 50);
    EXPECT_EQ(sim->State().power, 125);
}

TEST_F(TestRunOnSimulator, StartWithoutAProbeMakesTheDeviceAndDeletionLeaves50Watts)
{
    {
        // No environment given: Start makes the device through the device factory.
        ManualTest test("COM3", 60, 0, 40, false, 0, 70.0f);
        ASSERT_TRUE(test.Start());
        ASSERT_TRUE(test.IsBikeConnected());
        ASSERT_TRUE(sim->WaitForCommand(IsPoll, 20s));
        sim->ClearLog();
    }
    ASSERT_TRUE(sim->WaitForCommand([](const std::string &line) { return line == "power 50\r"; }, 20s));
    EXPECT_EQ(sim->State().power, 50);
}

} // namespace
