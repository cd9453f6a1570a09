#pragma once

#include "ergometer/TorvanInterface.h"

#include <optional>

// Interface versions 3, 11 and 20 answer readings as plain decimal integers,
// in the order asked. They differ in the console trace and the identity command.
class TorvanIntegerInterface : public TorvanInterface
{
public:
    int32_t GetForce() override;
    int32_t GetRpm() override;
    int32_t GetPower() override;
    int32_t GetPulse() override;
    bool ReadAll(int32_t &rpm, int32_t &pulse, int32_t &power, int32_t &force) override;
    std::string GetIdentity() override;

    // The parse half of ReadAll, on a reply already read: no input or output.
    void TakeReadings(const std::string &reply, int32_t &rpm, int32_t &pulse, int32_t &power,
                      int32_t &force);

    // The whole text as a signed 32-bit decimal; nothing when it is not one.
    static std::optional<int32_t> ParseInteger(std::string_view text);

protected:
    TorvanIntegerInterface(std::unique_ptr<ComPortConnection> port, bool traceReadings);

private:
    int32_t ReadInteger(const char *command, int32_t &field, const char *traceLabel, bool filter);

    bool m_traceReadings;
};

class TorvanInterfaceV3 : public TorvanIntegerInterface
{
public:
    explicit TorvanInterfaceV3(std::unique_ptr<ComPortConnection> port);
    int32_t GetVersion() const override { return 3; }
};

class TorvanInterfaceV11 : public TorvanIntegerInterface
{
public:
    explicit TorvanInterfaceV11(std::unique_ptr<ComPortConnection> port);
    int32_t GetVersion() const override { return 11; }
};

// Version 20 firmware: asked for its identity with "modelname\r".
class TorvanKIRAInterface : public TorvanIntegerInterface
{
public:
    explicit TorvanKIRAInterface(std::unique_ptr<ComPortConnection> port);
    int32_t GetVersion() const override { return 20; }
    std::string GetIdentity() override;
};
