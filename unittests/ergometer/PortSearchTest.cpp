/*
 * Runs the numbered search (ComSearchThread) and the listed-port search (AdvancedComSearchThread)
 * against simulated ergometers. The tests check that results are published only as whole scans and
 * that found devices get "servo on". Pausing or stopping must end a running probe at its next try
 * and free the port.
 */
#include "SimulatedErgometers.h"

#include "ergometer/AdvancedComSearchThread.h"
#include "ergometer/ComPortConnection.h"
#include "ergometer/ComSearchThread.h"
#include "ergometer/TorvanFactory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>

using namespace std::chrono_literals;
using ergosim::Personality;
using Clock = std::chrono::steady_clock;

namespace {

double Seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// Predicate for WaitForCommand that matches the identification query.
bool IsId(const std::string &line)
{
    return line == "id\r";
}

size_t CountOf(const std::vector<std::string> &lines, const std::string &line)
{
    return size_t(std::count(lines.begin(), lines.end(), line));
}

ergosim::DeviceConfig Model(Personality personality, const char *model)
{
    ergosim::DeviceConfig config = SimulatedErgometers::Config(personality);
    config.model = model;
    return config;
}

// Ergometers on COM3 and COM5, and one on COM33, beyond the numbered search.
class PortSearch : public ::testing::Test
{
protected:
    // COM33 lies beyond the numbered search but appears in the listed one.
    void SetUp() override
    {
        com3 = &ergometers.Add("COM3", Model(Personality::V3, "QX2"));
        com5 = &ergometers.Add("COM5", Model(Personality::V20, "QX9000"));
        com33 = &ergometers.Add("COM33", Model(Personality::V11, "QX9"));
    }

    SimulatedErgometers ergometers;
    ergosim::Simulator *com3 = nullptr;
    ergosim::Simulator *com5 = nullptr;
    ergosim::Simulator *com33 = nullptr;
};

TEST_F(PortSearch, NumberedSearchFindsBothAndPublishesWholeScans)
{
    const std::vector<int32_t> ports{3, 5};
    // The V3 model comes back with "\nV3R10" appended, while the KIRA device reports its model
    // name alone.
    const std::vector<QString> models{"QX2\nV3R10", "QX9000"};

    ComSearchThread search;
    // A reader sees nothing before the first scan ends, and whole scans after.
    std::atomic<bool> torn{false};
    std::atomic<bool> done{false};
    // The reader polls without pause; any result that is neither empty nor the full final pair
    // means part of a scan was visible.
    std::thread reader([&] {
        while (!done) {
            const ComSearchThread::Results r = search.GetResults();
            if (!(r.PortNumbers.empty() && r.Models.empty()) && !(r.PortNumbers == ports && r.Models == models))
                torn = true;
        }
    });
    const bool scanned = Eventually([&] { return search.ScanCount() >= 2; }, 30s);
    // done is set before the ASSERT, so the reader is always joined; destroying a joinable
    // std::thread would end the program.
    done = true;
    reader.join();
    ASSERT_TRUE(scanned);
    EXPECT_FALSE(torn);
    EXPECT_EQ(search.GetPortNumbers(), ports);
    EXPECT_EQ(search.GetModels(), models);

    // Stopping first means no new commands arrive while the logs are counted.
    search.Stop();
    // Servo on in every scan that found it; COM33 is beyond the search.
    EXPECT_GE(CountOf(com3->Commands(), "servo on\r"), 2u);
    EXPECT_GE(CountOf(com5->Commands(), "servo on\r"), 2u);
    EXPECT_TRUE(com3->State().servo);
    EXPECT_EQ(com33->Commands(), std::vector<std::string>{});
}

TEST_F(PortSearch, ListedPortSearchFindsEveryListedErgometer)
{
    EXPECT_EQ(AdvancedComSearchThread::ListSerialPorts(), (std::vector<std::string>{"COM3", "COM5", "COM33"}));

    AdvancedComSearchThread search;
    ASSERT_TRUE(Eventually([&] { return search.ScanCount() >= 1; }, 30s));
    const AdvancedComSearchThread::Results r = search.GetResults();
    EXPECT_EQ(r.PortNames, (std::vector<QString>{"COM3", "COM5", "COM33"}));
    EXPECT_EQ(r.Models, (std::vector<QString>{"QX2\nV3R10", "QX9000", "QX9\nV11R10"}));
    EXPECT_EQ(search.GetPortNames(), r.PortNames);
    EXPECT_EQ(search.GetModels(), r.Models);
    EXPECT_TRUE(com33->State().servo);
}

TEST(PortSearchPause, PauseFreesThePortAndHoldsResultsUntilAScanAfterResume)
{
    SimulatedErgometers ergometers;
    ergosim::Simulator &silent = ergometers.Add("COM3", SimulatedErgometers::Config(Personality::Silent));
    ergosim::Simulator &ergometer = ergometers.Add("COM5");

    // The test checks the empty initial results, then calls Start itself.
    AdvancedComSearchThread search(true);
    EXPECT_FALSE(search.IsPaused());
    EXPECT_EQ(search.GetPortNames(), std::vector<QString>{});
    EXPECT_EQ(search.GetModels(), std::vector<QString>{});
    search.Start();

    // The silent port's probe is under way, the ergometer's port comes later.
    ASSERT_TRUE(silent.WaitForCommand(IsId, 5s));
    auto start = Clock::now();
    search.Pause();
    // It gave up at its next try, rather than after the full probe of 2.7 s.
    EXPECT_LT(Seconds(start), 1.5);
    EXPECT_TRUE(search.IsPaused());
    ComPortConnection port;
    EXPECT_TRUE(port.Open("COM3")) << port.LastError();
    port.Close();

    // Paused: no probes, and the cut scan published without the ergometer.
    std::this_thread::sleep_for(50ms);
    // The logs are cleared after a settling pause, so only commands sent while paused can appear.
    silent.ClearLog();
    ergometer.ClearLog();
    std::this_thread::sleep_for(800ms);
    EXPECT_EQ(silent.Commands(), std::vector<std::string>{});
    EXPECT_EQ(ergometer.Commands(), std::vector<std::string>{});
    EXPECT_EQ(search.GetPortNames(), std::vector<QString>{});

    search.Resume();
    EXPECT_FALSE(search.IsPaused());
    // The scan after Resume reaches COM5, whose default personality reports "QX9\nV11R10".
    ASSERT_TRUE(Eventually([&] { return !search.GetPortNames().empty(); }, 30s));
    EXPECT_EQ(search.GetPortNames(), std::vector<QString>{"COM5"});
    EXPECT_EQ(search.GetModels(), std::vector<QString>{"QX9\nV11R10"});
}

TEST(PortSearchPause, TestStartedRightAfterPauseGetsTheErgometer)
{
    SimulatedErgometers ergometers;
    ergosim::Simulator &ergometer = ergometers.Add("COM3");
    AdvancedComSearchThread search;
    for (int round = 0; round < 3; ++round) {
        // Catch the probe at different points: identification, handshake, model.
        ASSERT_TRUE(ergometer.WaitForCommand(IsId, 10s));
        // Waiting 0, 150 and 300 ms after the id catches the probe at a different stage in each
        // round.
        std::this_thread::sleep_for(std::chrono::milliseconds(150 * round));
        const auto start = Clock::now();
        search.Pause();
        EXPECT_LT(Seconds(start), 3.0);
        // The bike can be created only if Pause released COM3 whatever stage the probe was at.
        std::unique_ptr<Torvan447E> bike = TorvanFactory::Instance().CreateBike(true, "COM3");
        EXPECT_NE(bike, nullptr) << "round " << round;
        bike.reset();
        ergometer.ClearLog();
        search.Resume();
    }
}

TEST(PortSearchStop, StopEndsAProbeOnASilentPortAtItsNextTry)
{
    for (int which = 0; which < 2; ++which) {
        SimulatedErgometers ergometers;
        ergosim::Simulator &silent = ergometers.Add("COM3", SimulatedErgometers::Config(Personality::Silent));
        std::unique_ptr<ComSearchThread> numbered;
        std::unique_ptr<AdvancedComSearchThread> listed;
        if (which == 0)
            numbered = std::make_unique<ComSearchThread>();
        else
            listed = std::make_unique<AdvancedComSearchThread>();
        ASSERT_TRUE(silent.WaitForCommand(IsId, 5s));
        const auto start = Clock::now();
        // Both resets run; the one that holds nothing does nothing, so the timing covers the live
        // search.
        numbered.reset();
        listed.reset();
        EXPECT_LT(Seconds(start), 1.0) << (which == 0 ? "numbered" : "listed");
        // The port is closed again.
        ComPortConnection port;
        EXPECT_TRUE(port.Open("COM3")) << port.LastError();
    }
}

} // namespace
