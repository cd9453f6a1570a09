#pragma once

#include "Firmware.h"

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace ergosim {

// One simulated ergometer on a pseudo-terminal, published in a port folder as an
// alias (COM3 -> /dev/pts/N) the way the program looks ports up. The simulator
// keeps a slave descriptor of its own, so the program may open and close the port
// as often as it likes. One I/O thread per simulator; the control operations are
// safe from any thread.
class Simulator
{
public:
    struct Options
    {
        std::string portName = "COM3";
        // Where the alias goes; empty: no alias, use DevicePath().
        std::filesystem::path portDir;
        DeviceConfig device;
    };

    explicit Simulator(Options options);
    ~Simulator();

    Simulator(const Simulator &) = delete;
    Simulator &operator=(const Simulator &) = delete;

    bool Start(std::string *error = nullptr);
    void Stop();

    const std::string &PortName() const { return m_options.portName; }
    std::string DevicePath() const;
    std::filesystem::path AliasPath() const;

    // Control channel.
    void SetPersonality(Personality personality);
    void SetReadings(const Readings &readings);
    void ClearReadings() { SetReadings({}); }
    void QueuePolls(const std::vector<PollScript> &scripts);
    // Sends a byte every interval for the duration, never pausing long enough
    // to end a reply.
    void Chatter(std::chrono::milliseconds duration,
                 std::chrono::milliseconds interval = std::chrono::milliseconds(20));
    void SendXoff();
    void SendXon();
    // Sends raw bytes now (test scripts).
    void SendRaw(std::string bytes, std::chrono::milliseconds delay = {});
    // Closes the line as an unplugged adapter would; with a positive reopenAfter
    // a new pseudo-terminal is published under the same alias that much later.
    void HangUp(std::chrono::milliseconds reopenAfter);
    // Switch off and on: settings, echo and pending output are reset, and the boot
    // runs (identification request, then service console or command interpreter).
    void PowerCycle();
    // The control mode kept across power cycles, as if saved on the console.
    void SetControlMode(int mode);
    void SetConsoleFaults(bool splitIdentify, bool splitCommandType);

    DeviceState State() const;
    std::vector<LogEntry> Log() const;
    // Just the command lines, in order.
    std::vector<std::string> Commands() const;
    void ClearLog();
    // Waits until the log holds an entry for which pred is true.
    bool WaitForCommand(const std::function<bool(const std::string &)> &pred,
                        std::chrono::milliseconds timeout) const;

private:
    bool OpenPty(std::string *error);
    void ClosePty();
    bool PublishAlias(std::string *error);
    void RemoveAlias();
    void Run();
    void Wake();
    void Enqueue(std::vector<Output> outputs);

    Options m_options;
    const Clock::time_point m_origin;

    mutable std::mutex m_mutex;  // everything below
    mutable std::condition_variable m_logChanged;
    CommandLog m_log;
    mutable Firmware m_firmware;  // its phase moves on with time, also when asked
    std::deque<Output> m_outputs;
    Clock::time_point m_reopenAt{};
    bool m_reopenPending = false;
    std::string m_devicePath;
    bool m_stop = false;

    // Owned by the I/O thread once it runs.
    int m_master = -1;
    int m_heldSlave = -1;
    int m_wake = -1;
    std::thread m_thread;
};

} // namespace ergosim
