#pragma once

#include "core/UiHandoff.h"
#include "ergometer/TorvanCmdDialogue.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

class ComPortConnection;
class QObject;
class TorvanCmdThread;
class TorvanCmdTexts;

// What a service-console thread tells its controller. Every call runs on the
// user-interface thread.
class TorvanCmdReports
{
public:
    virtual ~TorvanCmdReports() = default;
    virtual void SetProgress(int32_t position) = 0;
    virtual void SetStatusText(const QString &text) = 0;
    virtual void EnablePointTimer(bool on) = 0;
    virtual void ErgometerFound(TorvanCmdThread *thread) = 0;
    virtual void CommandTypeRead(int32_t type) = 0;
};

// Holds the port "COMn" for the service-console dialogue (TorvanCmdDialogue) and runs
// its read loop, one pass every 100 ms, on a thread of its own. Reports go to the
// user-interface thread through a UiHandoff, in order and without waiting; once the
// context object or this object is gone, pending reports are dropped. The owner stops
// the thread (Terminate, WaitFor), closes the port and deletes it, in that order,
// before the context object goes.
class TorvanCmdThread
{
public:
    // Opens the port (raw, keeping its speed and framing), reports progress 0 and the
    // dots, then starts the loop. A port that cannot be opened leaves a loop that
    // reads nothing. Runs on the user-interface thread.
    TorvanCmdThread(TorvanCmdReports &controller, QObject *context, const TorvanCmdTexts &texts,
                    int32_t comPort);
    ~TorvanCmdThread();

    TorvanCmdThread(const TorvanCmdThread &) = delete;
    TorvanCmdThread &operator=(const TorvanCmdThread &) = delete;

    // Asks the loop to end; does not wait.
    void Terminate();
    void WaitFor();
    bool IsTerminated() const { return m_terminated.load(); }

    // All bytes within a time bound, keeping pending input; false when the port is
    // closed or the write failed. Any thread.
    bool Write(std::string_view text);
    void ClosePort();
    bool IsPortOpen() const;

    int32_t ComPort() const { return m_comPort; }
    std::string PortError() const;

    // The loop's pause between passes.
    static constexpr std::chrono::milliseconds PassInterval{100};

private:
    class DialogueOutput;

    void Execute();
    void Post(std::function<void()> report);

    TorvanCmdReports &m_controller;
    UiHandoff m_handoff; // reports to the user-interface thread, through context
    const TorvanCmdTexts &m_texts;
    const int32_t m_comPort;

    mutable std::mutex m_portMutex; // the loop and the controller's writes share the port
    std::unique_ptr<ComPortConnection> m_port;

    std::atomic<bool> m_terminated{false};
    std::mutex m_wakeMutex;
    std::condition_variable m_wake;
    std::thread m_thread;
};
