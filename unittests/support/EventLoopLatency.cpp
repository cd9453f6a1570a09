/*
 * Times each 10-ms tick against the previous one and keeps the largest lateness seen, with the
 * elapsed time at which it occurred.
 */
#include "EventLoopLatency.h"

EventLoopLatency::EventLoopLatency()
{
    m_clock.start();
    m_probe.setInterval(kIntervalMs);
    QObject::connect(&m_probe, &QTimer::timeout, [this] {
        const qint64 now = m_clock.elapsed();
        // For example, ticks at 40 ms and then 75 ms give 25 ms of lateness.
        if (now - m_last - kIntervalMs > m_worst) {
            m_worst = now - m_last - kIntervalMs;
            m_worstAt = now;
        }
        m_last = now;
    });
    m_probe.start();
}
