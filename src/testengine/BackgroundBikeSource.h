#pragma once

#include "testengine/TestEnvironment.h"

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

class UiHandoff;

// Devices made off the user-interface thread. A probe of a port that exists but does not
// answer takes seconds; the screens' one-second probe must not hold the page up for it.
//
// CreateBike(false) never waits: it hands over a device an earlier probe found, or starts
// a probe on the worker and returns null (the next call gets what it found). Only one
// probe runs at a time, so the worker alone holds the port while it looks.
// CreateBike(true), the start of a test, first lets a probe under way finish and release
// the port, then makes the device on the worker; it waits for both while the application
// goes on processing its messages, so the page stays alive (its handlers must expect
// that). The worker reports through the user-interface hand-off.
//
// Make, use and delete it on the user-interface thread. The owner's delete stops and joins
// the worker (at most the one device being made is waited for): the application keeps one
// for all its screens and deletes it at its end, so leaving a screen never waits.
class BackgroundBikeSource final : public BikeSource
{
public:
    // devices: what the worker makes devices with; null: the device factory.
    explicit BackgroundBikeSource(std::shared_ptr<BikeSource> devices = nullptr);
    ~BackgroundBikeSource() override;

    BackgroundBikeSource(const BackgroundBikeSource &) = delete;
    BackgroundBikeSource &operator=(const BackgroundBikeSource &) = delete;

    std::unique_ptr<Bike> CreateBike(bool mustConnect, const std::string &portName) override;
    bool IsConnected(const Bike &bike) const override;
    bool IsSpecialMode(const Bike &bike) const override;
    // Read from the device's own stamp: never waits for the worker or the port.
    std::optional<std::chrono::steady_clock::time_point> LastAnswer(const Bike &bike) const override;

    // Frees the port: a device found and not taken goes at once, one being made goes when
    // it is done, and no probe starts any more (a must-connect call finds no device) until
    // Open. A screen closes it when it ends, the next screen opens it again.
    // A user's Close only closes what its own Open opened: a screen deleted late does not
    // close the prober for the screen that followed it.
    uint64_t Open()
    {
        m_closed = false;
        return ++m_opened;
    }
    void Close(uint64_t opened = 0);
    bool IsProbing() const { return m_busy; }

    // One turn of the must-connect wait; by default the application's messages are
    // processed and the thread sleeps 1 ms.
    void SetWaitTurn(std::function<void()> turn) { m_waitTurn = std::move(turn); }

private:
    struct Job
    {
        bool MustConnect = false;
        std::string PortName;
    };
    struct Result
    {
        std::unique_ptr<Bike> Device;
        std::exception_ptr Error;
    };

    void Run();
    void Post(Job job);
    void Finished(const std::shared_ptr<Result> &result, bool mustConnect, const std::string &portName);
    void WaitWhileBusy();

    const std::shared_ptr<BikeSource> m_devices;
    std::unique_ptr<UiHandoff> m_handoff;
    std::function<void()> m_waitTurn;

    // Shared with the worker.
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::optional<Job> m_job;
    bool m_stop = false;
    std::thread m_thread;

    // User-interface thread only.
    bool m_busy = false;
    bool m_closed = false;
    uint64_t m_opened = 0;
    std::unique_ptr<Bike> m_found;
    std::string m_foundPort;
    std::shared_ptr<Result> m_connectResult;
};
