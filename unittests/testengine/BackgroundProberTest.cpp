/*
 * Exercises BackgroundBikeSource, which wraps another bike source and makes its devices in the
 * background so that CreateBike returns at once, holding back any second probe while one runs.
 * SlowDevices plays a port that answers slowly: each make sleeps, and atomic counters record how
 * many makes ran and the most that overlapped. The counters are atomic because they are written on
 * the prober's side while the test thread reads them. ProcessUntil polls a condition while the Qt
 * event loop keeps turning, and the tests use it to wait for a probe to finish.
 */
#include "testengine/BackgroundBikeSource.h"

#include "support/FakeBike.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace std::chrono_literals;

namespace {

// Devices that take a while to make, as a port that answers slowly does; counts how many
// are being made at once.
class SlowDevices final : public BikeSource
{
public:
    explicit SlowDevices(std::chrono::milliseconds delay) : m_delay(delay) {}

    // Counts the make as under way before sleeping and as finished after, so m_mostAtOnce catches
    // any overlap of two makes. A refused make still counts in m_made and leaves m_lastMustConnect
    // untouched.
    std::unique_ptr<Bike> CreateBike(bool mustConnect, const std::string &) override
    {
        const int now = ++m_making;
        m_mostAtOnce = std::max(m_mostAtOnce.load(), now);
        std::this_thread::sleep_for(m_delay);
        ++m_made;
        --m_making;
        if (!Answers)
            return nullptr;
        m_lastMustConnect = mustConnect;
        return std::make_unique<FakeBike>(m_ergometer, true, false);
    }
    // Only FakeBike objects come out of CreateBike, so the cast holds for every device this source
    // made.
    bool IsConnected(const Bike &bike) const override { return static_cast<const FakeBike &>(bike).connected; }
    bool IsSpecialMode(const Bike &) const override { return false; }

    std::atomic<bool> Answers{true};
    std::atomic<int> m_making{0};
    std::atomic<int> m_mostAtOnce{0};
    std::atomic<int> m_made{0};
    std::atomic<bool> m_lastMustConnect{false};
    std::shared_ptr<FakeErgometer> m_ergometer = std::make_shared<FakeErgometer>();

private:
    std::chrono::milliseconds m_delay;
};

// Returns false once the deadline passes without done() turning true. Each pass runs pending
// events for up to 5 ms and then sleeps 1 ms, so the event loop never stalls while the condition
// is checked.
bool ProcessUntil(const std::function<bool()> &done, std::chrono::milliseconds within = 5s)
{
    const auto end = std::chrono::steady_clock::now() + within;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

} // namespace

TEST(BackgroundProber, AProbeNeverWaitsAndHandsOverWhatItFoundOnTheNextCall)
{
    auto devices = std::make_shared<SlowDevices>(300ms);
    BackgroundBikeSource prober(devices);
    const auto start = std::chrono::steady_clock::now();
    // The make takes 300 ms, so both calls come back empty well inside the 100 ms checked below.
    EXPECT_EQ(prober.CreateBike(false, "COM3"), nullptr);
    EXPECT_EQ(prober.CreateBike(false, "COM3"), nullptr); // one probe at a time
    EXPECT_LT(std::chrono::steady_clock::now() - start, 100ms);
    ASSERT_TRUE(ProcessUntil([&] { return !prober.IsProbing(); }));
    // Once the probe is over, the next call hands over the device it found instead of making a new
    // one, so m_made stays at 1.
    std::unique_ptr<Bike> bike = prober.CreateBike(false, "COM3");
    ASSERT_NE(bike, nullptr);
    EXPECT_TRUE(prober.IsConnected(*bike));
    EXPECT_EQ(devices->m_made, 1);
    EXPECT_EQ(devices->m_mostAtOnce, 1);
}

TEST(BackgroundProber, MustConnectWaitsForTheProbeToLetThePortGoWhileEventsRun)
{
    auto devices = std::make_shared<SlowDevices>(200ms);
    devices->Answers = false;
    BackgroundBikeSource prober(devices);
    EXPECT_EQ(prober.CreateBike(false, "COM3"), nullptr);
    int turns = 0;
    // The wait turn is what the must-connect call runs over and over while a probe is under way;
    // here it pumps events and counts the turns.
    prober.SetWaitTurn([&] {
        ++turns;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(1ms);
    });
    devices->Answers = true;
    std::unique_ptr<Bike> bike = prober.CreateBike(true, "COM3");
    ASSERT_NE(bike, nullptr);
    EXPECT_EQ(devices->m_mostAtOnce, 1) << "the port is never probed twice at once";
    // With a 200 ms make and at least 1 ms slept per turn, more than ten turns show that the wait
    // kept calling back rather than blocking once.
    EXPECT_GT(turns, 10) << "the caller's thread went on turning while it waited";
}

TEST(BackgroundProber, ClosingDropsTheDeviceFoundAndStartsNoMore)
{
    auto devices = std::make_shared<SlowDevices>(50ms);
    {
        BackgroundBikeSource prober(devices);
        prober.CreateBike(false, "COM3");
        ASSERT_TRUE(ProcessUntil([&] { return !prober.IsProbing(); }));
        EXPECT_EQ(devices->m_ergometer->LiveBikes, 1);
        // Close drops the device the finished probe handed in, so LiveBikes falls to 0 before any
        // destructor runs.
        prober.Close();
        EXPECT_EQ(devices->m_ergometer->LiveBikes, 0) << "the port is free at once";
        // After Close, neither kind of call starts a probe or returns a device.
        EXPECT_EQ(prober.CreateBike(false, "COM3"), nullptr);
        EXPECT_FALSE(prober.IsProbing());
        EXPECT_EQ(prober.CreateBike(true, "COM3"), nullptr);
        // A probe under way when its owner goes: joined, its device closed.
    }
    {
        // This prober goes out of scope while its 50 ms make is still running; the check after the
        // block shows that nothing it made outlives it.
        BackgroundBikeSource prober(devices);
        prober.CreateBike(false, "COM3");
    }
    EXPECT_EQ(devices->m_ergometer->LiveBikes, 0);
}

TEST(BackgroundProber, AScreenDeletedLateDoesNotCloseItForTheNextOne)
{
    auto devices = std::make_shared<SlowDevices>(20ms);
    BackgroundBikeSource prober(devices);
    // Open hands out a number for each screen. Close with a number ends only that screen's claim,
    // so the prober stays usable while any other number is still open.
    const uint64_t first = prober.Open();
    const uint64_t second = prober.Open();
    prober.Close(first);
    prober.CreateBike(false, "COM3");
    // Closing the first number while the second is still open leaves probing alive.
    EXPECT_TRUE(prober.IsProbing());
    ASSERT_TRUE(ProcessUntil([&] { return !prober.IsProbing(); }));
    // Closing the last open number shuts the prober, as the plain Close does.
    prober.Close(second);
    EXPECT_EQ(prober.CreateBike(false, "COM3"), nullptr);
    EXPECT_FALSE(prober.IsProbing());
}
