/*
 * Tests Torvan447E bike objects from TorvanFactory against a simulated ergometer on "COM3", and
 * one bike built on a stub interface. Connect adds a simulator with the chosen personality and
 * creates a required bike. It then waits for the worker's first poll and clears the log, so each
 * test sees only the traffic that follows. The tests show the worker's cycle: a queued setting
 * goes out as one command, followed by a whole poll of pedal, pulse, power and force. Getters
 * return the latest polled values, and LastAnswer tracks the last reply. Further tests cover
 * special mode, an absent device, deletion during a cycle or under XOFF, and reads that fail at
 * once.
 */
#include "SimulatedErgometers.h"

#include "ergometer/ComPortConnection.h"
#include "ergometer/TComThread.h"
#include "ergometer/Torvan447E.h"
#include "ergometer/TorvanFactory.h"
#include "ergometer/TorvanIntegerInterface.h"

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
    // Elapsed seconds as a double, for bounds such as 0.1 and 12.0.
    return std::chrono::duration<double>(Clock::now() - since).count();
}

class DeviceObjectOnSimulator : public ::testing::Test
{
protected:
    // A connected device whose worker has polled once, with the log emptied.
    std::unique_ptr<Torvan447E> Connect(Personality personality = Personality::V11)
    {
        // The simulator is added before the bike is created, because CreateBike with true returns
        // null when nothing answers on the port, as NothingOnThePort shows.
        sim = &ergometers.Add("COM3", SimulatedErgometers::Config(personality));
        std::unique_ptr<Torvan447E> bike = TorvanFactory::Instance().CreateBike(true, "COM3");
        if (!bike)
            return nullptr;
        EXPECT_TRUE(sim->WaitForCommand(IsPoll, 5s));
        sim->ClearLog();
        return bike;
    }

    SimulatedErgometers ergometers;
    ergosim::Simulator *sim = nullptr;
};

struct Setting
{
    // A call on the bike, paired with the exact line it must put on the wire.
    std::function<void(Bike &)> call;
    const char *sent;
};

TEST_F(DeviceObjectOnSimulator, BurstGoesOutOnePerCycleInOrderWithAPollBetween)
{
    std::unique_ptr<Torvan447E> bike = Connect();
    ASSERT_NE(bike, nullptr);
    ASSERT_TRUE(bike->connected);
    EXPECT_FALSE(bike->specialMode);
    EXPECT_TRUE(bike->HasWorker());

    // SetPowerKpm divides by six, so 600 gives "power 100"; force is written with two decimals,
    // and each LED setting is written as "on" or "off".
    const std::vector<Setting> settings{
        {[](Bike &b) { b.SetPower(100); }, "power 100\r"},
        {[](Bike &b) { b.SetPulseReference(120); }, "pulse ref 120\r"},
        {[](Bike &b) { b.SetPowerKpm(600); }, "power 100\r"},
        {[](Bike &b) { b.SetPowerKpm(100); }, "power 16\r"},  // 16.67: the remainder is dropped
        {[](Bike &b) { b.SetForce(15); }, "force 15.00\r"},
        {[](Bike &b) { b.SetLedMet(true); }, "ledmet on\r"},
        {[](Bike &b) { b.SetLedMet(false); }, "ledmet off\r"},
        {[](Bike &b) { b.SetRpmReference(70); }, "rpmref 70\r"},
    };
    for (const Setting &s : settings)
        s.call(*bike);
    // Until the last setting has had its poll too.
    ASSERT_TRUE(Eventually([&] {
        const std::vector<std::string> log = sim->Commands();
        const auto last = std::find(log.begin(), log.end(), "rpmref 70\r");
        return last != log.end() && log.end() - last > 4;
    }, 20s));

    // Settings in the order queued, each one followed by a whole poll.
    const std::vector<std::string> log = sim->Commands();
    const std::vector<std::string> poll{"pedal\r", "pulse\r", "power\r", "force\r"};
    std::vector<std::string> sent;
    // Every line that is not a poll command is taken as a setting, and the four lines after it
    // must be exactly the poll, in order.
    for (size_t i = 0; i < log.size(); ++i) {
        if (std::find(poll.begin(), poll.end(), log[i]) != poll.end())
            continue;
        sent.push_back(log[i]);
        ASSERT_LE(i + 5, log.size()) << "no poll after " << log[i];
        EXPECT_EQ(std::vector<std::string>(log.begin() + long(i) + 1, log.begin() + long(i) + 5), poll)
            << "after " << log[i];
    }
    std::vector<std::string> expected;
    for (const Setting &s : settings)
        expected.emplace_back(s.sent);
    EXPECT_EQ(sent, expected);
    // The last power setting was SetPowerKpm(100), and 100 / 6 gives 16 in integer division.
    EXPECT_EQ(sim->State().power, 100 / 6);
    EXPECT_EQ(sim->State().rpmReference, 70);
}

TEST_F(DeviceObjectOnSimulator, EmptyQueueOnlyPolls)
{
    std::unique_ptr<Torvan447E> bike = Connect();
    ASSERT_NE(bike, nullptr);
    // With no settings queued, 1.5 s of traffic holds only poll commands, and at least one whole
    // poll of four.
    std::this_thread::sleep_for(1500ms);
    const std::vector<std::string> log = sim->Commands();
    ASSERT_GE(log.size(), 4u);
    for (const std::string &line : log)
        EXPECT_TRUE(line == "pedal\r" || line == "pulse\r" || line == "power\r" || line == "force\r") << line;
}

TEST_F(DeviceObjectOnSimulator, GettersFollowTheDevice)
{
    std::unique_ptr<Torvan447E> bike = Connect(Personality::V10);
    ASSERT_NE(bike, nullptr);
    EXPECT_EQ(bike->GetStatus(), 0);

    // The heart-rate filter lets a jump from 0 through only at its tenth poll.
    sim->SetReadings({72, 118, 150, 20});
    const auto reads = [&](int32_t rpm, int32_t pulse, int32_t power, int32_t force) {
        return Eventually([&] {
            return bike->GetRpm() == rpm && bike->GetPulse() == pulse && bike->GetPower() == power
                   && bike->GetForce() == force;
        }, 20s);
    };
    EXPECT_TRUE(reads(72, 118, 150, 20)) << bike->GetRpm() << " " << bike->GetPulse() << " "
                                         << bike->GetPower() << " " << bike->GetForce();
    sim->SetReadings({65, 124, 175, 25});
    EXPECT_TRUE(reads(65, 124, 175, 25)) << bike->GetRpm() << " " << bike->GetPulse() << " "
                                         << bike->GetPower() << " " << bike->GetForce();
    // The V10 personality reports version 10 through the interface.
    EXPECT_EQ(bike->GetInterface()->GetVersion(), 10);
}

TEST_F(DeviceObjectOnSimulator, KnowsWhenTheErgometerLastAnswered)
{
    std::unique_ptr<Torvan447E> bike = Connect(Personality::V11);
    ASSERT_NE(bike, nullptr);
    sim->SetReadings({60, 128, 100, 10});
    ASSERT_TRUE(Eventually([&] { return bike->GetPulse() == 128; }, 20s));
    // The check is true when the last answer is under 1 s old; LastAnswer is an optional and is
    // dereferenced here because a reply has already come.
    const auto fresh = [&] { return Clock::now() - *bike->LastAnswer() < 1s; };
    EXPECT_TRUE(fresh());

    // Silent: the readings hold, the last answer stays where it was.
    sim->SetPersonality(Personality::Silent);
    std::this_thread::sleep_for(1s); // a poll under way may still be answered
    const auto last = bike->LastAnswer();
    std::this_thread::sleep_for(1500ms);
    // While the simulator is silent, LastAnswer keeps the same time point and the getters hold
    // their last values.
    EXPECT_EQ(bike->LastAnswer(), last);
    EXPECT_GE(Clock::now() - *last, 1500ms);
    EXPECT_EQ(bike->GetPulse(), 128);
    EXPECT_EQ(bike->GetRpm(), 60);

    sim->SetPersonality(Personality::V11);
    EXPECT_TRUE(Eventually(fresh, 5s));
}

TEST_F(DeviceObjectOnSimulator, SpecialModeDeviceGetsNoWorkerAndSendsNothing)
{
    // The Special personality gives a connected bike in special mode with no worker and no
    // LastAnswer. SetPower then sends nothing, and the readings stay 0.
    sim = &ergometers.Add("COM3", SimulatedErgometers::Config(Personality::Special));
    std::unique_ptr<Torvan447E> bike = TorvanFactory::Instance().CreateBike(true, "COM3");
    ASSERT_NE(bike, nullptr);
    EXPECT_TRUE(bike->connected);
    EXPECT_TRUE(bike->specialMode);
    EXPECT_FALSE(bike->HasWorker());
    EXPECT_FALSE(bike->LastAnswer().has_value()) << "nobody listens";
    ASSERT_NE(bike->GetInterface(), nullptr);
    EXPECT_TRUE(bike->GetInterface()->IsSpecialMode());

    std::this_thread::sleep_for(50ms);
    sim->ClearLog();
    bike->SetPower(100);
    std::this_thread::sleep_for(700ms);
    EXPECT_EQ(sim->Commands(), std::vector<std::string>{});
    EXPECT_EQ(bike->GetPulse(), 0);
    EXPECT_EQ(bike->GetRpm(), 0);

    // Deleting it closes the port, and still sends nothing.
    bike.reset();
    EXPECT_EQ(sim->Commands(), std::vector<std::string>{});
    // COM3 can be opened again only because deleting the bike released it.
    ComPortConnection port;
    EXPECT_TRUE(port.Open("COM3")) << port.LastError();
}

TEST(DeviceObject, NothingOnThePort)
{
    // No port links exist here, so COM4 leads nowhere.
    ScopedPortDir ports;
    // Required: no device at all.
    EXPECT_EQ(TorvanFactory::Instance().CreateBike(true, "COM4"), nullptr);
    // Building a required bike on a null interface throws ETorvanConnectionFailed.
    EXPECT_THROW(Torvan447E(true, std::unique_ptr<TorvanInterface>()), Torvan447E::ETorvanConnectionFailed);

    // Not required: an unconnected device that reads 0 and takes settings harmlessly.
    std::unique_ptr<Torvan447E> bike = TorvanFactory::Instance().CreateBike(false, "COM4");
    ASSERT_NE(bike, nullptr);
    EXPECT_FALSE(bike->connected);
    EXPECT_FALSE(bike->specialMode);
    EXPECT_FALSE(bike->HasWorker());
    EXPECT_FALSE(bike->LastAnswer().has_value());
    EXPECT_EQ(bike->GetInterface(), nullptr);
    bike->SetPower(100);
    EXPECT_EQ(bike->GetPower(), 0);
    EXPECT_EQ(bike->GetForce(), 0);
    bike.reset();
}

TEST_F(DeviceObjectOnSimulator, DeletedMidCycleWaitsForItAndLeavesTheLineQuiet)
{
    std::unique_ptr<Torvan447E> bike = Connect();
    ASSERT_NE(bike, nullptr);
    // A poll has just been asked for: its reply is being read.
    ASSERT_TRUE(sim->WaitForCommand(IsPoll, 5s));
    const auto start = Clock::now();
    bike.reset();
    // The reply ends with 200 ms of silence, which the cycle waits out.
    EXPECT_GT(Seconds(start), 0.1);

    // After deletion, 600 ms pass with no commands, and the port can be reopened.
    sim->ClearLog();
    std::this_thread::sleep_for(600ms);
    EXPECT_EQ(sim->Commands(), std::vector<std::string>{});
    ComPortConnection port;
    EXPECT_TRUE(port.Open("COM3")) << port.LastError();
}

TEST_F(DeviceObjectOnSimulator, SettingsQueuedJustBeforeDeletionStillGoOut)
{
    std::unique_ptr<Torvan447E> bike = Connect();
    ASSERT_NE(bike, nullptr);
    ASSERT_TRUE(sim->WaitForCommand(IsPoll, 5s));
    // Two settings are queued right after a poll and the bike is deleted at once; both must still
    // reach the device, in order.
    bike->SetPulseReference(0);
    bike->SetPower(50);
    bike.reset();

    std::this_thread::sleep_for(100ms);
    std::vector<std::string> settings;
    for (const std::string &line : sim->Commands())
        if (line.rfind("p", 0) == 0 && line != "pedal\r" && line != "pulse\r" && line != "power\r")
            settings.push_back(line);
    EXPECT_EQ(settings, (std::vector<std::string>{"pulse ref 0\r", "power 50\r"}));
    EXPECT_EQ(sim->State().power, 50);
}

TEST_F(DeviceObjectOnSimulator, ASettingHeldBackByXoffIsSentAfterXonInOrder)
{
    std::unique_ptr<Torvan447E> bike = Connect();
    ASSERT_NE(bike, nullptr);
    ASSERT_TRUE(bike->HasWorker());
    // The simulator holds the line with XOFF. Settings are queued at about 1 s and 2 s, and by 5 s
    // none of them has reached the device.
    sim->SendXoff();
    const auto xoff = Clock::now();
    std::this_thread::sleep_for(1s);
    bike->SetPower(123);
    std::this_thread::sleep_for(1s);
    bike->SetPulseReference(130);
    bike->SetPower(124);
    std::this_thread::sleep_until(xoff + 5s);
    EXPECT_EQ(SettingsIn(sim->Commands()), std::vector<std::string>{}); // nothing passed the XOFF
    sim->SendXon();

    // After XON, all three settings arrive in the order queued, and the power ends at 124.
    ASSERT_TRUE(Eventually([&] { return sim->State().power == 124; }, 15s));
    EXPECT_EQ(SettingsIn(sim->Commands()),
              (std::vector<std::string>{"power 123\r", "pulse ref 130\r", "power 124\r"}));
    // Polling goes on as before.
    sim->ClearLog();
    EXPECT_TRUE(sim->WaitForCommand(IsPoll, 5s));
}

TEST_F(DeviceObjectOnSimulator, DeletionIsBoundedOnALineHeldByXoff)
{
    std::unique_ptr<Torvan447E> bike = Connect();
    ASSERT_NE(bike, nullptr);
    sim->SendXoff();
    std::this_thread::sleep_for(50ms);
    // Thirty power settings, from 25 to 54 W, are queued while XOFF holds the line.
    for (int32_t w = 25; w < 25 + 30; ++w)
        bike->SetPower(w);
    const auto start = Clock::now();
    bike.reset();
    // Every write waits for its bound under XOFF: unbounded this would take a minute.
    EXPECT_LT(Seconds(start), 12.0);
}

// Readings that fail at once, as on a line that has gone away.
class DeadLineInterface : public TorvanIntegerInterface
{
public:
    // The base is built with a null first argument, so nothing is attached to a port; the counter
    // is shared so the test can read it after the bike is gone.
    explicit DeadLineInterface(std::atomic<int> &polls)
        : TorvanIntegerInterface(nullptr, false), m_polls(polls)
    {
    }
    // Every poll is counted and fails at once with all readings set to 0.
    bool ReadAll(int32_t &rpm, int32_t &pulse, int32_t &power, int32_t &force) override
    {
        ++m_polls;
        rpm = pulse = power = force = 0;
        return false;
    }
    // Reports version 11 without touching any line.
    int32_t GetVersion() const override { return 11; }

private:
    std::atomic<int> &m_polls;
};

TEST(DeviceObject, WorkerPausesWhenReadsFailAtOnce)
{
    std::atomic<int> polls{0};
    {
        Torvan447E bike(true, std::make_unique<DeadLineInterface>(polls));
        ASSERT_TRUE(bike.HasWorker());
        const auto answered = bike.LastAnswer();
        ASSERT_TRUE(answered.has_value()) << "the probe's answer counts";
        // A poll that fails leaves LastAnswer at the value set when the bike was built.
        std::this_thread::sleep_for(1s);
        EXPECT_EQ(bike.LastAnswer(), answered) << "a poll that hears nothing is no answer";
    }
    // Over about 1 s the failing worker polls between 1 and 10 times, so it pauses between failed
    // reads instead of retrying at once.
    EXPECT_GE(polls.load(), 1);
    EXPECT_LE(polls.load(), 10);
}

} // namespace
