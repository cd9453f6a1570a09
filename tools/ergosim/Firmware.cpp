/*
 * Simulates the firmware's boot handshake and service console, and hands the line to the command
 * interpreter when neither runs. Boot schedules the identification request and an answer window;
 * Advance moves the phase from Rebooting to WaitingForTerminal once the request is due, and into
 * the interpreter if the window closes unanswered. An answer inside the window starts the console,
 * which echoes bytes, logs complete lines and handles the env, save and reboot commands. All
 * output goes through Send, which uses m_outputCursor to keep due times from going backwards.
 * m_savedMode survives boots and picks the interpreter's personality; m_envMode is the console's
 * working copy, reloaded from it on each boot.
 */
#include "Firmware.h"

namespace ergosim {

namespace {

constexpr std::string_view IdentifyRequest = "\x1b[c";
constexpr std::string_view IdentifyAnswer = "\x1b[?1;";
constexpr std::string_view Prompt = "\r\n>";

} // namespace

std::string FirmwarePhaseName(FirmwarePhase phase)
{
    switch (phase) {
    case FirmwarePhase::Interpreter: return "interpreter";
    case FirmwarePhase::Rebooting: return "rebooting";
    case FirmwarePhase::WaitingForTerminal: return "waiting-for-terminal";
    case FirmwarePhase::Console: return "console";
    }
    // Reached only for a value outside the enumerators, such as a cast integer.
    return "?";
}

Firmware::Firmware(DeviceConfig config, CommandLog &log)
    : m_config(config),
      m_log(log),
      m_interpreter(config, log),
      m_normal(config.personality),
      m_savedMode(config.controlMode),
      m_envMode(config.controlMode)
{
    // Both modes start at the configured control mode, so a configured mode of 1..3 runs special
    // mode from the start without any boot.
    EnterInterpreter();
}

void Firmware::SetPersonality(Personality personality)
{
    m_normal = personality;
    // With a saved mode of 1..3 the personality is only stored in m_normal and takes effect at the
    // next EnterInterpreter after saving mode 0.
    if (m_savedMode == 0)
        m_interpreter.SetPersonality(personality);
}

void Firmware::SetControlMode(int mode)
{
    m_savedMode = m_envMode = mode;
    // During a boot or on the console, the new personality waits until the firmware falls back to
    // the interpreter.
    if (m_phase == FirmwarePhase::Interpreter)
        EnterInterpreter();
}

void Firmware::SetFaults(bool splitIdentify, bool splitCommandType)
{
    // These only affect later boots and later "env cmdtype" replies; a boot already scheduled
    // keeps its bytes.
    m_config.splitIdentify = splitIdentify;
    m_config.splitCommandType = splitCommandType;
}

void Firmware::EnterInterpreter()
{
    m_phase = FirmwarePhase::Interpreter;
    m_interpreter.SetPersonality(m_savedMode == 0 ? m_normal : Personality::Special);
}

std::vector<Output> Firmware::PowerCycle(Clock::time_point now)
{
    m_interpreter.Reset();
    // The cursor is reset to now, so outputs queued before switching off cannot delay the new
    // request.
    m_outputCursor = now;
    return Boot(now);
}

std::vector<Output> Firmware::Boot(Clock::time_point now)
{
    std::vector<Output> out;
    m_envMode = m_savedMode;
    m_answer.clear();
    m_line.clear();
    m_lineEnded = false;
    m_phase = FirmwarePhase::Rebooting;
    // The request never precedes output already sent, such as the "rebooting" reply. With the
    // defaults, a boot at t sends the request at t+300 ms and the window ends at t+1800 ms.
    m_requestAt = std::max(now, m_outputCursor) + m_config.bootDelay;
    // When split, m_requestAt moves to the second part, so the window counts from the complete
    // request: 300 + 250 puts the window's end at t+2050 ms.
    if (m_config.splitIdentify) {
        Send(std::string(IdentifyRequest.substr(0, 2)), m_requestAt, out);
        m_requestAt += m_config.splitGap;
        Send(std::string(IdentifyRequest.substr(2)), m_requestAt, out);
    } else {
        Send(std::string(IdentifyRequest), m_requestAt, out);
    }
    m_windowEnd = m_requestAt + m_config.bootWindow;
    return out;
}

void Firmware::Advance(Clock::time_point now)
{
    // The phase changes only when Feed, Phase or State calls this method. Both checks run in
    // order, so a late call goes from Rebooting straight to the interpreter.
    if (m_phase == FirmwarePhase::Rebooting && now >= m_requestAt)
        m_phase = FirmwarePhase::WaitingForTerminal;
    if (m_phase == FirmwarePhase::WaitingForTerminal && now >= m_windowEnd)
        EnterInterpreter();
}

FirmwarePhase Firmware::Phase(Clock::time_point now)
{
    Advance(now);
    return m_phase;
}

DeviceState Firmware::State(Clock::time_point now)
{
    DeviceState s = m_interpreter.State();
    s.controlMode = m_savedMode;
    s.phase = Phase(now);
    return s;
}

void Firmware::Send(std::string text, Clock::time_point at, std::vector<Output> &out)
{
    // Due times never go backwards. For example, the delayed second half of a split cmdtype reply
    // raises the cursor, so a prompt for the next line waits behind it.
    at = std::max(at, m_outputCursor);
    m_outputCursor = at;
    out.push_back({at, std::move(text)});
}

std::vector<Output> Firmware::Feed(std::string_view bytes, Clock::time_point now)
{
    Advance(now);
    std::vector<Output> out;
    switch (m_phase) {
    case FirmwarePhase::Interpreter:
        return m_interpreter.Feed(bytes, now);
    case FirmwarePhase::Rebooting:
        // Bytes that arrive before the request is out are dropped, not buffered.
        break; // not listening yet
    case FirmwarePhase::WaitingForTerminal: {
        // The buffer builds up over several reads, because the answer may arrive in pieces.
        m_answer.append(bytes);
        const size_t at = m_answer.find(IdentifyAnswer);
        if (at == std::string::npos) {
            // Only a tail that could still start the answer matters.
            if (m_answer.size() > 64)
                m_answer.erase(0, m_answer.size() - 64);
            break;
        }
        // Bytes that follow the answer in the same read go to the console as typed input, after
        // the prompt.
        const std::string rest = m_answer.substr(at + IdentifyAnswer.size());
        m_answer.clear();
        m_phase = FirmwarePhase::Console;
        m_envMode = m_savedMode;
        Send(std::string(Prompt), now, out);
        FeedConsole(rest, now, out);
        break;
    }
    case FirmwarePhase::Console:
        FeedConsole(bytes, now, out);
        break;
    }
    return out;
}

void Firmware::FeedConsole(std::string_view bytes, Clock::time_point now, std::vector<Output> &out)
{
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (m_phase != FirmwarePhase::Console)
            return; // "reboot": the rest is lost
        const char c = bytes[i];
        // XON and XOFF are neither echoed nor added to the line.
        if (c == '\x11' || c == '\x13')
            continue;
        Send(std::string(1, c), now, out);
        if (c != '\n' && c != '\r') {
            m_lineEnded = false;
            m_line.push_back(c);
            // A line longer than 256 characters is thrown away, and the bytes after it start a new
            // line.
            if (m_line.size() > 256)
                m_line.clear();
            continue;
        }
        // m_lineEnded marks a terminator that ended a read. Any terminator at the start of the
        // next read, even a second "\r", joins that log entry and does not make an empty line.
        if (m_line.empty() && m_lineEnded) {
            // The second half of "\n\r" or "\r\n", in a later read.
            m_log.AppendToLast(c);
            m_lineEnded = false;
            continue;
        }
        std::string terminator(1, c);
        const char pair = c == '\n' ? '\r' : '\n';
        if (i + 1 < bytes.size() && bytes[i + 1] == pair) {
            // Both halves in hand: echo and log them before the reply.
            Send(std::string(1, pair), now, out);
            terminator.push_back(pair);
            ++i;
            m_lineEnded = false;
        } else {
            m_lineEnded = true;
        }
        m_log.Add(now, m_line + terminator);
        // The line is copied and cleared before it is handled, so the next line starts empty
        // whether or not the handler reboots.
        const std::string line = m_line;
        m_line.clear();
        HandleConsoleLine(line, now, out);
    }
}

void Firmware::HandleConsoleLine(const std::string &line, Clock::time_point now, std::vector<Output> &out)
{
    std::string text = line;
    // Only spaces are trimmed, so a line holding only spaces gets a bare prompt.
    while (!text.empty() && text.front() == ' ')
        text.erase(0, 1);
    while (!text.empty() && text.back() == ' ')
        text.pop_back();

    constexpr std::string_view setPrefix = "env cmdtype=";
    if (text.empty()) {
        Send(std::string(Prompt), now, out);
    } else if (text == "env cmdtype") {
        // The reply shows the working mode, which may differ from the saved one until "save".
        const std::string digit = std::to_string(m_envMode);
        if (m_config.splitCommandType) {
            Send("cmdtype=", now, out);
            Send(digit + std::string(Prompt), now + m_config.splitGap, out);
        } else {
            Send("cmdtype=" + digit + std::string(Prompt), now, out);
        }
    } else if (text.rfind(setPrefix, 0) == 0) {
        const std::string value = text.substr(setPrefix.size());
        // Only a single digit from 0 to 3 is taken; "=4" or "=12" answers "bad value" and leaves
        // the mode unchanged.
        if (value.size() == 1 && value[0] >= '0' && value[0] <= '3') {
            m_envMode = value[0] - '0';
            Send(std::string(Prompt), now, out);
        } else {
            Send("bad value" + std::string(Prompt), now, out);
        }
    } else if (text == "save") {
        // The interpreter's personality does not change here; the saved mode takes effect when the
        // interpreter is next entered after a boot.
        m_savedMode = m_envMode;
        Send("saved" + std::string(Prompt), now, out);
    } else if (text == "reboot") {
        Send("rebooting\r\n", now, out);
        // Boot sets the phase to Rebooting, so FeedConsole drops the rest of this read. Because
        // "rebooting" has already moved the cursor, the request is scheduled after it.
        for (Output &o : Boot(now))
            out.push_back(std::move(o));
    } else {
        Send("unknown command" + std::string(Prompt), now, out);
    }
}

} // namespace ergosim
