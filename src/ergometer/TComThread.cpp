/*
 * Runs the poll loop of one device on a jthread. Each cycle pops one setting from the TorvanData
 * queue and sends it. It then reads the four values back into the same TorvanData, which the
 * owner's getters and setters share. Once stop is requested, Drain sends what is left within its
 * budget.
 */
#include "ergometer/TComThread.h"

#include "core/CKytConsoleLogger.h"
#include "ergometer/StopWait.h"
#include "ergometer/TorvanInterface.h"

#include <exception>

using Clock = std::chrono::steady_clock;

// m_thread is declared last, so it starts only after m_data, m_interface and m_timing, which
// Execute reads, are set.
TComThread::TComThread(TorvanData &data, TorvanInterface &deviceInterface, Timing timing)
    : m_data(data), m_interface(deviceInterface), m_timing(timing),
      m_thread([this](std::stop_token stop) { Execute(std::move(stop)); })
{
}

TComThread::TComThread(TorvanData &data, TorvanInterface &deviceInterface)
    : TComThread(data, deviceInterface, Timing{})
{
}

TComThread::~TComThread()
{
    Stop();
}

void TComThread::Stop()
{
    if (!m_thread.joinable())
        return;
    // request_stop also wakes SleepUnlessStopped, so join waits only for the cycle under way and
    // for Drain.
    m_thread.request_stop();
    m_thread.join();
}

bool TComThread::SendCommand(TorvanInterface &deviceInterface, TorvanData::TorvanCommand command)
{
    switch (command.code) {
    case TorvanData::RpmReference:
        return deviceInterface.SetRpmReference(command.value);
    case TorvanData::Power:
        return deviceInterface.SetPower(command.value);
    case TorvanData::Force:
        return deviceInterface.SetForce(static_cast<float>(static_cast<uint32_t>(command.value)));
    case TorvanData::PowerKpm:
        // One watt is about 6 kpm/min; the remainder is dropped.
        return deviceInterface.SetPower(static_cast<int32_t>(static_cast<uint32_t>(command.value) / 6u));
    case TorvanData::LedMet:
        return deviceInterface.SetLedMet(command.value != 0);
    case TorvanData::PulseReference:
        return deviceInterface.SetPulseReference(command.value);
    default:
        // None and unknown codes count as taken, so nothing goes back to the queue.
        return true;
    }
}

void TComThread::SendNextCommand()
{
    const TorvanData::TorvanCommand command = m_data.PopCommand();
    if (!SendCommand(m_interface, command))
        m_data.ReturnCommand(command);
}

void TComThread::Poll()
{
    int32_t rpm = 0, pulse = 0, power = 0, force = 0;
    const bool answered = m_interface.ReadAll(rpm, pulse, power, force);
    // The values are stored even without an answer, as whatever ReadAll left in the zeroed locals;
    // only the answer time needs success.
    m_data.SetValues(rpm, pulse, power, force);
    if (answered)
        m_data.NoteAnswer(Clock::now());
}

void TComThread::Execute(std::stop_token stop)
{
    while (!stop.stop_requested()) {
        const Clock::time_point start = Clock::now();
        try {
            SendNextCommand();
            Poll();
        } catch (const std::exception &e) {
            CKytConsoleLogger::Instance().WriteLine(std::string_view(std::string("Poll failed: ") + e.what()));
        } catch (...) {
            CKytConsoleLogger::Instance().WriteLine(std::string_view("Poll failed"));
        }
        // Example: a 3 ms cycle is under quickCycle and sleeps failurePause, 250 ms; a 60 ms cycle
        // sleeps cycleSleep, 1 ms.
        const bool quick = Clock::now() - start < m_timing.quickCycle;
        SleepUnlessStopped(quick ? m_timing.failurePause : m_timing.cycleSleep, stop);
    }
    Drain();
}

void TComThread::Drain()
{
    const Clock::time_point deadline = Clock::now() + m_timing.drainBudget;
    while (Clock::now() < deadline) {
        const TorvanData::TorvanCommand command = m_data.PopCommand();
        if (command.code == TorvanData::None)
            return;
        bool sent = false;
        try {
            sent = SendCommand(m_interface, command);
        } catch (...) {
        }
        // A setting the line did not take is dropped here, not returned to the queue.
        if (!sent)
            return;
    }
}
