#pragma once

#include <cstdint>
#include <memory>
#include <string>

class ComPortConnection;

// The protocol object of one interface version; it owns its open port.
class TorvanInterface
{
public:
    // A null port is allowed (tests, fakes): every command then fails quietly.
    explicit TorvanInterface(std::unique_ptr<ComPortConnection> port);
    virtual ~TorvanInterface();

    TorvanInterface(const TorvanInterface &) = delete;
    TorvanInterface &operator=(const TorvanInterface &) = delete;

    virtual int32_t GetForce() = 0;
    virtual int32_t GetRpm() = 0;
    virtual int32_t GetPower() = 0;
    virtual int32_t GetPulse() = 0;
    virtual void ReadAll(int32_t &rpm, int32_t &pulse, int32_t &power, int32_t &force) = 0;
    // 3, 10, 11 or 20; no input or output, so any thread may ask.
    virtual int32_t GetVersion() const = 0;
    virtual std::string GetIdentity() = 0;

    void SetSpecialMode(bool on) { m_specialMode = on; }
    bool IsSpecialMode() const { return m_specialMode; }

protected:
    ComPortConnection *Port() const { return m_port.get(); }

    std::unique_ptr<ComPortConnection> m_port;
    int32_t m_filteredPulse = 0;
    int32_t m_pulseJumpCount = 0;
    bool m_specialMode = false;
};
