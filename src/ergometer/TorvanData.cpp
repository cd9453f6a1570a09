/*
 * Shares state between two threads under one mutex. One side queues setting commands with
 * PushCommand, and the other drains them in order with PopCommand. A command that could not be
 * sent goes back to the front through ReturnCommand, so the order is kept. The four readings are
 * stored together by SetValues and read one at a time, and NoteAnswer records when the device last
 * replied.
 */
#include "ergometer/TorvanData.h"

void TorvanData::PushCommand(int32_t code, int32_t value)
{
    const std::lock_guard lock(m_section);
    m_commands.push_back({code, value});
}

TorvanData::TorvanCommand TorvanData::PopCommand()
{
    const std::lock_guard lock(m_section);
    // An empty queue gives a default command (code None, value 0), so callers test the code
    // instead of calling HasCommands first, which could race with the other thread.
    if (m_commands.empty())
        return {};
    const TorvanCommand command = m_commands.front();
    m_commands.pop_front();
    return command;
}

void TorvanData::ReturnCommand(TorvanCommand command)
{
    // None is what an empty pop returns, so handing that result back unchecked queues nothing.
    if (command.code == None)
        return;
    const std::lock_guard lock(m_section);
    m_commands.push_front(command);
}

bool TorvanData::HasCommands() const
{
    const std::lock_guard lock(m_section);
    return !m_commands.empty();
}

void TorvanData::SetValues(int32_t rpm, int32_t pulse, int32_t power, int32_t force)
{
    const std::lock_guard lock(m_section);
    m_rpm = rpm;
    m_pulse = pulse;
    m_power = power;
    m_force = force;
}

void TorvanData::NoteAnswer(TimePoint at)
{
    const std::lock_guard lock(m_section);
    m_lastAnswer = at;
}

TorvanData::TimePoint TorvanData::GetLastAnswer() const
{
    const std::lock_guard lock(m_section);
    return m_lastAnswer;
}

int32_t TorvanData::GetStatus() const
{
    const std::lock_guard lock(m_section);
    return m_status;
}

int32_t TorvanData::GetPulse() const
{
    const std::lock_guard lock(m_section);
    return m_pulse;
}

int32_t TorvanData::GetPower() const
{
    const std::lock_guard lock(m_section);
    return m_power;
}

int32_t TorvanData::GetRpm() const
{
    const std::lock_guard lock(m_section);
    return m_rpm;
}

int32_t TorvanData::GetForce() const
{
    const std::lock_guard lock(m_section);
    return m_force;
}
