#pragma once

#include <QElapsedTimer>
#include <QTimer>

// Measures how late the user-interface thread's event loop runs: a 10-ms timer whose
// ticks, when the loop is held up, come late by the time it was held.
class EventLoopLatency
{
public:
    EventLoopLatency();

    void Stop() { m_probe.stop(); }
    // Milliseconds since the probe started.
    qint64 Elapsed() const { return m_clock.elapsed(); }
    // The latest tick's lateness and when it came.
    qint64 Worst() const { return m_worst; }
    qint64 WorstAt() const { return m_worstAt; }

private:
    static constexpr int kIntervalMs = 10;

    QElapsedTimer m_clock;
    QTimer m_probe;
    qint64 m_last = 0;
    qint64 m_worst = 0;
    qint64 m_worstAt = 0;
};
