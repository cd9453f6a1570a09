#pragma once

#include "ergometer/TorvanData.h"

#include <chrono>
#include <stop_token>
#include <thread>

class TorvanInterface;

// The worker of one connected device: each cycle sends at most one queued setting,
// reads all four values into the shared data and sleeps a millisecond. A setting
// the line did not take (held by XOFF) stays at the head of the queue and is
// tried again next cycle, so settings reach the device in order and none is lost. It owns the
// protocol object's line while it runs. Started by the constructor; the owner
// stops it (Stop or the destructor), which waits for the cycle under way.
class TComThread
{
public:
    struct Timing
    {
        std::chrono::milliseconds cycleSleep{1};
        // A cycle cannot be this quick when it waited for a reply: the line is
        // gone, so the next one waits a while instead of spinning.
        std::chrono::milliseconds quickCycle{50};
        std::chrono::milliseconds failurePause{250};
        // On stop, settings still queued are sent within this time, so the
        // last one a test sets on its way out reaches the ergometer. A line
        // that does not take one ends the draining.
        std::chrono::milliseconds drainBudget{1500};
    };

    TComThread(TorvanData &data, TorvanInterface &deviceInterface, Timing timing);
    TComThread(TorvanData &data, TorvanInterface &deviceInterface);
    ~TComThread();

    TComThread(const TComThread &) = delete;
    TComThread &operator=(const TComThread &) = delete;

    // Ends the loop after the cycle under way, sends what is still queued and
    // joins. Idempotent.
    void Stop();

    // What one setting sends through the protocol object; code None sends
    // nothing. False when the line did not take it.
    static bool SendCommand(TorvanInterface &deviceInterface, TorvanData::TorvanCommand command);

private:
    void Execute(std::stop_token stop);
    void SendNextCommand();
    void Poll();
    void Drain();

    TorvanData &m_data;
    TorvanInterface &m_interface;
    const Timing m_timing;
    std::jthread m_thread;  // last: starts once everything above is set
};
