/*
 * Polling waits that check the condition first, so one already true returns at once. Eventually
 * only sleeps between checks, while ProcessUntil dispatches Qt events for up to 10 ms each round.
 */
#include "support/EventLoopWait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <thread>

bool Eventually(const std::function<bool()> &condition, std::chrono::milliseconds within)
{
    const auto until = std::chrono::steady_clock::now() + within;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

bool ProcessUntil(const std::function<bool()> &done, std::chrono::milliseconds within)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        // The limit is looked at only after a failed check, so a condition that turns true during
        // the last round still returns true.
        if (clock.elapsed() > within.count())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}
