/*
 * Tests the training screen against simulated ergometers on the serial port COM3, which the
 * fixture writes to the settings. The fake bike source is replaced by the application's own
 * devices, and the answer clock by the steady clock the real device stamps with. The event loop is
 * pumped with ProcessUntil, while the simulator logs each command line it receives and can fall
 * silent on request. The tests check the page, the command log and the event-loop latency, and
 * whether a fresh probe of the port answers once the screen is gone.
 */
#include "TrainerScreenFixture.h"

#include "SimulatedErgometers.h"
#include "support/EventLoopLatency.h"

#include "charts/ChartModel.h"
#include "ergometer/Torvan447E.h"
#include "ergometer/TorvanFactory.h"
#include "testengine/BackgroundBikeSource.h"

#include <QLabel>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

using namespace std::chrono_literals;

namespace {

// Time ten times faster than the wall clock for the page's timers: a minute of training in
// six seconds, with the real device polled as it is.
class FastClock final : public CKytTimer::Clock
{
public:
    // The time since the clock was made is scaled by kFactor: 6 real seconds read as 60.
    TimePoint Now() override { return m_start + (std::chrono::steady_clock::now() - m_start) * kFactor; }
    // A sleep requested as 1 s lasts 100 ms of real time.
    void Sleep(Duration d) override { std::this_thread::sleep_for(d / kFactor); }

private:
    static constexpr int kFactor = 10;
    const TimePoint m_start = std::chrono::steady_clock::now();
};

// Counts exact log lines, carriage return included: for 140 W the line is "power 140\r".
int CountPower(const std::vector<std::string> &commands, int watts)
{
    const std::string line = "power " + std::to_string(watts) + "\r";
    return int(std::count(commands.begin(), commands.end(), line));
}

bool PortAnswers(const std::string &port)
{
    // A fresh connection that must connect on the port. It succeeds only if no other device still
    // holds the port.
    std::unique_ptr<Bike> bike = TorvanFactory::Instance().CreateBike(true, port);
    const auto *device = dynamic_cast<const Torvan447E *>(bike.get());
    return device && device->connected;
}

// The application's devices: the background prober on the simulated port.
class TrainerOnSimulator : public TrainerScreenFixture
{
protected:
    // With Bikes left null, the controller uses the application's own devices and their background
    // prober. Clock drives the page's timers.
    std::unique_ptr<CKytTrainerCtrl> MakeReal(std::shared_ptr<CKytTimer::Clock> clock)
    {
        TrainerScreenSeams seams = Seams();
        seams.Bikes = nullptr;
        seams.Clock = std::move(clock);
        seams.AnswerClock = CKytTimer::SteadyClock(); // the real device's stamps
        return std::make_unique<CKytTrainerCtrl>(nullptr, std::move(seams));
    }

    SimulatedErgometers m_sims;
};

} // namespace

TEST_F(TrainerOnSimulator, AMinuteInPowerModeSendsTheTargetsAndEndsWithNoCommand)
{
    // The simulator behind COM3, which the fixture set in the settings.
    ergosim::Simulator &sim = m_sims.Add("COM3");
    sim.SetReadings({.rpm = 60, .pulse = 120, .power = std::nullopt, .force = std::nullopt});
    auto ctrl = MakeReal(std::make_shared<FastClock>());
    ctrl->Show();
    ASSERT_NE(ctrl->Prober(), nullptr);
    // As a user does: START once the page shows the heart rate.
    ASSERT_TRUE(ProcessUntil([&] { return ctrl->Form()->HeartRateLabel()->text() == "120"; }, 20s));
    SetTarget(*ctrl, 100);
    ctrl->Form()->TestButtonClick();
    ASSERT_TRUE(ctrl->IsRunning()) << m_notices.join('|').toStdString();
    ASSERT_TRUE(sim.WaitForCommand([](const std::string &c) { return c == "power 100\r"; }, 5s));
    ASSERT_TRUE(ProcessUntil([&] { return ctrl->ElapsedSeconds() >= 30; }, 20s));
    // Two clicks before the next tick: the target goes from 100 straight to 140.
    ctrl->Form()->PlusImageClick(ctrl->Form()->PlusImage());
    ctrl->Form()->PlusImageClick(ctrl->Form()->PlusImage());
    ASSERT_TRUE(ProcessUntil([&] { return ctrl->ElapsedSeconds() >= 60; }, 20s));
    EXPECT_EQ(ctrl->Form()->TimeLabel()->text(), "01:00");
    EXPECT_EQ(ctrl->Form()->HeartRateLabel()->text(), "120");
    EXPECT_EQ(ctrl->Form()->RPMLabel()->text(), "60");
    EXPECT_EQ(ctrl->Form()->WorkloadLabel()->text(), "140");
    EXPECT_GE(ctrl->Form()->WorkloadFastSeries().Count(), 60);
    ASSERT_TRUE(sim.WaitForCommand([](const std::string &c) { return c == "power 140\r"; }, 5s));
    const std::vector<std::string> log = sim.Commands();
    EXPECT_EQ(CountPower(log, 100), 1);
    EXPECT_EQ(CountPower(log, 140), 1) << "a changed target goes out once";
    EXPECT_EQ(CountPower(log, 120), 0) << "two clicks between ticks: only the last value";
    std::printf("power lines in the simulator's log over a minute of training: %d\n",
                int(std::count_if(log.begin(), log.end(), [](const std::string &c) { return c.rfind("power ", 0) == 0; })));

    ctrl->Form()->StopButtonClick(); // OK
    EXPECT_FALSE(ctrl->IsRunning());
    // Training ends with no command of its own: the brake is not moved to 50 W.
    EXPECT_FALSE(sim.WaitForCommand([](const std::string &c) { return c == "power 50\r"; }, 1s));
    ctrl->Home();
    // Destroying the controller must free the port, and PortAnswers checks this with a new
    // connection.
    ctrl.reset();
    EXPECT_TRUE(PortAnswers("COM3"));
}

TEST_F(TrainerOnSimulator, ASilentErgometerNeverHoldsThePageUp)
{
    m_sims.Add("COM3", SimulatedErgometers::Config(ergosim::Personality::Silent));
    auto ctrl = MakeReal(CKytTimer::SteadyClock());
    ctrl->Show();

    EventLoopLatency latency;
    // START on the silent port half-way: it waits for the device, the page does not.
    bool homeDone = false;
    // The click comes 3 s into the 10 s of pumping, while the prober is still waiting on the
    // silent port.
    QTimer::singleShot(3000, [&] { ctrl->Form()->TestButtonClick(); });
    ProcessUntil([] { return false; }, 10s);
    ctrl->Form()->HomeImageClick();
    // True only if the page was hidden by the home click.
    homeDone = !ctrl->Form()->isVisible();
    latency.Stop();
    std::printf("event-loop latency of the training page on a silent port over 10 s: worst %lld ms at %lld ms\n",
                static_cast<long long>(latency.Worst()), static_cast<long long>(latency.WorstAt()));
    // A probe on this thread would cost seconds; scheduling on a busy machine, tens of ms.
    EXPECT_LT(latency.Worst(), 500);
    EXPECT_FALSE(ctrl->IsRunning());
    EXPECT_EQ(m_notices, QStringList{T("CKytTrainerCtrl", "_NoErgometer")});
    EXPECT_TRUE(homeDone) << "home still leaves";
}

// An ergometer that falls silent in training: the page says so within six seconds, and
// nothing more goes out.
TEST_F(TrainerOnSimulator, AnErgometerThatFallsSilentEndsTrainingWithANotice)
{
    ergosim::Simulator &sim = m_sims.Add("COM3");
    sim.SetReadings({.rpm = 60, .pulse = 120, .power = std::nullopt, .force = std::nullopt});
    auto ctrl = MakeReal(CKytTimer::SteadyClock());
    ctrl->Show();
    ASSERT_TRUE(ProcessUntil([&] { return ctrl->Form()->HeartRateLabel()->text() == "120"; }, 20s));
    SetTarget(*ctrl, 100);
    ctrl->Form()->TestButtonClick();
    ASSERT_TRUE(ctrl->IsRunning()) << m_notices.join('|').toStdString();
    ASSERT_TRUE(sim.WaitForCommand([](const std::string &c) { return c == "power 100\r"; }, 5s));
    // Three seconds of training with answers come before the device falls silent.
    ASSERT_TRUE(ProcessUntil([&] { return ctrl->ElapsedSeconds() >= 3; }, 10s));
    sim.SetPersonality(ergosim::Personality::Silent);
    const auto silent = std::chrono::steady_clock::now();
    EventLoopLatency latency;
    ASSERT_TRUE(ProcessUntil([&] { return !ctrl->IsRunning(); }, 10s));
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - silent).count();
    // Another 300 ms of pumping, so the latency measure also covers the time after the stop.
    ProcessUntil([] { return false; }, 300ms);
    latency.Stop();
    std::printf("training ended %.1f s after the ergometer fell silent; worst event-loop latency %lld ms\n", took,
                static_cast<long long>(latency.Worst()));
    EXPECT_LT(latency.Worst(), 500) << "the page never waits for the port";
    // The five-second rule plus the polling interval puts the end between 4 and 6 s after silence
    // begins.
    EXPECT_LE(took, 6.0);
    EXPECT_GE(took, 4.0);
    EXPECT_EQ(m_notices, QStringList{T("TorvanControls", "_NoAnswer")});
    EXPECT_EQ(ctrl->CurrentBike(), nullptr);
    sim.ClearLog();
    // A new target after the stop must not reach the port.
    SetTarget(*ctrl, 140);
    ProcessUntil([] { return false; }, 1500ms);
    EXPECT_EQ(sim.Commands(), std::vector<std::string>{});
    ctrl->Home();
    ctrl.reset();
    // The simulator answers again, so a failed probe could only mean the port is still held.
    sim.SetPersonality(ergosim::Personality::V11);
    EXPECT_TRUE(PortAnswers("COM3")) << "the port is free";
}
