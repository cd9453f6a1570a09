#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>

// What the user-interface thread and a device's worker thread share: the queue of
// settings still to send and the last readings. One lock guards it all, held
// only for a copy or a list operation, never during serial I/O.
class TorvanData
{
public:
    // Codes of the queued settings; an empty queue pops None.
    enum Code : int32_t {
        None = 0,
        RpmReference = 1,
        Power = 2,
        Force = 3,
        PowerKpm = 4,
        LedMet = 5,
        PulseReference = 6,
    };

    struct TorvanCommand
    {
        int32_t code = None;
        int32_t value = 0;
    };

    void PushCommand(int32_t code, int32_t value);
    // The oldest command, or code None when the queue is empty.
    TorvanCommand PopCommand();
    // A popped command that did not go out goes back to the head of the
    // queue, before anything queued since; code None is not queued.
    void ReturnCommand(TorvanCommand command);
    bool HasCommands() const;

    void SetValues(int32_t rpm, int32_t pulse, int32_t power, int32_t force);

    // When the ergometer last sent anything, on the steady clock; the readings above
    // are held values from then on.
    using TimePoint = std::chrono::steady_clock::time_point;
    void NoteAnswer(TimePoint at);
    TimePoint GetLastAnswer() const;

    int32_t GetStatus() const;
    int32_t GetPulse() const;
    int32_t GetPower() const;
    int32_t GetRpm() const;
    int32_t GetForce() const;

private:
    mutable std::mutex m_section;
    std::deque<TorvanCommand> m_commands;
    uint8_t m_status = 0;  // no one sets it
    int32_t m_pulse = 0;
    int32_t m_power = 0;
    int32_t m_rpm = 0;
    int32_t m_force = 0;
    TimePoint m_lastAnswer{};
};
