#pragma once

#include "core/CKytTimer.h"

#include <atomic>
#include <chrono>
#include <thread>

// Time that stands still until the test moves it on; a sleep moves it too.
class SteppedClock final : public CKytTimer::Clock
{
public:
    TimePoint Now() override { return TimePoint(Duration(m_now.load())); }
    void Sleep(Duration d) override
    {
        m_now += d.count();
        std::this_thread::yield();
    }
    void Advance(Duration d) { m_now += d.count(); }

private:
    std::atomic<Duration::rep> m_now{std::chrono::duration_cast<Duration>(std::chrono::seconds(1000)).count()};
};
