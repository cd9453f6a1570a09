/*
 * Simulates the serial command set of an exercise device in several firmware personalities. Feed
 * takes raw bytes with a timestamp, advances the physics model by the elapsed time, echoes bytes
 * and assembles CR-terminated lines, then logs each line and passes it to HandleLine. HandleLine
 * dispatches settings, identity queries and readings. Every answer goes through Reply, which gives
 * it a due time no earlier than the previous answer's, so outputs stay in order. A poll is a
 * "pedal" reading plus up to three more readings, and queued PollScripts can override its values,
 * delay it, split it or replace its answers.
 */
#include "CommandInterpreter.h"

#include <charconv>
#include <cmath>

namespace ergosim {

namespace {

bool StartsWith(std::string_view text, std::string_view prefix)
{
    // substr clamps to the text's length, so a text shorter than the prefix just compares unequal.
    return text.substr(0, prefix.size()) == prefix;
}

std::optional<int> ParseInt(std::string_view text)
{
    int value = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    // Only a number filling the whole text passes: "12" parses, while "12x", "", " 12", "+5" or a
    // value outside int's range give nullopt. ParseDouble follows the same rule.
    if (r.ec != std::errc() || r.ptr != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<double> ParseDouble(std::string_view text)
{
    double value = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<bool> ParseOnOff(std::string_view text)
{
    if (text == "on")
        return true;
    if (text == "off")
        return false;
    return std::nullopt;
}

} // namespace

void CommandLog::Add(Clock::time_point at, std::string bytes)
{
    // Entries store milliseconds since m_origin as a double.
    const double ms = std::chrono::duration<double, std::milli>(at - m_origin).count();
    m_entries.push_back({ms, std::move(bytes)});
}

void CommandLog::AppendToLast(char byte)
{
    // Takes the LF of a CR LF pair, which belongs to the line already logged. With no entry yet
    // the byte is dropped.
    if (!m_entries.empty())
        m_entries.back().bytes.push_back(byte);
}

CommandInterpreter::CommandInterpreter(DeviceConfig config, CommandLog &log)
    : m_config(config), m_initial(config), m_log(log), m_echo(config.echo), m_random(config.seed)
{
    m_model.Reset(config.seed);
}

void CommandInterpreter::Reset()
{
    // The personality survives a reset; the rest of the configuration returns to its starting
    // values.
    const Personality personality = m_config.personality;
    m_config = m_initial;
    m_config.personality = personality;
    m_model.Reset(m_config.seed);
    m_scripts.clear();
    m_poll.reset();
    m_pollReadingsLeft = 0;
    m_line.clear();
    m_lineEndedWithCr = false;
    m_echo = m_config.echo;
    // m_pinned, m_polls, m_outputCursor and m_lastAdvance are left as they are; m_powerCycles
    // counts resets.
    m_ledMet = m_servo = m_belbpm = false;
    ++m_powerCycles;
}

void CommandInterpreter::QueuePolls(const std::vector<PollScript> &scripts)
{
    // Scripts are appended, and each later "pedal" takes the one at the front.
    m_scripts.insert(m_scripts.end(), scripts.begin(), scripts.end());
}

bool CommandInterpreter::IsKira() const
{
    return m_config.personality == Personality::V11Kira || m_config.personality == Personality::V12Kira;
}

int CommandInterpreter::Version() const
{
    switch (m_config.personality) {
    case Personality::V3: return 3;
    case Personality::V10: return 10;
    case Personality::V11:
    case Personality::V11Kira: return 11;
    case Personality::V12:
    case Personality::V12Kira: return 12;
    case Personality::V20: return 20;
    // Special, Silent and Garbage have no version number.
    default: return 0;
    }
}

std::string CommandInterpreter::IdentityReply() const
{
    if (m_config.personality == Personality::Special)
        return m_config.model;
    // Example: model "X", line end "\r\n", V12 and revision 3 give "X\r\nV12R3".
    return m_config.model + m_config.identityLineEnd + "V" + std::to_string(Version()) + "R"
           + std::to_string(m_config.revision);
}

std::string CommandInterpreter::FormatLabelled(double value, V10Numbers form)
{
    // Four characters: "60.5", " 7.0", " 120" or "100.", " 72."; larger
    // numbers take more room.
    char buffer[32];
    std::to_chars_result r;
    // The 99.95 bound keeps tenths within four characters: 60.46 gives "60.5". 99.95 itself would
    // round to "100.0", so it is printed whole as " 100". In WholeWithPoint form, 72.4 gives "72."
    // padded to " 72.".
    if (form == V10Numbers::WholeWithPoint) {
        r = std::to_chars(buffer, buffer + sizeof buffer, long(std::lround(value)));
        *r.ptr++ = '.';
    } else if (std::fabs(value) < 99.95)
        r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 1);
    else
        r = std::to_chars(buffer, buffer + sizeof buffer, long(std::lround(value)));
    std::string text(buffer, r.ptr);
    if (text.size() < 4)
        text.insert(0, 4 - text.size(), ' ');
    return text;
}

std::string CommandInterpreter::Garbage()
{
    // Noise that names no version, no "OK" and no "check", and holds no flow control.
    static constexpr std::string_view chars = "#$%&*+-/:;<=>?@[]^_{|}~xyzqw ";
    // The noise is 4 to 20 characters, each drawn from m_random, followed by CR LF.
    std::uniform_int_distribution<size_t> length(4, 20), pick(0, chars.size() - 1);
    std::string text;
    for (size_t i = length(m_random); i > 0; --i)
        text.push_back(chars[pick(m_random)]);
    return text + "\r\n";
}

void CommandInterpreter::Reply(std::string text, Clock::time_point now, std::vector<Output> &out,
                               std::chrono::milliseconds extraDelay)
{
    // Replies go out in order: none before the one answered ahead of it.
    Clock::time_point due = std::max(now, m_outputCursor) + extraDelay;
    // Example: a reply at time T with 50 ms extra is due at T+50. A second reply at T with no
    // extra is also due at T+50, not T. The cursor only moves forward.
    m_outputCursor = due;
    out.push_back({due, std::move(text)});
}

std::vector<Output> CommandInterpreter::Feed(std::string_view bytes, Clock::time_point now)
{
    // The first Feed only starts the clock, so the model advances by 0 s.
    if (m_lastAdvance == Clock::time_point{})
        m_lastAdvance = now;
    m_model.Advance(std::chrono::duration<double>(now - m_lastAdvance).count());
    m_lastAdvance = now;

    std::vector<Output> out;
    for (const char c : bytes) {
        if (c == '\x11' || c == '\x13')
            continue;  // the program's flow control, not data
        // Each echoed byte is a reply of its own. DC4 (0x14) is not echoed and turns echo off.
        if (m_echo && c != '\x14')
            Reply(std::string(1, c), now, out);
        if (c == '\x14')
            m_echo = false;
        // An LF straight after a CR-ended line is added to that line's log entry and starts no new
        // line. An LF anywhere else stays in the line, and leading ones are trimmed before
        // handling.
        if (c == '\n' && m_line.empty() && m_lineEndedWithCr) {
            m_log.AppendToLast(c);
            m_lineEndedWithCr = false;
            continue;
        }
        m_lineEndedWithCr = false;
        m_line.push_back(c);
        if (c == '\r') {
            m_log.Add(now, m_line);
            // Drops the CR for handling; the log entry keeps it.
            std::string line = m_line.substr(0, m_line.size() - 1);
            m_line.clear();
            m_lineEndedWithCr = true;
            while (!line.empty() && (line.front() == ' ' || line.front() == '\n'))
                line.erase(0, 1);
            while (!line.empty() && line.back() == ' ')
                line.pop_back();
            HandleLine(line, now, out);
        } else if (m_line.size() > 4096) {
            // The partial line is discarded with no log entry and no reply.
            m_line.clear();  // a runaway line: the real firmware drops it too
        }
    }
    return out;
}

void CommandInterpreter::HandleLine(const std::string &line, Clock::time_point now,
                                    std::vector<Output> &out)
{
    // Any non-reading line ends the current poll and its script, settings and unknown commands
    // included.
    const bool reading = line == "pedal" || line == "pulse" || line == "power" || line == "force";
    if (!reading) {
        m_poll.reset();
        m_pollReadingsLeft = 0;
    }
    const Personality p = m_config.personality;
    // Silent and Garbage still end polls, because that check runs first. Garbage answers every
    // line, empty ones included, with noise.
    if (p == Personality::Silent)
        return;
    if (p == Personality::Garbage) {
        Reply(Garbage(), now, out);
        return;
    }
    // Settings get no reply in any personality.
    if (HandleSetting(line))
        return;
    if (line == "id") {
        Reply(IdentityReply() + "\r\n", now, out);
    } else if (p == Personality::Special) {
        if (line == "AT")
            Reply("OK\r\n", now, out);
    } else if (line == "cmdtype") {
        // Kira models answer 4 and plain V11 or V12 their configured command type; the others stay
        // silent. For modelname, only V20 and Kira answer.
        if (IsKira())
            Reply("4\r\n", now, out);
        else if (p == Personality::V11 || p == Personality::V12)
            Reply(std::to_string(m_config.commandType) + "\r\n", now, out);
    } else if (line == "modelname") {
        if (p == Personality::V20 || IsKira())
            Reply(m_config.model + "\r\n", now, out);
    } else if (reading) {
        HandleReading(line, now, out);
    }
}

bool CommandInterpreter::HandleSetting(const std::string &line)
{
    // Gives the text after word when the line starts with it. The words include their trailing
    // space, so "power" alone is a reading and "power 150" a setting.
    const auto argument = [&line](std::string_view word) -> std::optional<std::string_view> {
        if (!StartsWith(line, word))
            return std::nullopt;
        return std::string_view(line).substr(word.size());
    };
    // A bad argument still counts as a setting: "power abc" is swallowed with no change and no
    // reply.
    if (auto a = argument("rpmref ")) {
        if (auto v = ParseInt(*a))
            m_model.SetRpmReference(*v);
    } else if (auto a = argument("power ")) {
        if (auto v = ParseInt(*a))
            m_model.SetPower(*v);
    } else if (auto a = argument("force ")) {
        if (auto v = ParseDouble(*a))
            m_model.SetForce(*v);
    } else if (auto a = argument("pulse ref ")) {
        if (auto v = ParseInt(*a))
            m_model.SetPulseReference(*v);
    } else if (auto a = argument("ledmet ")) {
        if (auto v = ParseOnOff(*a))
            m_ledMet = *v;
    } else if (auto a = argument("servo ")) {
        if (auto v = ParseOnOff(*a))
            m_servo = *v;
    } else if (auto a = argument("belbpm ")) {
        if (auto v = ParseOnOff(*a))
            m_belbpm = *v;
    } else {
        // "check", a lone DC4 and an empty line are handled silently; any other line goes on to
        // the commands.
        return line == "check" || line == "\x14" || line.empty();
    }
    return true;
}

double CommandInterpreter::Reading(const std::string &which) const
{
    // Priority: the current poll's script value, then the pinned value, then the live model.
    const auto pick = [](const std::optional<double> &script, const std::optional<double> &pinned,
                         double model) { return script ? *script : pinned ? *pinned : model; };
    const PollScript none;
    const PollScript &s = m_poll ? *m_poll : none;
    if (which == "pedal")
        return pick(s.rpm, m_pinned.rpm, m_model.Rpm());
    if (which == "pulse")
        return pick(s.pulse, m_pinned.pulse, m_model.Pulse());
    if (which == "power")
        return pick(s.power, m_pinned.power, m_model.PowerReading());
    // Every other word reads force; only the four reading words get here.
    return pick(s.force, m_pinned.force, m_model.ForceReading());
}

void CommandInterpreter::HandleReading(const std::string &which, Clock::time_point now,
                                       std::vector<Output> &out)
{
    std::chrono::milliseconds extra{0};
    // The four readings, this pedal one included, take the script.
    if (which == "pedal") {
        // A poll begins: it takes the next script, if any, for its four readings.
        ++m_polls;
        m_poll.reset();
        if (!m_scripts.empty()) {
            m_poll = m_scripts.front();
            m_scripts.pop_front();
        }
        m_pollReadingsLeft = 4;
        if (m_poll) {
            // The script's delay is added to the pedal answer only; later answers still come after
            // it because Reply keeps the order.
            extra = m_poll->delay;
            if (m_poll->raw) {
                if (!m_poll->silent)
                    Reply(*m_poll->raw, now, out, extra);  // answers the whole poll
            }
        }
    }
    // This covers readings past the fourth, or any reading with no pedal since the last
    // non-reading line; they use pinned or live values.
    if (m_pollReadingsLeft <= 0) {
        // A reading outside a poll: no script applies.
        m_poll.reset();
    } else {
        --m_pollReadingsLeft;
        // Raw and silent scripts use up their readings without answering.
        if (m_poll && m_poll->raw)
            return;
        if (m_poll && m_poll->silent)
            return;
        // In a scripted poll the power answer waits splitGap longer, leaving a gap before it;
        // force follows power.
        if (m_poll && which == "power")
            extra += m_poll->splitGap;
    }
    const double value = Reading(which);
    std::string text;
    // V10 labels each value: pulse 72 in tenths form gives "bpmres=72.0". The others send the
    // rounded integer, so 72.4 gives "72".
    if (m_config.personality == Personality::V10) {
        static const std::pair<const char *, const char *> labels[] = {
            {"pedal", "rpmres"}, {"pulse", "bpmres"}, {"power", "pwrres"}, {"force", "frcres"}};
        for (const auto &[command, label] : labels)
            if (which == command)
                text = std::string(label) + "=" + FormatLabelled(value, m_config.v10Numbers);
    } else {
        text = std::to_string(std::lround(value));
    }
    Reply(text + "\r\n", now, out, extra);
}

DeviceState CommandInterpreter::State() const
{
    DeviceState s;
    s.personality = m_config.personality;
    s.echo = m_echo;
    s.rpmReference = m_model.RpmReference();
    s.power = m_model.Power();
    s.force = m_model.Force();
    s.pulseReference = m_model.PulseReference();
    s.ledMet = m_ledMet;
    s.servo = m_servo;
    s.belbpm = m_belbpm;
    s.polls = m_polls;
    s.powerCycles = m_powerCycles;
    // State shows pinned values over the model and ignores scripts.
    s.rpm = m_pinned.rpm.value_or(m_model.Rpm());
    s.pulse = m_pinned.pulse.value_or(m_model.Pulse());
    s.powerReading = m_pinned.power.value_or(m_model.PowerReading());
    s.forceReading = m_pinned.force.value_or(m_model.ForceReading());
    return s;
}

std::optional<Personality> ParsePersonality(std::string_view name)
{
    static const std::pair<std::string_view, Personality> names[] = {
        {"v3", Personality::V3},           {"v10", Personality::V10},
        {"v11", Personality::V11},         {"v12", Personality::V12},
        {"v20", Personality::V20},         {"v11-kira", Personality::V11Kira},
        {"v12-kira", Personality::V12Kira}, {"special", Personality::Special},
        {"silent", Personality::Silent},   {"garbage", Personality::Garbage},
    };
    for (const auto &[text, personality] : names)
        if (text == name)
            return personality;
    // Unknown names give nullopt.
    return std::nullopt;
}

std::optional<V10Numbers> ParseV10Numbers(std::string_view name)
{
    if (name == "tenths")
        return V10Numbers::Tenths;
    if (name == "point")
        return V10Numbers::WholeWithPoint;
    return std::nullopt;
}

std::vector<std::string> PersonalityNames()
{
    // The order must match the Personality enumerators, because PersonalityName indexes this list
    // by the enum's value.
    return {"v3", "v10", "v11", "v12", "v20", "v11-kira", "v12-kira", "special", "silent", "garbage"};
}

std::string PersonalityName(Personality personality)
{
    // Builds the whole list anew on each call.
    return PersonalityNames()[size_t(personality)];
}

} // namespace ergosim
