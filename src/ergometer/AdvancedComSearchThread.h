#pragma once

#include <QString>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

// Probes the machine's serial ports (ListSerialPorts) over and over and publishes,
// at the end of each scan, the names of the ports on which an ergometer answered
// and their model texts. The main menu pauses it while another screen may use the
// port and resumes it when it shows again. Its owner stops it (Stop or the
// destructor) before the program's static objects go away.
class AdvancedComSearchThread
{
public:
    struct Results
    {
        std::vector<QString> PortNames;  // in the order of the port list
        std::vector<QString> Models;     // parallel to PortNames
    };

    static constexpr std::chrono::milliseconds MinScanPeriod{250};

    explicit AdvancedComSearchThread(bool createSuspended = false);
    ~AdvancedComSearchThread();

    AdvancedComSearchThread(const AdvancedComSearchThread &) = delete;
    AdvancedComSearchThread &operator=(const AdvancedComSearchThread &) = delete;

    // Starts a thread created suspended; does nothing otherwise.
    void Start();
    // Requests termination and waits for the thread; a probe under way gives up
    // at its next try. Idempotent.
    void Stop();

    // The scan under way ends before its next port and no new one starts.
    // Returns once no probe is under way, so the port it held is free: a probe
    // under way gives up at its next try, a recognised ergometer is still asked
    // for its model.
    void Pause();
    void Resume();
    bool IsPaused() const;

    // Copies of the last whole scan's lists; empty before the first scan ended.
    // GetResults gives both of the same scan; the two single getters may straddle
    // a publication.
    std::vector<QString> GetPortNames() const;
    std::vector<QString> GetModels() const;
    Results GetResults() const;
    int64_t ScanCount() const;

    // The machine's serial port names ("COM3"), in rising number order.
    static std::vector<std::string> ListSerialPorts();

private:
    void Execute(std::stop_token stop);
    // False when the scan must end here (paused or stopping); otherwise a probe
    // is under way until EndProbe.
    bool BeginProbe(const std::stop_token &stop, const std::stop_source &probeStop);
    void EndProbe();

    mutable std::mutex m_mutex;  // everything below but the thread
    std::condition_variable_any m_changed;
    Results m_results;
    int64_t m_scans = 0;
    bool m_paused = false;
    bool m_probing = false;
    std::stop_source m_probeStop;
    std::jthread m_thread;
};
