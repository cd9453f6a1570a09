#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ergosim {

using Clock = std::chrono::steady_clock;

// How the simulated firmware answers.
enum class Personality
{
    V3,
    V10,
    V11,
    V12,
    V20,
    V11Kira,  // names V11 but answers "cmdtype" with 4: speaks version 20
    V12Kira,
    Special,  // no version marker, "OK" to the modem probe
    Silent,   // answers nothing
    Garbage,  // answers every line with noise
};

// "v3", "v10", "v11", "v12", "v20", "v11-kira", "v12-kira", "special", "silent", "garbage".
std::optional<Personality> ParsePersonality(std::string_view name);
std::string PersonalityName(Personality personality);
std::vector<std::string> PersonalityNames();

// How a version-10 device writes a reading into its four-character field.
enum class V10Numbers
{
    Tenths,          // "60.5", " 7.2" (blank-padded), " 120"
    WholeWithPoint,  // "100.", " 72.", "  7." (rounded, ending in a point)
};

// "tenths", "point".
std::optional<V10Numbers> ParseV10Numbers(std::string_view name);

struct DeviceConfig
{
    Personality personality = Personality::V11;
    std::string model = "QX9";
    int revision = 10;
    // Between the model and the version line of the identity reply.
    std::string identityLineEnd = "\n";
    // What a version-11 or -12 device answers to "cmdtype" (Kira personalities: 4).
    int commandType = 2;
    V10Numbers v10Numbers = V10Numbers::Tenths;
    // Echo every byte received until 0x14 arrives.
    bool echo = false;
    // Seed of the garbage personality and the pedal-rate jitter.
    unsigned seed = 1;

    // The control mode the device keeps across power cycles: 0 PC / Terminal (it
    // answers as its personality), 1 Siemens MegaCart, 2 Diverse EKG device,
    // 3 Other devices (it answers as special mode).
    int controlMode = 0;
    // After switching on or "reboot": the terminal identification request ESC "[c"
    // comes this late, and the service console starts when ESC "[?1;" answers it
    // within the window; otherwise the command interpreter runs.
    std::chrono::milliseconds bootDelay{300};
    std::chrono::milliseconds bootWindow{1500};
    // Faults: ESC "[" and "c" sent apart, "cmdtype=" and its digit sent apart.
    bool splitIdentify = false;
    bool splitCommandType = false;
    std::chrono::milliseconds splitGap{250};
};

// Which part of the firmware has the line.
enum class FirmwarePhase
{
    Interpreter,
    Rebooting,           // nothing is read until the identification request is out
    WaitingForTerminal,  // the request is out; only its answer is looked for
    Console,
};

std::string FirmwarePhaseName(FirmwarePhase phase);

// Readings pinned by the control channel; unset ones come from the value model.
struct Readings
{
    std::optional<double> rpm, pulse, power, force;
};

// What one poll (a "pedal" request and the readings after it) answers.
struct PollScript
{
    std::optional<double> rpm, pulse, power, force;
    // The whole reply of the poll instead of the readings (missing labels,
    // overflowing numbers, anything else).
    std::optional<std::string> raw;
    std::chrono::milliseconds delay{0};     // the reply starts this late
    std::chrono::milliseconds splitGap{0};  // pause between the pulse and the power reply
    bool silent = false;                    // no reply at all
};

struct LogEntry
{
    double ms = 0;      // since the simulator started
    std::string bytes;  // the command line exactly as received, terminator included
};

// Output the device sends, in order, each not before its due time.
struct Output
{
    Clock::time_point due;
    std::string bytes;
};

struct DeviceState
{
    Personality personality = Personality::V11;
    bool echo = false;
    int rpmReference = 60;
    int power = 0;
    double force = 0;
    int pulseReference = 0;
    bool ledMet = false;
    bool servo = false;
    bool belbpm = false;
    int polls = 0;
    int powerCycles = 0;
    int controlMode = 0;
    FirmwarePhase phase = FirmwarePhase::Interpreter;
    double rpm = 0, pulse = 0, powerReading = 0, forceReading = 0;
};

} // namespace ergosim
