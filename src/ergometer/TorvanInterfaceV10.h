#pragma once

#include "ergometer/TorvanInterface.h"

#include <optional>

// Interface version 10 answers readings as decimal numbers behind the labels
// "rpmres", "bpmres", "pwrres" and "frcres". Numbers are read with "." always.
class TorvanInterfaceV10 : public TorvanInterface
{
public:
    // Thrown and caught inside this class only.
    class EBadArgs
    {
    };

    explicit TorvanInterfaceV10(std::unique_ptr<ComPortConnection> port);

    int32_t GetForce() override;
    int32_t GetRpm() override;
    int32_t GetPower() override;
    int32_t GetPulse() override;
    bool ReadAll(int32_t &rpm, int32_t &pulse, int32_t &power, int32_t &force) override;
    int32_t GetVersion() const override { return 10; }
    std::string GetIdentity() override;

    // The parse half of ReadAll, on a reply already read: no input or output.
    void TakeReadings(const std::string &reply, int32_t &rpm, int32_t &pulse, int32_t &power,
                      int32_t &force);

    // A decimal number in the C notation, blanks around it allowed; nothing
    // when the text is anything else.
    static std::optional<float> ParseDecimal(std::string_view text);
    // Rounds up only when the fraction exceeds one half: 60.5 -> 60, 60.6 -> 61.
    static std::optional<int32_t> RoundReading(float value);
    // A single reading: the reply without its first 7 characters.
    static std::optional<int32_t> ParseReply(std::string_view text);
    // The four characters one past the six-letter label; throws EBadArgs.
    static int32_t ParseLabelled(std::string_view text, std::string_view label);

private:
    int32_t ReadDecimal(const char *command, int32_t &field, bool filter);
};
