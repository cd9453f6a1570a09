/*
 * Runs a background worker that probes the logical ports "COM0" through LastPortNumber in each
 * scan and records which ones answered with a model. The thread's stop token goes straight to
 * PortProbe::Probe, so Stop can cut a probe short. Publish swaps in the whole scan and counts it
 * under the mutex that every getter takes. The worker then sleeps out the rest of MinScanPeriod,
 * and at least 1 ms, unless stopped.
 */
#include "ergometer/ComSearchThread.h"

#include "core/CKytConsoleLogger.h"
#include "ergometer/PortProbe.h"
#include "ergometer/StopWait.h"

#include <algorithm>
#include <exception>
#include <string>

using Clock = std::chrono::steady_clock;

ComSearchThread::ComSearchThread(bool createSuspended)
{
    if (!createSuspended)
        Start();
}

ComSearchThread::~ComSearchThread()
{
    Stop();
}

void ComSearchThread::Start()
{
    // Only one worker can run. Start on a running thread does nothing.
    if (m_thread.joinable())
        return;
    m_thread = std::jthread([this](std::stop_token stop) { Execute(std::move(stop)); });
}

void ComSearchThread::Stop()
{
    if (!m_thread.joinable())
        return;
    m_thread.request_stop();
    m_thread.join();
}

std::vector<int32_t> ComSearchThread::GetPortNumbers() const
{
    const std::lock_guard lock(m_mutex);
    return m_results.PortNumbers;
}

std::vector<QString> ComSearchThread::GetModels() const
{
    const std::lock_guard lock(m_mutex);
    return m_results.Models;
}

ComSearchThread::Results ComSearchThread::GetResults() const
{
    const std::lock_guard lock(m_mutex);
    return m_results;
}

int64_t ComSearchThread::ScanCount() const
{
    const std::lock_guard lock(m_mutex);
    return m_scans;
}

// Both lists and the count change under one lock, so GetResults always sees lists from the same
// scan.
void ComSearchThread::Publish(Results scan)
{
    const std::lock_guard lock(m_mutex);
    m_results = std::move(scan);
    ++m_scans;
}

void ComSearchThread::Execute(std::stop_token stop)
{
    try {
        while (!stop.stop_requested()) {
            const Clock::time_point start = Clock::now();
            Results scan;
            // Stop is checked before each port. A LastPortNumber of N gives N + 1 probes in a scan
            // that is not stopped.
            for (int32_t n = 0; n <= LastPortNumber && !stop.stop_requested(); ++n) {
                if (std::optional<QString> model = PortProbe::Probe("COM" + std::to_string(n), stop)) {
                    scan.PortNumbers.push_back(n);
                    scan.Models.push_back(std::move(*model));
                }
            }
            // A scan cut short by termination is published too: nobody reads it
            // after the stop, and it is whole up to where it ended.
            Publish(std::move(scan));
            const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
            // A scan that already took longer than MinScanPeriod still sleeps 1 ms before the next
            // one.
            SleepUnlessStopped(std::max(std::chrono::milliseconds(1), MinScanPeriod - elapsed), stop);
        }
    } catch (const std::exception &e) {
        // The last scan's results stay readable; the thread ends.
        CKytConsoleLogger::Instance().WriteLine(std::string_view(std::string("Port search failed: ") + e.what()));
    } catch (...) {
        CKytConsoleLogger::Instance().WriteLine(std::string_view("Port search failed"));
    }
}
