#pragma once

#include "CommandInterpreter.h"

#include <string>

namespace ergosim {

// The whole firmware on the line. Switched on (or told to "reboot") it sends the
// terminal identification request ESC "[c"; answered with ESC "[?1;" within the boot
// window it runs the service console, otherwise the command interpreter.
//
// Service console (lines end in "\n" or "\r"; every byte is echoed; prompt ">"):
//   env cmdtype      -> "cmdtype=<d>"   the control mode in use
//   env cmdtype=<d>  -> sets it (0..3) until the next boot unless saved
//   save             -> keeps it across power cycles
//   reboot           -> boots again
// The saved control mode picks the interpreter's personality: 0 the configured one,
// 1..3 special mode. Plain code like the interpreter: time comes with every call.
class Firmware : public DeviceSession
{
public:
    Firmware(DeviceConfig config, CommandLog &log);

    std::vector<Output> Feed(std::string_view bytes, Clock::time_point now) override;

    // Switch off and on: the interpreter's settings are reset, the boot starts.
    std::vector<Output> PowerCycle(Clock::time_point now);

    CommandInterpreter &Interpreter() { return m_interpreter; }
    const CommandInterpreter &Interpreter() const { return m_interpreter; }

    // The personality of control mode 0.
    void SetPersonality(Personality personality);
    // As if set on the console and saved.
    void SetControlMode(int mode);
    void SetFaults(bool splitIdentify, bool splitCommandType);

    DeviceState State(Clock::time_point now);
    FirmwarePhase Phase(Clock::time_point now);

private:
    void Advance(Clock::time_point now);
    std::vector<Output> Boot(Clock::time_point now);
    void EnterInterpreter();
    void FeedConsole(std::string_view bytes, Clock::time_point now, std::vector<Output> &out);
    void HandleConsoleLine(const std::string &line, Clock::time_point now, std::vector<Output> &out);
    void Send(std::string text, Clock::time_point at, std::vector<Output> &out);

    DeviceConfig m_config;
    CommandLog &m_log;
    CommandInterpreter m_interpreter;
    Personality m_normal;
    int m_savedMode;
    int m_envMode;
    FirmwarePhase m_phase = FirmwarePhase::Interpreter;
    Clock::time_point m_requestAt{};  // the identification request is out
    Clock::time_point m_windowEnd{};
    std::string m_answer;  // what came while waiting for the answer
    std::string m_line;
    bool m_lineEnded = false;
    Clock::time_point m_outputCursor{};
};

} // namespace ergosim
