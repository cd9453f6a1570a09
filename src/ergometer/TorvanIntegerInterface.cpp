/*
 * Reads from the interface versions that reply with plain integers. A single getter sends one
 * command and parses the whole reply as one integer. ReadAll polls all four readings at once and
 * then takes the numbers off the reply in order. Good values update the base class's m_last*
 * fields, which also stand in when a reply is empty or malformed, and pulse passes through the
 * base spike filter on both paths. Version 20 asks for its identity with "modelname"; the others
 * use "id".
 */
#include "ergometer/TorvanIntegerInterface.h"

#include "ergometer/ComPortConnection.h"

#include <charconv>
#include <chrono>
#include <thread>

TorvanIntegerInterface::TorvanIntegerInterface(std::unique_ptr<ComPortConnection> port,
                                               bool traceReadings)
    : TorvanInterface(std::move(port)), m_traceReadings(traceReadings)
{
}

std::optional<int32_t> TorvanIntegerInterface::ParseInteger(std::string_view text)
{
    // One sign at most: from_chars takes a '-' of its own, so "+-5" must stop here.
    if (!text.empty() && text.front() == '+') {
        // Examples: "+5" gives 5, "-5" gives -5, and "+-5", "++5" and "" give nothing.
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-')
            return std::nullopt;
    }
    if (text.empty() || text.front() == '+')
        return std::nullopt;
    int32_t value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up, so any trailing character or a value outside the int32 range
    // gives nothing.
    if (result.ec != std::errc() || result.ptr != text.data() + text.size())
        return std::nullopt;
    return value;
}

int32_t TorvanIntegerInterface::ReadInteger(const char *command, int32_t &field,
                                            const char *traceLabel, bool filter)
{
    Send(command);
    m_lastReply = ReadReply();
    const std::optional<int32_t> parsed = ParseInteger(m_lastReply);
    // On a bad reply the stored value comes back unchanged and nothing is traced.
    if (!parsed)
        return field;
    const int32_t value = filter ? FilterPulse(*parsed) : *parsed;
    field = value;
    if (m_traceReadings)
        Trace(traceLabel + std::to_string(value));
    return value;
}

int32_t TorvanIntegerInterface::GetForce()
{
    return ReadInteger("force\r", m_lastForce, "Force Reading ", false);
}

int32_t TorvanIntegerInterface::GetRpm()
{
    return ReadInteger("pedal\r", m_lastRpm, "Pedal Reading ", false);
}

int32_t TorvanIntegerInterface::GetPower()
{
    return ReadInteger("power\r", m_lastPower, "Power Reading ", false);
}

int32_t TorvanIntegerInterface::GetPulse()
{
    return ReadInteger("pulse\r", m_lastPulse, "Pulse ", true);
}

bool TorvanIntegerInterface::ReadAll(int32_t &rpm, int32_t &pulse, int32_t &power, int32_t &force)
{
    const bool answered = RequestReadings();
    // Parsing runs even when nothing came back: every NextNumber on an empty reply gives -1, so
    // rpm, power and force keep their last values.
    TakeReadings(m_lastReply, rpm, pulse, power, force);
    return answered;
}

void TorvanIntegerInterface::TakeReadings(const std::string &reply, int32_t &rpm, int32_t &pulse,
                                          int32_t &power, int32_t &force)
{
    std::string text = reply;
    // A single zero reports the previous value; a second zero in a row reports 0.
    const auto zeroRule = [&text](int32_t &out, int32_t &last) {
        const int32_t n = NextNumber(text);
        if (n > 0) {
            out = n;
            last = n;
        } else if (n == 0) {
            out = last;
            last = 0;
        } else {
            out = last;
        }
    };
    zeroRule(rpm, m_lastRpm);
    // Pulse has no zero rule. The filter runs first, and a filtered 0 is reported as 0 at once;
    // only a negative result keeps the previous pulse.
    const int32_t m = FilterPulse(NextNumber(text));
    if (m >= 0) {
        pulse = m;
        m_lastPulse = m;
    } else {
        pulse = m_lastPulse;
    }
    zeroRule(power, m_lastPower);
    zeroRule(force, m_lastForce);
    if (m_traceReadings)
        Trace(FormatUnsigned(rpm) + " " + FormatUnsigned(pulse) + " " + FormatUnsigned(power) + " "
              + FormatUnsigned(force));
}

std::string TorvanIntegerInterface::GetIdentity()
{
    return IdentifyById();
}

TorvanInterfaceV3::TorvanInterfaceV3(std::unique_ptr<ComPortConnection> port)
    : TorvanIntegerInterface(std::move(port), true)
{
}

TorvanInterfaceV11::TorvanInterfaceV11(std::unique_ptr<ComPortConnection> port)
    : TorvanIntegerInterface(std::move(port), false)
{
}

TorvanKIRAInterface::TorvanKIRAInterface(std::unique_ptr<ComPortConnection> port)
    : TorvanIntegerInterface(std::move(port), true)
{
}

std::string TorvanKIRAInterface::GetIdentity()
{
    Purge();
    Trace("Sending modelname\r");
    std::string reply;
    for (int attempt = 0; attempt < 5 && reply.empty(); ++attempt) {
        Send("modelname\r");
        // Without a port the 200 ms wait is skipped, so fakes answer at once; up to five tries
        // stop at the first non-empty reply.
        if (Port())
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        reply = ReadReply();
        Trace("modelname response: " + reply);
    }
    Trace("");
    return reply;
}
