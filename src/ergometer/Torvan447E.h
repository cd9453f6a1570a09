#pragma once

#include "ergometer/Bike.h"
#include "ergometer/TorvanData.h"

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <string>

class TComThread;
class TorvanInterface;

// The one Bike: a protocol object found on a port, a queue of settings and the
// worker thread that sends them and polls the readings. Built by
// TorvanFactory::CreateBike; deleted by its owner on the user-interface thread.
class Torvan447E : public Bike
{
public:
    // No ergometer answered on the port and one was required.
    class ETorvanConnectionFailed : public std::exception
    {
    public:
        const char *what() const noexcept override { return "no ergometer answered"; }
    };

    // Probes the port (up to about 2.7 s on a port with nothing attached).
    // Throws ETorvanConnectionFailed when mustConnect and nothing answered.
    Torvan447E(bool mustConnect, const std::string &portName);
    // Same on a protocol object already made (null: nothing answered).
    Torvan447E(bool mustConnect, std::unique_ptr<TorvanInterface> protocol);
    // Stops the worker (it first sends what is still queued, within a bound),
    // then closes the port.
    ~Torvan447E() override;

    Torvan447E(const Torvan447E &) = delete;
    Torvan447E &operator=(const Torvan447E &) = delete;

    int32_t GetStatus() override;
    int32_t GetRpm() override;
    int32_t GetPulse() override;
    int32_t GetPower() override;
    int32_t GetForce() override;
    void SetRpmReference(int32_t rpm) override;
    void SetPower(int32_t watts) override;
    void SetForce(int32_t force) override;
    void SetPulseReference(int32_t bpm) override;
    void SetPowerKpm(int32_t kpmPerMin) override;
    void SetLedMet(bool on) override;
    TorvanInterface *GetInterface() override;

    bool HasWorker() const { return worker != nullptr; }
    // When the ergometer last sent anything, on the steady clock (at first: when it
    // answered the probe). None without a worker: nobody listens.
    std::optional<std::chrono::steady_clock::time_point> LastAnswer() const;

    // A protocol object was built (a special-mode one included). The test
    // base's probe clears it for a special-mode device; only the owner's thread
    // touches these two.
    bool connected = false;
    // The ergometer answered only the modem probe: no worker runs, nothing
    // queued is ever sent.
    bool specialMode = false;

private:
    // Declared so that destruction runs worker, protocol object, data.
    TorvanData data;
    std::unique_ptr<TorvanInterface> deviceInterface;
    std::unique_ptr<TComThread> worker;
};
