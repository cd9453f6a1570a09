/*
 * Drives CKytTimer, which ticks on a fixed grid of interval steps. A timer thread watches an
 * injected Clock and hands each due tick to the event loop, where the handler runs, so every test
 * processes events while it waits. A true first constructor argument leaves the timer suspended
 * until Start. Stop, SetHandler(nullptr) or deleting the timer must drop a tick that is already
 * queued. Ticks missed while the handler blocks run back to back before the grid resumes, and
 * handler exceptions go to the error hook and the console log.
 */
#include "core/CKytConsoleLogger.h"
#include "core/CKytTimer.h"

#include "support/TempDir.h"

#include "support/EventLoopWait.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace std::chrono_literals;
using Clock = CKytTimer::Clock;

namespace {

// Time moves only when the timer thread sleeps or a test handler says so, so tick
// times are exact whatever the machine's load.
class VirtualClock final : public Clock
{
public:
    explicit VirtualClock(Duration start = 1000s) : m_now(start.count()) {}
    TimePoint Now() override { return TimePoint(Duration(m_now.load())); }
    // Sleeping advances time by exactly the amount asked for, so every tick lands precisely on its
    // grid point; the yield lets the test thread run between steps.
    void Sleep(Duration d) override
    {
        m_now += d.count();
        std::this_thread::yield();
    }
    void Advance(Duration d) { m_now += d.count(); }
    int64_t Ms() const { return std::chrono::duration_cast<std::chrono::milliseconds>(Duration(m_now.load())).count(); }

private:
    std::atomic<Duration::rep> m_now;
};

void PumpFor(std::chrono::milliseconds d)
{
    // The predicate never holds, so this only processes events until d runs out.
    ProcessUntil([] { return false; }, d);
}

} // namespace

TEST(CKytTimer, CatchesUpMissedTicksThenReturnsToTheGrid)
{
    auto clock = std::make_shared<VirtualClock>();
    std::vector<int64_t> ticks;
    int64_t start = 0;
    // Suspended, with a 500 ms interval and no handler yet.
    CKytTimer timer(true, 500, nullptr, clock);
    timer.SetHandler([&] {
        ticks.push_back(clock->Ms() - start);
        // The second tick, at 1000 ms, holds the handler for 1.6 s of virtual time, taking the
        // clock to 2600 ms.
        if (ticks.size() == 2)
            clock->Advance(1600ms); // the handler blocks for 1.6 s once
    });

    // Suspended: the grid starts when the timer is started, not when it was made.
    PumpFor(20ms);
    // Ten virtual seconds pass before Start; if the grid counted from construction, the first
    // recorded offset could not be 500.
    clock->Advance(10s);
    start = clock->Ms();
    timer.Start();
    ASSERT_TRUE(ProcessUntil([&] { return ticks.size() >= 7; }));
    timer.Stop();

    // 1500, 2000 and 2500 were missed during the block, so all three run at 2600; ticking then
    // resumes on the original grid at 3000, not at 3100.
    const std::vector<int64_t> expected = {500, 1000, 2600, 2600, 2600, 3000, 3500};
    EXPECT_EQ(ticks, expected);
}

TEST(CKytTimer, TheGridStartsWhenTheTimerIsStartedNotWhenItsThreadFirstRuns)
{
    // Time stands still unless moved; the timer thread's first look at it is slow (a
    // thread that starts late), and the time moves on meanwhile.
    class StillClock final : public Clock
    {
    public:
        TimePoint Now() override
        {
            // Only the timer thread's first reading sleeps 50 ms, so it looks after the test
            // thread has already moved time by 500 ms.
            if (std::this_thread::get_id() != m_creator && !m_delayed.exchange(true))
                std::this_thread::sleep_for(50ms);
            return TimePoint(Duration(m_now.load()));
        }
        // Sleeping leaves time unchanged, so after the single 500 ms step exactly one grid point
        // is ever due.
        void Sleep(Duration) override { std::this_thread::sleep_for(100us); }
        std::atomic<Duration::rep> m_now{Duration(1000s).count()};
        const std::thread::id m_creator = std::this_thread::get_id();
        std::atomic<bool> m_delayed{false};
    };
    auto clock = std::make_shared<StillClock>();
    int calls = 0;
    CKytTimer timer(false, 500, [&] { ++calls; }, clock);
    clock->m_now += std::chrono::duration_cast<Clock::Duration>(500ms).count();
    // If the grid counted from the thread's late first reading, time would never reach the first
    // tick.
    EXPECT_TRUE(ProcessUntil([&] { return calls == 1; }, 2s));
    timer.Stop();
}

TEST(CKytTimer, StoppedOrClearedWithATickPendingNeverRunsTheHandler)
{
    int calls = 0;
    {
        // Never started.
        CKytTimer timer(true, 1, [&] { ++calls; });
        PumpFor(20ms);
        timer.Stop();
        PumpFor(20ms);
    }
    {
        // The thread has queued its first tick and waits for the user-interface thread.
        auto clock = std::make_shared<VirtualClock>();
        const int64_t start = clock->Ms();
        CKytTimer timer(false, 500, [&] { ++calls; }, clock);
        // Spin until the timer thread's sleeps carry virtual time past the first grid point, then
        // allow 20 ms to queue the tick; no events are processed meanwhile.
        while (clock->Ms() < start + 500)
            std::this_thread::sleep_for(1ms);
        std::this_thread::sleep_for(20ms);
        timer.Stop();
        // The tick queued before Stop is delivered here and must not call the handler.
        PumpFor(30ms);
    }
    {
        // Cleared while queued; the timer keeps ticking without calling anything.
        auto clock = std::make_shared<VirtualClock>();
        const int64_t start = clock->Ms();
        CKytTimer timer(false, 500, [&] { ++calls; }, clock);
        while (clock->Ms() < start + 500)
            std::this_thread::sleep_for(1ms);
        // Processing up to virtual 2000 ms delivers the queued tick and several more, none of
        // which may call anything.
        timer.SetHandler(nullptr);
        ASSERT_TRUE(ProcessUntil([&] { return clock->Ms() >= start + 2000; }));
        timer.Stop();
    }
    // All three cases share one counter, so a stray call in any of them fails here.
    EXPECT_EQ(calls, 0);
}

TEST(CKytTimer, StoppingOrDeletingFromInsideTheHandler)
{
    // The handler waits in a nested event loop and the timer is stopped from there.
    int calls = 0;
    CKytTimer timer(false, 5, nullptr);
    timer.SetHandler([&] {
        ++calls;
        QEventLoop loop;
        QTimer::singleShot(10, &loop, [&] {
            timer.Stop();
            loop.quit();
        });
        // With a 5 ms interval, ticks fall due during this 10 ms nested loop; calls staying at 1
        // shows the handler is entered neither again from inside itself nor after Stop.
        loop.exec();
    });
    ASSERT_TRUE(ProcessUntil([&] { return calls > 0; }));
    PumpFor(30ms);
    EXPECT_EQ(calls, 1);

    // The handler deletes its own timer.
    int deletedCalls = 0;
    auto owned = std::make_unique<CKytTimer>(true, 5, nullptr);
    owned->SetHandler([&] {
        ++deletedCalls;
        // Destroys the timer that is running this very handler; ticks it had queued must then find
        // nothing to call.
        owned.reset();
    });
    owned->Start();
    ASSERT_TRUE(ProcessUntil([&] { return owned == nullptr; }));
    PumpFor(30ms);
    EXPECT_EQ(deletedCalls, 1);
}

TEST(CKytTimer, HandlerExceptionIsReportedAndTickingGoesOn)
{
    TempDir dir;
    const QString logPath = dir.File(QStringLiteral("console.log"));
    const int fd = ::open(QFile::encodeName(logPath).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    CKytConsoleLogger::Instance().SetDescriptorForTesting(fd);
    CKytConsoleLogger::Instance().Enable();

    QStringList reported;
    CKytTimer::SetErrorHook([&](const QString &message) { reported << message; });
    int calls = 0;
    {
        CKytTimer timer(false, 2, [&] {
            if (++calls == 1)
                throw std::runtime_error("sensor gone");
            if (calls == 2)
                throw 42;
        });
        ASSERT_TRUE(ProcessUntil([&] { return calls >= 3; }));
    }
    // The hook and descriptor are cleared only after the timer is gone and before the descriptor
    // is closed.
    CKytTimer::SetErrorHook(nullptr);
    CKytConsoleLogger::Instance().SetDescriptorForTesting(-1);
    ::close(fd);

    // A std::exception is reported by its what() text; anything else is reported as "unknown
    // exception".
    EXPECT_EQ(reported, QStringList({"sensor gone", "unknown exception"}));
    QFile log(logPath);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(log.readAll(), QByteArray("Timer handler failed: sensor gone\n"
                                        "Timer handler failed: unknown exception\n"));
}

TEST(CKytTimer, HundredStartStopCyclesAtOneMillisecond)
{
    std::atomic<int> calls{0};
    for (int i = 0; i < 100; ++i) {
        // Odd cycles call Start on an already running timer. The wait varies between pumping 2 ms
        // and sleeping 0 to 1.2 ms, so Stop lands at different points of a tick.
        CKytTimer timer(i % 2 == 0, 1, [&] { ++calls; });
        timer.Start();
        if (i % 3 == 0)
            PumpFor(2ms);
        else
            std::this_thread::sleep_for(std::chrono::microseconds(200 * (i % 7)));
        timer.Stop();
    }
    {
        // Still ticking after all that, whatever the load.
        const int before = calls;
        CKytTimer timer(false, 1, [&] { ++calls; });
        EXPECT_TRUE(ProcessUntil([&] { return calls > before; }));
    }
    const int afterStop = calls;
    PumpFor(30ms);
    // The last timer was destroyed at its closing brace; 30 ms of events must bring no further
    // call.
    EXPECT_EQ(calls, afterStop);
}

TEST(CKytTimer, RealClockTicksAreNeverEarly)
{
    std::vector<std::chrono::steady_clock::time_point> ticks;
    const auto start = std::chrono::steady_clock::now();
    CKytTimer timer(false, 20, [&] { ticks.push_back(std::chrono::steady_clock::now()); });
    ASSERT_TRUE(ProcessUntil([&] { return ticks.size() >= 5; }));
    timer.Stop();
    // Tick k, counted from 1, may be late but never comes before k intervals: tick 3 comes no
    // earlier than 60 ms.
    for (size_t k = 0; k < ticks.size(); ++k)
        EXPECT_GE(ticks[k] - start, std::chrono::milliseconds(20 * (k + 1))) << "tick " << k + 1;
}

TEST(CKytTimer, RefusesAnIntervalBelowOneMillisecond)
{
    EXPECT_THROW(CKytTimer(true, 0, nullptr), std::invalid_argument);
    EXPECT_THROW(CKytTimer(true, -500, nullptr), std::invalid_argument);
}
