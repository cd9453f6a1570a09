#pragma once

#include <QString>

#include <chrono>
#include <cstdint>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

// Probes COM0 to COM32 over and over and publishes, at the end of each scan, the
// numbers of the ports on which an ergometer answered and their model texts. Its
// owner stops it (Stop or the destructor); the wait lasts at most until the
// probe under way reaches its next try.
class ComSearchThread
{
public:
    struct Results
    {
        std::vector<int32_t> PortNumbers;  // rising
        std::vector<QString> Models;       // parallel to PortNumbers
    };

    static constexpr int32_t LastPortNumber = 32;
    // Scans start at least this far apart, so a machine without ports is not
    // scanned a thousand times a second.
    static constexpr std::chrono::milliseconds MinScanPeriod{250};

    explicit ComSearchThread(bool createSuspended = false);
    ~ComSearchThread();

    ComSearchThread(const ComSearchThread &) = delete;
    ComSearchThread &operator=(const ComSearchThread &) = delete;

    // Starts a thread created suspended; does nothing otherwise.
    void Start();
    // Requests termination and waits for the thread. Idempotent.
    void Stop();

    // Copies of the last whole scan's lists; empty before the first scan ended.
    std::vector<int32_t> GetPortNumbers() const;
    std::vector<QString> GetModels() const;
    // Both lists of the same scan.
    Results GetResults() const;
    // Scans published so far.
    int64_t ScanCount() const;

private:
    void Execute(std::stop_token stop);
    void Publish(Results scan);

    mutable std::mutex m_mutex;  // the published results only
    Results m_results;
    int64_t m_scans = 0;
    std::jthread m_thread;
};
