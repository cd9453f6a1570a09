// Poll cycles of the device worker against the simulator on a pseudo-terminal,
// next to the protocol's own floor: a cycle waits out two replies (the stale
// input before the request and the readings after it), each ending with the
// port's 202 ms of silence. A pseudo-terminal has no baud rate, so the bytes
// themselves cost nothing here; at 4800 baud (480 bytes/s) the 24-byte request
// and a reply of about 20 bytes add some 90 ms on a real line.

#include "Simulator.h"

#include "ergometer/ComPortConnection.h"
#include "ergometer/TComThread.h"
#include "ergometer/Torvan447E.h"
#include "ergometer/TorvanFactory.h"
#include "ergometer/TorvanInterface.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>
#include <thread>

namespace {

constexpr double FloorMs = 2 * 202.0;

// A simulated ergometer published as COM3 in a port folder of its own.
class SimulatedPort
{
public:
    explicit SimulatedPort(ergosim::Personality personality)
    {
        qputenv("TORVAN_PORT_DIR", m_dir.path().toUtf8());
        ergosim::Simulator::Options options;
        options.portName = "COM3";
        options.portDir = m_dir.path().toStdString();
        options.device.personality = personality;
        m_sim = std::make_unique<ergosim::Simulator>(options);
        m_ok = m_sim->Start();
    }
    ~SimulatedPort() { qunsetenv("TORVAN_PORT_DIR"); }

    bool Ok() const { return m_ok; }
    ergosim::Simulator &Sim() { return *m_sim; }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<ergosim::Simulator> m_sim;
    bool m_ok = false;
};

void ReportCycles(benchmark::State &state)
{
    state.counters["cycles_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["floor_ms"] = FloorMs;
    state.counters["floor_cycles_per_s"] = 1000.0 / FloorMs;
}

// One worker cycle on the benchmark's thread: CPU time is this thread's own.
void BM_PollCycle(benchmark::State &state, ergosim::Personality personality, bool withSetting)
{
    SimulatedPort port(personality);
    std::unique_ptr<TorvanInterface> protocol = port.Ok() ? TorvanFactory::Instance().CreateInterface("COM3") : nullptr;
    if (!protocol) {
        state.SkipWithError("no simulated ergometer");
        return;
    }
    int32_t rpm = 0, pulse = 0, power = 0, force = 0;
    int32_t watts = 25;
    for (auto _ : state) {
        if (withSetting)
            TComThread::SendCommand(*protocol, {TorvanData::Power, watts++});
        protocol->ReadAll(rpm, pulse, power, force);
        benchmark::DoNotOptimize(rpm + pulse + power + force);
    }
    ReportCycles(state);
}

BENCHMARK_CAPTURE(BM_PollCycle, v11, ergosim::Personality::V11, false)
    ->Iterations(12)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PollCycle, v11_with_setting, ergosim::Personality::V11, true)
    ->Iterations(12)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PollCycle, v10, ergosim::Personality::V10, false)
    ->Iterations(12)->UseRealTime()->Unit(benchmark::kMillisecond);

double ThreadCpuSeconds(clockid_t clock)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// The device object as the tests use it: its own worker thread, counted by the
// simulator's polls. Reported per cycle: the whole process's CPU time (the
// simulator's thread included), so an upper bound for the worker's.
void BM_DeviceWorker(benchmark::State &state)
{
    SimulatedPort port(ergosim::Personality::V11);
    std::unique_ptr<Torvan447E> bike = port.Ok() ? TorvanFactory::Instance().CreateBike(true, "COM3") : nullptr;
    if (!bike) {
        state.SkipWithError("no simulated ergometer");
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    const int polls0 = port.Sim().State().polls;
    const double cpu0 = ThreadCpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state)
        std::this_thread::sleep_for(std::chrono::seconds(1));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double cycles = port.Sim().State().polls - polls0;
    const double cpu = ThreadCpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0;
    state.counters["cycles_per_s"] = cycles / seconds;
    state.counters["process_cpu_us_per_cycle"] = cycles > 0 ? cpu / cycles * 1e6 : 0;
    state.counters["floor_cycles_per_s"] = 1000.0 / FloorMs;
}
BENCHMARK(BM_DeviceWorker)->Iterations(8)->UseRealTime()->Unit(benchmark::kMillisecond);

// What the user-interface thread pays for a getter while the worker polls.
void BM_GetterUnderPolling(benchmark::State &state)
{
    SimulatedPort port(ergosim::Personality::V11);
    std::unique_ptr<Torvan447E> bike = port.Ok() ? TorvanFactory::Instance().CreateBike(true, "COM3") : nullptr;
    if (!bike) {
        state.SkipWithError("no simulated ergometer");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(bike->GetPulse());
}
BENCHMARK(BM_GetterUnderPolling);

} // namespace
