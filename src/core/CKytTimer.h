#pragma once

#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

class UiHandoff;

// A periodic timer thread. Deadlines are whole periods after the start, so ticks do not
// drift; the first comes one period after the start, and ticks missed while the handler
// or the user-interface thread was busy follow back to back. Each tick runs the handler
// on the thread that created the timer (the user-interface thread), handed over through a
// UiHandoff, and the timer thread waits for it, so ticks of one timer never overlap.
//
// Create, use and delete a timer on the user-interface thread. The handler is read there
// when the tick runs, so once cleared or once the timer is stopped it is never called again.
class CKytTimer
{
public:
    using Handler = std::function<void()>;
    using ErrorHook = std::function<void(const QString &message)>;

    // Where the tick loop takes its time from; tests drive it with a virtual clock.
    class Clock
    {
    public:
        using Duration = std::chrono::steady_clock::duration;
        using TimePoint = std::chrono::steady_clock::time_point;
        virtual ~Clock() = default;
        virtual TimePoint Now() = 0;
        virtual void Sleep(Duration d) = 0;
    };
    static std::shared_ptr<Clock> SteadyClock();

    // interval in milliseconds, at least 1 (std::invalid_argument otherwise).
    CKytTimer(bool createSuspended, int64_t interval, Handler handler,
              std::shared_ptr<Clock> clock = SteadyClock());
    ~CKytTimer();

    CKytTimer(const CKytTimer &) = delete;
    CKytTimer &operator=(const CKytTimer &) = delete;

    void SetHandler(Handler handler);
    // Starts a suspended timer; does nothing once it runs or was stopped.
    void Start();
    // Ends the thread and waits for it. Safe with a tick pending and from inside the
    // handler; a stopped timer is never started again.
    void Stop();

    int64_t Interval() const { return m_interval; }

    // Where an exception thrown by a handler goes besides the debug console (the screens
    // show it to the user). Without a hook it is logged as a Qt warning.
    static void SetErrorHook(ErrorHook hook);

private:
    struct State;

    void Run(Clock::TimePoint start);
    bool Deliver();
    static void RunTick(const std::shared_ptr<State> &state);
    static void ReportError(const QString &message);

    const int64_t m_interval;
    const std::shared_ptr<Clock> m_clock;
    const std::shared_ptr<State> m_state;
    std::unique_ptr<UiHandoff> m_handoff; // the ticks' way to the user-interface thread
    std::thread m_thread;
    bool m_started = false;
    bool m_stopped = false;
};
