// How closely CKytTimer keeps its grid: each tick's lateness against start + k x period,
// the largest one, and the drift of the last tick. Run with
//   build/bin/core_bench --benchmark_filter=TimerGrid
// (the full run takes 60 s; TimerGrid/500/10000 is a short one).
#include "core/CKytTimer.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

// Each run waits in a local event loop until the timer has fired ticksWanted times, then turns the
// arrival times into counters and a printed line.
void TimerGrid(benchmark::State &state)
{
    using namespace std::chrono;
    const int64_t interval = state.range(0);
    // Whole ticks that fit in the span: 60000 / 500 gives 120 ticks, 10000 / 500 gives 20.
    const int64_t ticksWanted = state.range(1) / interval;

    for (auto _ : state) {
        std::vector<steady_clock::time_point> ticks;
        ticks.reserve(size_t(ticksWanted));
        QEventLoop loop;
        // start is taken before the timer is built, so any setup time shows up as lateness.
        const auto start = steady_clock::now();
        CKytTimer timer(false, interval, [&] {
            ticks.push_back(steady_clock::now());
            if (int64_t(ticks.size()) >= ticksWanted)
                loop.quit();
        });
        loop.exec();
        timer.Stop();

        double maxLate = 0;
        double sumLate = 0;
        for (size_t k = 0; k < ticks.size(); ++k) {
            // Tick k counts from 0 but is due one period after start: at 500 ms the first is due
            // at 500, the third at 1500.
            const auto due = start + milliseconds(interval * int64_t(k + 1));
            const double late = duration<double, std::milli>(ticks[k] - due).count();
            // maxLate starts at 0, so ticks that come early never raise it, though they lower the
            // mean.
            maxLate = std::max(maxLate, late);
            sumLate += late;
        }
        // ticks cannot be empty here, since the loop quits only from the callback right after a
        // push.
        const double drift = duration<double, std::milli>(
            ticks.back() - (start + milliseconds(interval * int64_t(ticks.size())))).count();
        state.counters["ticks"] = double(ticks.size());
        state.counters["max_late_ms"] = maxLate;
        state.counters["mean_late_ms"] = sumLate / double(ticks.size());
        state.counters["last_drift_ms"] = drift;
        std::printf("timer %lld ms over %lld ms: %zu ticks, largest lateness %.3f ms, "
                    "mean lateness %.3f ms, drift of the last tick %.3f ms\n",
                    static_cast<long long>(interval), static_cast<long long>(state.range(1)), ticks.size(),
                    maxLate, sumLate / double(ticks.size()), drift);
    }
}

} // namespace

BENCHMARK(TimerGrid)
    ->Args({500, 60000})
    ->Args({500, 10000})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
