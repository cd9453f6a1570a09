/*
 * Reads from interface version 10, whose replies carry decimal numbers. A single getter reads the
 * value after a fixed seven-character prefix of its reply. ReadAll polls all four readings and
 * finds each one by its label in the combined reply. Both paths parse with ParseDecimal and round
 * with RoundReading. When parsing fails, both keep the last good value in the base class's fields.
 */
#include "ergometer/TorvanInterfaceV10.h"

#include "ergometer/ComPortConnection.h"

#include <charconv>
#include <cmath>

TorvanInterfaceV10::TorvanInterfaceV10(std::unique_ptr<ComPortConnection> port)
    : TorvanInterface(std::move(port))
{
}

std::optional<float> TorvanInterfaceV10::ParseDecimal(std::string_view text)
{
    // Bytes 32 and below count as blanks, so spaces, CR and LF around the number are dropped.
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= 32)
        text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32)
        text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // The sign is taken by hand because from_chars accepts no '+'. Requiring a digit or '.' next
    // also rejects "inf", "nan" and a second sign.
    if (text.empty() || !((text.front() >= '0' && text.front() <= '9') || text.front() == '.'))
        return std::nullopt;
    float value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value,
                                        std::chars_format::general);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return negative ? -value : value;
}

std::optional<int32_t> TorvanInterfaceV10::RoundReading(float value)
{
    const float t = std::trunc(value);
    // Example: 60.5 has a fraction of 0.5, not above one half, so it truncates to 60, while 60.6
    // becomes 61.1 and truncates to 61. A negative value has a fraction of zero or less, so it
    // truncates toward zero: -60.7 gives -60.
    if (value - t > 0.5f)
        value += 0.5f;
    const float result = std::trunc(value);
    // The negated test also rejects NaN; 2147483648 is 2^31, the first value past int32.
    if (!(result >= -2147483648.0f && result < 2147483648.0f))
        return std::nullopt;
    return int32_t(result);
}

std::optional<int32_t> TorvanInterfaceV10::ParseReply(std::string_view text)
{
    if (text.size() <= 7)
        return std::nullopt;
    const std::optional<float> value = ParseDecimal(text.substr(7));
    if (!value)
        return std::nullopt;
    return RoundReading(*value);
}

int32_t TorvanInterfaceV10::ParseLabelled(std::string_view text, std::string_view label)
{
    const size_t at = text.find(label);
    if (at == std::string_view::npos)
        throw EBadArgs();
    // Example: a label found at index 10 gives p = 11 (1-based), so the value is read from 1-based
    // position 18. That is one past the six-letter label, four characters long.
    const int32_t p = int32_t(at) + 1;
    const std::optional<float> value = ParseDecimal(AnsiSubString(text, p + 7, 4));
    if (!value)
        throw EBadArgs();
    const std::optional<int32_t> rounded = RoundReading(*value);
    if (!rounded)
        throw EBadArgs();
    return *rounded;
}

int32_t TorvanInterfaceV10::ReadDecimal(const char *command, int32_t &field, bool filter)
{
    Send(command);
    m_lastReply = ReadReply();
    const std::optional<int32_t> parsed = ParseReply(m_lastReply);
    if (!parsed)
        return field;
    field = filter ? FilterPulse(*parsed) : *parsed;
    return field;
}

int32_t TorvanInterfaceV10::GetForce()
{
    return ReadDecimal("force\r", m_lastForce, false);
}

int32_t TorvanInterfaceV10::GetRpm()
{
    return ReadDecimal("pedal\r", m_lastRpm, false);
}

int32_t TorvanInterfaceV10::GetPower()
{
    return ReadDecimal("power\r", m_lastPower, false);
}

int32_t TorvanInterfaceV10::GetPulse()
{
    return ReadDecimal("pulse\r", m_lastPulse, true);
}

bool TorvanInterfaceV10::ReadAll(int32_t &rpm, int32_t &pulse, int32_t &power, int32_t &force)
{
    const bool answered = RequestReadings();
    TakeReadings(m_lastReply, rpm, pulse, power, force);
    return answered;
}

void TorvanInterfaceV10::TakeReadings(const std::string &reply, int32_t &rpm, int32_t &pulse,
                                      int32_t &power, int32_t &force)
{
    // A missing label or a bad number throws EBadArgs, which leaves last as it was and reports it.
    // convert only ever sees parsed values, so the pulse filter never counts a failed reading as a
    // jump.
    const auto take = [&reply](std::string_view label, int32_t &out, int32_t &last, auto convert) {
        try {
            last = convert(ParseLabelled(reply, label));
            out = last;
        } catch (const EBadArgs &) {
            out = last;
        }
    };
    const auto same = [](int32_t v) { return v; };
    take("rpmres", rpm, m_lastRpm, same);
    take("bpmres", pulse, m_lastPulse, [this](int32_t v) { return FilterPulse(v); });
    take("pwrres", power, m_lastPower, same);
    take("frcres", force, m_lastForce, same);
}

std::string TorvanInterfaceV10::GetIdentity()
{
    return IdentifyById();
}
