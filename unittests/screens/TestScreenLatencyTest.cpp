// How long the page waits on a port that exists but does not answer: it measures time,
// so it runs alone.
#include "TestScreenFixture.h"

#include "SimulatedErgometers.h"
#include "support/EventLoopLatency.h"

#include "testengine/BackgroundBikeSource.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

using namespace std::chrono_literals;

namespace {

// The page must answer within 100 ms. A sanitizer build runs everything two to three times
// slower and its own bookkeeping pauses; the 100 ms are measured in the normal build.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr qint64 kLatencyLimitMs = 300;
#else
constexpr qint64 kLatencyLimitMs = 100;
#endif

} // namespace

using TestScreenLatency = TestScreenFixture;

TEST_F(TestScreenLatency, ASilentErgometerNeverHoldsThePageUp)
{
    SimulatedErgometers sims;
    sims.Add("COM3", SimulatedErgometers::Config(ergosim::Personality::Silent));
    // As in the application: one prober for the run, which outlives the screen.
    auto prober = std::make_shared<BackgroundBikeSource>();
    m_realDevices = true;
    TestScreenSeams seams = Seams({});
    seams.Prober = prober;
    auto ctrl = std::make_unique<CKytTestCtrl>(nullptr, &m_person, 5, m_settings, nullptr, std::move(seams));
    ctrl->Show();

    EventLoopLatency latency;
    // START on the silent port: its connection waits for the device, but not the page.
    // Then Home, and the screen deleted as the main controller does, while the prober may
    // still be probing.
    qint64 startedAt = -1;
    qint64 homeAt = -1;
    QTimer::singleShot(500, [&] {
        ctrl->ToggleTest();
        startedAt = latency.Elapsed();
    });
    QTimer steps;
    steps.setInterval(100);
    QObject::connect(&steps, &QTimer::timeout, [&] {
        if (startedAt < 0 || !ctrl)
            return;
        if (homeAt < 0 && latency.Elapsed() > startedAt + 1000) {
            ctrl->GoHome();
            homeAt = latency.Elapsed();
        } else if (homeAt >= 0 && latency.Elapsed() > homeAt + 500) {
            ctrl.reset();
        }
    });
    steps.start();
    ProcessUntil([&] { return !ctrl && latency.Elapsed() >= 10000; }, 20s);
    latency.Stop();
    steps.stop();
    std::printf("event-loop latency on a silent port over %lld ms (probing, START answered after %lld ms, "
                "Home, deletion): worst %lld ms at %lld ms\n",
                static_cast<long long>(latency.Elapsed()), static_cast<long long>(startedAt - 500),
                static_cast<long long>(latency.Worst()), static_cast<long long>(latency.WorstAt()));
    EXPECT_LT(latency.Worst(), kLatencyLimitMs);
    EXPECT_EQ(ctrl, nullptr);
    EXPECT_EQ(m_notices, QStringList{T("_ErrorConnecting")});
}
