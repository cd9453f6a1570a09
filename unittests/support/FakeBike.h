#pragma once

// A scriptable ergometer for tests of the device's users. Header-only: a test that
// includes it links torvan_ergometer itself.

#include "ergometer/Bike.h"
#include "ergometer/ComPortConnection.h"
#include "ergometer/TorvanInterface.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// What the ergometer shows and what it was told. Shared by every device object made on
// it, so a test can read it after the device is gone.
struct FakeErgometer
{
    struct Command
    {
        int Call = 0;        // the caller's clock when it was sent (a tick number, say)
        int Bike = 0;        // which device object sent it, from 1
        std::string Name;    // "rpmref", "power", "force", "pulseref", "kpm", "led"
        int32_t Value = 0;
    };

    int32_t Pulse = 0;
    int32_t Rpm = 0;
    int32_t Power = 0;
    int32_t Force = 0;
    int32_t Version = 10;    // 0: the device has no protocol object
    // When it last answered, on the test's clock; none: its devices do not tell (the
    // sources then report nothing, and nobody takes it for silent).
    std::optional<std::chrono::steady_clock::time_point> LastAnswer;
    // Its line is silent (unplugged, switched off): a device made on it hears nothing.
    bool Unplugged = false;
    int Call = 0;            // stamped on every command
    int BikesMade = 0;
    int LiveBikes = 0;
    std::vector<Command> Commands;
    std::vector<std::string> Log; // device lifecycle and anything a fake collaborator records

    // The commands as (name, value), optionally only those of one name.
    std::vector<std::pair<std::string, int32_t>> Sent(const std::string &name = {}) const
    {
        std::vector<std::pair<std::string, int32_t>> out;
        for (const Command &c : Commands)
            if (name.empty() || c.Name == name)
                out.emplace_back(c.Name, c.Value);
        return out;
    }
};

class FakeTorvanInterface final : public TorvanInterface
{
public:
    explicit FakeTorvanInterface(std::shared_ptr<FakeErgometer> ergometer)
        : TorvanInterface(nullptr), m_ergometer(std::move(ergometer))
    {
    }

    int32_t GetForce() override { return m_ergometer->Force; }
    int32_t GetRpm() override { return m_ergometer->Rpm; }
    int32_t GetPower() override { return m_ergometer->Power; }
    int32_t GetPulse() override { return m_ergometer->Pulse; }
    bool ReadAll(int32_t &rpm, int32_t &pulse, int32_t &power, int32_t &force) override
    {
        rpm = GetRpm();
        pulse = GetPulse();
        power = GetPower();
        force = GetForce();
        return true;
    }
    int32_t GetVersion() const override { return m_ergometer->Version; }
    std::string GetIdentity() override { return "FAKE"; }

private:
    std::shared_ptr<FakeErgometer> m_ergometer;
};

// A device object on the fake ergometer, with the two public flags of the real one.
class FakeBike final : public Bike
{
public:
    FakeBike(std::shared_ptr<FakeErgometer> ergometer, bool isConnected, bool isSpecial)
        : connected(isConnected), specialMode(isSpecial), m_ergometer(std::move(ergometer)),
          m_interface(m_ergometer), m_id(++m_ergometer->BikesMade)
    {
        ++m_ergometer->LiveBikes;
    }
    ~FakeBike() override
    {
        --m_ergometer->LiveBikes;
        m_ergometer->Log.push_back("gone #" + std::to_string(m_id));
    }

    int Id() const { return m_id; }

    int32_t GetStatus() override { return connected ? 1 : 0; }
    int32_t GetRpm() override { return m_ergometer->Rpm; }
    int32_t GetPulse() override { return m_ergometer->Pulse; }
    int32_t GetPower() override { return m_ergometer->Power; }
    int32_t GetForce() override { return m_ergometer->Force; }
    void SetRpmReference(int32_t rpm) override { Send("rpmref", rpm); }
    void SetPower(int32_t watts) override { Send("power", watts); }
    void SetForce(int32_t force) override { Send("force", force); }
    void SetPulseReference(int32_t bpm) override { Send("pulseref", bpm); }
    void SetPowerKpm(int32_t kpmPerMin) override { Send("kpm", kpmPerMin); }
    void SetLedMet(bool on) override { Send("led", on ? 1 : 0); }
    TorvanInterface *GetInterface() override { return m_ergometer->Version == 0 ? nullptr : &m_interface; }

    bool connected;
    bool specialMode;

private:
    void Send(const char *name, int32_t value)
    {
        m_ergometer->Commands.push_back({m_ergometer->Call, m_id, name, value});
    }

    std::shared_ptr<FakeErgometer> m_ergometer;
    FakeTorvanInterface m_interface;
    int m_id;
};
