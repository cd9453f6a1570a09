#pragma once

#include "DeviceSession.h"
#include "ValueModel.h"

#include <deque>
#include <random>

namespace ergosim {

// The ergometer's command interpreter: lines end in "\r"; settings are taken
// silently, identification, command type, modem probe and readings answered as
// the personality says.
class CommandInterpreter : public DeviceSession
{
public:
    CommandInterpreter(DeviceConfig config, CommandLog &log);

    std::vector<Output> Feed(std::string_view bytes, Clock::time_point now) override;

    // Back to the configured state, as after switching the device on.
    void Reset();
    void SetPersonality(Personality personality) { m_config.personality = personality; }
    void SetReadings(const Readings &readings) { m_pinned = readings; }
    void QueuePolls(const std::vector<PollScript> &scripts);
    DeviceState State() const;

    // Reply texts, exposed for tests.
    std::string IdentityReply() const;
    static std::string FormatLabelled(double value, V10Numbers form = V10Numbers::Tenths);

private:
    void HandleLine(const std::string &line, Clock::time_point now, std::vector<Output> &out);
    void Reply(std::string text, Clock::time_point now, std::vector<Output> &out,
               std::chrono::milliseconds extraDelay = {});
    bool HandleSetting(const std::string &line);
    void HandleReading(const std::string &which, Clock::time_point now, std::vector<Output> &out);
    double Reading(const std::string &which) const;
    std::string Garbage();
    bool IsKira() const;
    int Version() const;

    DeviceConfig m_config;
    const DeviceConfig m_initial;
    CommandLog &m_log;
    ValueModel m_model;
    Readings m_pinned;
    std::deque<PollScript> m_scripts;
    std::optional<PollScript> m_poll;  // the script of the poll under way
    int m_pollReadingsLeft = 0;        // readings that belong to that poll
    std::string m_line;
    bool m_lineEndedWithCr = false;
    bool m_echo;
    bool m_ledMet = false, m_servo = false, m_belbpm = false;
    int m_polls = 0;
    int m_powerCycles = 0;
    Clock::time_point m_lastAdvance{};
    Clock::time_point m_outputCursor{};
    std::mt19937 m_random;
};

} // namespace ergosim
