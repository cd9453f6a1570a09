// Replies of the ergometer's command interpreter, for every interface version.
// Input: byte 0 picks the version (value mod 4: 3, 10, 11, 20), then replies separated
// by zero bytes, fed one after the other to the same protocol object.
// Each reading is compared with the reading rules written out plainly below (the number
// scanner, the zero rule, the labels, the rounding and the spike filter); whatever the
// reply, a reading is a number the reply holds or the last good value.
#include "FuzzSupport.h"

#include "core/AnsiText.h"
#include "ergometer/ComPortConnection.h"
#include "ergometer/TorvanIntegerInterface.h"
#include "ergometer/TorvanInterfaceV10.h"

#include <QList>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace {

struct Model
{
    int32_t lastRpm = 0, lastPulse = 0, lastPower = 0, lastForce = 0;
    int32_t filtered = 0, jumps = 0;

    int32_t Filter(int32_t v)
    {
        const int64_t d = int64_t(filtered) - v;
        if (std::llabs(d) >= 15 && ++jumps < 10)
            return filtered;
        filtered = v;
        jumps = 0;
        return v;
    }
};

std::optional<int32_t> Decimal(const std::string &digits)
{
    size_t i = 0;
    while (i + 1 < digits.size() && digits[i] == '0')
        ++i;
    if (digits.size() - i > 10)
        return std::nullopt;
    const long long v = std::stoll(digits.substr(i));
    if (v > INT32_MAX)
        return std::nullopt;
    return int32_t(v);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Skip to the first digit; take the run and the one character after it.
int32_t Scan(std::string &text)
{
    size_t i = 0;
    while (i < text.size() && !IsDigit(text[i]))
        ++i;
    size_t j = i;
    while (j < text.size() && IsDigit(text[j]))
        ++j;
    if (i == j) {
        text.clear();
        return -1;
    }
    const std::string run = text.substr(i, j - i);
    text = j < text.size() ? text.substr(j + 1) : std::string();
    return Decimal(run).value_or(-1);
}

std::set<int32_t> NumbersIn(const std::string &reply)
{
    std::set<int32_t> out;
    std::string text = reply;
    while (!text.empty()) {
        const int32_t n = Scan(text);
        if (n >= 0)
            out.insert(n);
    }
    return out;
}

void IntegerReadings(TorvanIntegerInterface &device, Model &m, const std::string &reply)
{
    const Model before = m;
    std::string text = reply;
    auto zeroRule = [&text](int32_t &last) {
        const int32_t n = Scan(text);
        const int32_t out = n > 0 ? n : last;
        if (n >= 0)
            last = n;
        return out;
    };
    const int32_t rpm = zeroRule(m.lastRpm);
    const int32_t filtered = m.Filter(Scan(text));
    if (filtered >= 0)
        m.lastPulse = filtered;
    const int32_t pulse = m.lastPulse;
    const int32_t power = zeroRule(m.lastPower);
    const int32_t force = zeroRule(m.lastForce);

    int32_t got[4] = {-7, -7, -7, -7};
    device.TakeReadings(reply, got[0], got[1], got[2], got[3]);
    FUZZ_CHECK(got[0] == rpm && got[1] == pulse && got[2] == power && got[3] == force);

    const std::set<int32_t> numbers = NumbersIn(reply);
    const int32_t lasts[4] = {before.lastRpm, before.lastPulse, before.lastPower, before.lastForce};
    for (int i = 0; i < 4; ++i)
        FUZZ_CHECK(numbers.count(got[i]) || got[i] == lasts[i]);
}

// A decimal number of the ergometer: blanks around it, a sign, digits with one point,
// an exponent; read in the C notation whatever the locale. Rounded up only when the
// fraction exceeds one half.
std::optional<int32_t> Reading(std::string text)
{
    text = TrimAnsiString(text);
    if (text.empty() || text.find_first_not_of("0123456789.eE+-") != std::string::npos)
        return std::nullopt;
    const size_t first = text[0] == '+' || text[0] == '-' ? 1 : 0;
    if (first >= text.size() || !(IsDigit(text[first]) || text[first] == '.'))
        return std::nullopt;
    // A number beyond what a float holds is no reading: too large, or so small that
    // only 0 is left of it (a subnormal value still counts).
    char *end = nullptr;
    errno = 0;
    float v = std::strtof(text.c_str(), &end);
    if (end != text.c_str() + text.size() || !std::isfinite(v) || (errno == ERANGE && v == 0.0f))
        return std::nullopt;
    const float t = std::trunc(v);
    if (v - t > 0.5f)
        v += 0.5f;
    v = std::trunc(v);
    if (!(v >= -2147483648.0f && v < 2147483648.0f))
        return std::nullopt;
    return int32_t(v);
}

std::optional<int32_t> Labelled(const std::string &reply, const char *label)
{
    const size_t at = reply.find(label);
    if (at == std::string::npos)
        return std::nullopt;
    return Reading(at + 7 < reply.size() ? reply.substr(at + 7, 4) : std::string());
}

void DecimalReadings(TorvanInterfaceV10 &device, Model &m, const std::string &reply)
{
    const std::optional<int32_t> rpm = Labelled(reply, "rpmres");
    const std::optional<int32_t> pulse = Labelled(reply, "bpmres");
    const std::optional<int32_t> power = Labelled(reply, "pwrres");
    const std::optional<int32_t> force = Labelled(reply, "frcres");
    if (rpm)
        m.lastRpm = *rpm;
    if (pulse)
        m.lastPulse = m.Filter(*pulse);
    if (power)
        m.lastPower = *power;
    if (force)
        m.lastForce = *force;

    int32_t got[4] = {-7, -7, -7, -7};
    device.TakeReadings(reply, got[0], got[1], got[2], got[3]);
    FUZZ_CHECK(got[0] == m.lastRpm && got[1] == m.lastPulse && got[2] == m.lastPower && got[3] == m.lastForce);

    // Single readings: the reply less its first 7 characters.
    FUZZ_CHECK(TorvanInterfaceV10::ParseReply(reply)
               == (reply.size() > 7 ? Reading(reply.substr(7)) : std::nullopt));
}

// The whole reply as one signed decimal integer (the single readings, the command type).
void WholeInteger(const std::string &reply)
{
    std::optional<int32_t> expected;
    const size_t first = !reply.empty() && (reply[0] == '+' || reply[0] == '-') ? 1 : 0;
    if (first < reply.size() && reply.find_first_not_of("0123456789", first) == std::string::npos) {
        std::string digits = reply.substr(first);
        digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
        if (digits.size() <= 10) {
            const long long v = reply[0] == '-' ? -std::stoll(digits) : std::stoll(digits);
            if (v >= INT32_MIN && v <= INT32_MAX)
                expected = int32_t(v);
        }
    }
    FUZZ_CHECK(TorvanIntegerInterface::ParseInteger(reply) == expected);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const int version = data[0] % 4;
    const QList<QByteArray> replies = FuzzSupport::Bytes(data + 1, size - 1).split('\0');

    std::unique_ptr<TorvanIntegerInterface> integer;
    std::unique_ptr<TorvanInterfaceV10> decimal;
    switch (version) {
    case 0: integer = std::make_unique<TorvanInterfaceV3>(nullptr); break;
    case 1: decimal = std::make_unique<TorvanInterfaceV10>(nullptr); break;
    case 2: integer = std::make_unique<TorvanInterfaceV11>(nullptr); break;
    default: integer = std::make_unique<TorvanKIRAInterface>(nullptr); break;
    }
    Model model;
    for (const QByteArray &bytes : replies) {
        const std::string reply = bytes.toStdString();
        if (integer)
            IntegerReadings(*integer, model, reply);
        else
            DecimalReadings(*decimal, model, reply);
        WholeInteger(reply);
    }
    return 0;
}
