#include "core/CKytTimer.h"

#include "core/CKytConsoleLogger.h"
#include "core/UiHandoff.h"

#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>

using namespace std::chrono_literals;

struct CKytTimer::State
{
    std::mutex mutex;
    std::condition_variable wake;
    std::atomic<bool> stop{false}; // set under mutex, so a waiting thread cannot miss it
    bool tickDone = true;          // guarded by mutex

    // User-interface thread only.
    Handler handler;
};

namespace {

class SteadyClockImpl final : public CKytTimer::Clock
{
public:
    TimePoint Now() override { return std::chrono::steady_clock::now(); }
    void Sleep(Duration d) override { std::this_thread::sleep_for(d); }
};

std::mutex g_hookMutex;
CKytTimer::ErrorHook g_errorHook;

} // namespace

std::shared_ptr<CKytTimer::Clock> CKytTimer::SteadyClock()
{
    static const std::shared_ptr<Clock> clock = std::make_shared<SteadyClockImpl>();
    return clock;
}

CKytTimer::CKytTimer(bool createSuspended, int64_t interval, Handler handler, std::shared_ptr<Clock> clock)
    : m_interval(interval)
    , m_clock(std::move(clock))
    , m_state(std::make_shared<State>())
{
    if (interval < 1)
        throw std::invalid_argument("CKytTimer: the interval must be at least 1 ms");
    if (!m_clock)
        throw std::invalid_argument("CKytTimer: no clock");
    m_state->handler = std::move(handler);
    m_handoff = std::make_unique<UiHandoff>();
    if (!createSuspended)
        Start();
}

CKytTimer::~CKytTimer()
{
    Stop();
    // Drops a tick still queued; safe from inside our own tick.
    m_handoff.reset();
}

void CKytTimer::SetHandler(Handler handler)
{
    m_state->handler = std::move(handler);
}

void CKytTimer::Start()
{
    if (m_started || m_stopped)
        return;
    m_started = true;
    // The grid starts now, not whenever the new thread first runs.
    m_thread = std::thread([this, start = m_clock->Now()] { Run(start); });
}

void CKytTimer::Stop()
{
    if (m_stopped)
        return;
    m_stopped = true;
    {
        std::lock_guard lock(m_state->mutex);
        m_state->stop = true;
    }
    m_state->wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void CKytTimer::SetErrorHook(ErrorHook hook)
{
    std::lock_guard lock(g_hookMutex);
    g_errorHook = std::move(hook);
}

void CKytTimer::Run(Clock::TimePoint start)
{
    const Clock::Duration period = std::chrono::milliseconds(m_interval);
    Clock::TimePoint deadline = start + period;
    while (!m_state->stop) {
        const Clock::TimePoint now = m_clock->Now();
        if (now >= deadline) {
            deadline += period;
            if (!Deliver())
                break;
            continue; // a missed tick follows at once
        }
        m_clock->Sleep(std::min<Clock::Duration>(deadline - now, 1ms));
    }
}

// Queues one tick to the user-interface thread and waits until it has run or the timer
// is stopped; the owner may stop the timer while the tick is still queued.
bool CKytTimer::Deliver()
{
    {
        std::lock_guard lock(m_state->mutex);
        if (m_state->stop)
            return false;
        m_state->tickDone = false;
    }
    if (!m_handoff->Post([state = m_state] { RunTick(state); }))
        return false;

    std::unique_lock lock(m_state->mutex);
    m_state->wake.wait(lock, [this] { return m_state->tickDone || m_state->stop; });
    return !m_state->stop;
}

void CKytTimer::RunTick(const std::shared_ptr<State> &state)
{
    // A copy: the handler may clear itself or delete the timer while it runs.
    const Handler handler = state->stop ? Handler() : state->handler;
    if (handler) {
        try {
            handler();
        } catch (const std::exception &e) {
            ReportError(QString::fromUtf8(e.what()));
        } catch (...) {
            ReportError(QStringLiteral("unknown exception"));
        }
    }
    {
        std::lock_guard lock(state->mutex);
        state->tickDone = true;
    }
    state->wake.notify_all();
}

void CKytTimer::ReportError(const QString &message)
{
    CKytConsoleLogger::Instance().WriteLine(QStringLiteral("Timer handler failed: ") + message);
    ErrorHook hook;
    {
        std::lock_guard lock(g_hookMutex);
        hook = g_errorHook;
    }
    if (!hook) {
        qWarning("Timer handler failed: %s", qUtf8Printable(message));
        return;
    }
    try {
        hook(message);
    } catch (...) {
        CKytConsoleLogger::Instance().WriteLine(QStringLiteral("Timer error hook failed"));
    }
}
