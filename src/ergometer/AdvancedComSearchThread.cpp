/*
 * Runs a background worker that scans the serial ports listed by ListSerialPorts again and again.
 * It probes each port with PortProbe and, after each scan, publishes the ports that answered
 * together with their models. One mutex guards the pause flag, the probing flag, the current
 * probe's stop source, the results and the scan count. The condition variable m_changed wakes the
 * worker on Resume and wakes a pausing caller on EndProbe. Each probe gets its own stop source,
 * which both termination (through a stop_callback) and Pause can trigger. Between scans the worker
 * waits out the rest of MinScanPeriod, and at least 1 ms.
 */
#include "ergometer/AdvancedComSearchThread.h"

#include "core/CKytConsoleLogger.h"
#include "ergometer/PortNames.h"
#include "ergometer/PortProbe.h"

#include <algorithm>
#include <exception>

using Clock = std::chrono::steady_clock;

AdvancedComSearchThread::AdvancedComSearchThread(bool createSuspended)
{
    if (!createSuspended)
        Start();
}

AdvancedComSearchThread::~AdvancedComSearchThread()
{
    Stop();
}

void AdvancedComSearchThread::Start()
{
    // A joinable thread means the worker already runs, so a second Start does nothing.
    if (m_thread.joinable())
        return;
    m_thread = std::jthread([this](std::stop_token stop) { Execute(std::move(stop)); });
}

void AdvancedComSearchThread::Stop()
{
    if (!m_thread.joinable())
        return;
    // The stop request wakes the worker's token-aware waits on m_changed and fires the probe's
    // stop_callback before join() waits.
    m_thread.request_stop();
    m_thread.join();
}

void AdvancedComSearchThread::Pause()
{
    std::unique_lock lock(m_mutex);
    m_paused = true;
    // The wait holds until the worker's EndProbe clears m_probing. With no probe under way it
    // returns at once.
    if (m_probing)
        m_probeStop.request_stop();
    m_changed.wait(lock, [this] { return !m_probing; });
}

void AdvancedComSearchThread::Resume()
{
    {
        const std::lock_guard lock(m_mutex);
        m_paused = false;
    }
    // Wakes the worker blocked on !m_paused at the top of its loop.
    m_changed.notify_all();
}

bool AdvancedComSearchThread::IsPaused() const
{
    const std::lock_guard lock(m_mutex);
    return m_paused;
}

std::vector<QString> AdvancedComSearchThread::GetPortNames() const
{
    const std::lock_guard lock(m_mutex);
    return m_results.PortNames;
}

std::vector<QString> AdvancedComSearchThread::GetModels() const
{
    const std::lock_guard lock(m_mutex);
    return m_results.Models;
}

AdvancedComSearchThread::Results AdvancedComSearchThread::GetResults() const
{
    const std::lock_guard lock(m_mutex);
    return m_results;
}

int64_t AdvancedComSearchThread::ScanCount() const
{
    const std::lock_guard lock(m_mutex);
    return m_scans;
}

std::vector<std::string> AdvancedComSearchThread::ListSerialPorts()
{
    return PortNames::ListSerialPorts();
}

bool AdvancedComSearchThread::BeginProbe(const std::stop_token &stop, const std::stop_source &probeStop)
{
    const std::lock_guard lock(m_mutex);
    // The check is made under the same lock as Pause's flag, so a probe never starts once Pause
    // has set m_paused.
    if (stop.stop_requested() || m_paused)
        return false;
    m_probing = true;
    // The copy shares its stop state with the worker's probeStop, so Pause's request_stop reaches
    // the token that Probe is watching.
    m_probeStop = probeStop;
    return true;
}

void AdvancedComSearchThread::EndProbe()
{
    {
        const std::lock_guard lock(m_mutex);
        // The guard lets EndProbe run twice harmlessly. After the inner catch rethrows, the outer
        // handlers call it again.
        if (!m_probing)
            return;
        m_probing = false;
    }
    m_changed.notify_all();
}

void AdvancedComSearchThread::Execute(std::stop_token stop)
{
    try {
        while (!stop.stop_requested()) {
            {
                std::unique_lock lock(m_mutex);
                // The wait returns false only when stop is requested while still paused, and the
                // thread then ends.
                if (!m_changed.wait(lock, stop, [this] { return !m_paused; }))
                    break;
            }
            const Clock::time_point start = Clock::now();
            Results scan;
            // The port list is read again for each scan, so ports that appear or vanish show up in
            // the next scan.
            for (const std::string &name : ListSerialPorts()) {
                std::stop_source probeStop;
                // Leaving the loop here still publishes the ports probed so far.
                if (!BeginProbe(stop, probeStop))
                    break;
                // Termination and Pause both end the probe at its next try.
                const std::stop_callback onTerminate(stop, [probeStop]() mutable { probeStop.request_stop(); });
                std::optional<QString> model;
                try {
                    model = PortProbe::Probe(name, probeStop.get_token());
                } catch (...) {
                    // m_probing is cleared before rethrowing, so a Pause waiting for the probe is
                    // released.
                    EndProbe();
                    throw;
                }
                EndProbe();
                if (model) {
                    scan.PortNames.push_back(QString::fromStdString(name));
                    scan.Models.push_back(std::move(*model));
                }
            }
            std::unique_lock lock(m_mutex);
            // Also a scan cut short: it holds the ports it reached.
            m_results = std::move(scan);
            ++m_scans;
            const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
            // The predicate is always false, so this sleeps the full time unless stop is
            // requested, with the mutex released meanwhile. A 100 ms scan waits 150 ms, and a 400
            // ms scan waits 1 ms.
            m_changed.wait_for(lock, stop, std::max(std::chrono::milliseconds(1), MinScanPeriod - elapsed),
                               [] { return false; });
        }
    } catch (const std::exception &e) {
        // The last scan's results stay readable; the thread ends.
        EndProbe();
        CKytConsoleLogger::Instance().WriteLine(std::string_view(std::string("Port search failed: ") + e.what()));
    } catch (...) {
        EndProbe();
        CKytConsoleLogger::Instance().WriteLine(std::string_view("Port search failed"));
    }
}
