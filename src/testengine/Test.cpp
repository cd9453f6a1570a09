#include "testengine/Test.h"

#include "ergometer/Bike.h"
#include "ergometer/TorvanInterface.h"

#include <charconv>

namespace {
constexpr int32_t kEndPower = 50; // W: where the ergometer is left when a test is over
}

Test::Test(std::string portName, int32_t pedalRateReference, bool cooldown, const TestEnvironment &environment)
    : m_environment(environment.Completed())
    , m_samples(1)
    , m_portName(std::move(portName))
    , m_cooldown(cooldown)
    , m_pedalRateReference(pedalRateReference)
{
}

Test::~Test()
{
    if (m_bike) {
        m_bike->SetPower(kEndPower);
        m_bikeConnected = false;
        m_bike.reset();
    }
}

bool Test::Start()
{
    m_halfTick = false;
    if (m_running)
        return false;
    // A kept device that has heard nothing for the silence limit is no ergometer: the
    // connection must find one that answers.
    if (!(m_bikeConnected && m_bike) || IsBikeSilent())
        m_bikeConnected = Connect();
    if (!m_bike)
        throw EConnectFailed();

    m_bike->SetRpmReference(m_pedalRateReference);
    if (!Begin())
        return false; // the bike stays held; a later Start may try again
    m_running = true;
    m_completed = false;
    m_stopRequested = false;
    m_finalPowerSent = false;
    // The answer that let START connect, or one before it, is not one of this run's.
    m_lastAnswerSeen = LastAnswer();
    m_lastAnsweredSecond = m_runningSample.Second;
    m_answered = false;
    return true;
}

std::unique_ptr<Bike> Test::MakeBike(bool mustConnect)
{
    std::unique_ptr<Bike> bike = m_environment.Bikes->CreateBike(mustConnect, m_portName);
    if (bike && m_environment.Bikes->IsSpecialMode(*bike))
        return nullptr;
    return bike;
}

bool Test::Connect()
{
    // The port is exclusive: the old device must be gone before the port is probed again.
    m_bike.reset();
    try {
        std::unique_ptr<Bike> bike = m_environment.Bikes->CreateBike(true, m_portName);
        if (bike && m_environment.Bikes->IsSpecialMode(*bike)) {
            // Free the port for the control-mode tool before asking.
            bike.reset();
            const int32_t answer = m_environment.Prompt->Ask("CKytTrainerCtrl", "_SpecialMode");
            if (answer == TestPrompt::Ok)
                m_environment.ControlMode->Run(PortNumberOf(m_portName));
            // The prompt and the tool let the screen's probe run; a device it connected
            // meanwhile holds the port and is the one to use.
            if (!(m_bike && m_bikeConnected)) {
                m_bike.reset();
                bike = MakeBike(true);
            }
        }
        if (bike)
            m_bike = std::move(bike);
    } catch (...) {
        m_bike.reset();
    }
    return m_bike != nullptr;
}

void Test::RequestStop()
{
    m_stopRequested = true;
}

void Test::ProbeBike(bool connected, int32_t &heartRate, int32_t &pedalRate)
{
    // The caller's flag only repeats what the previous probe found; the held device is what
    // counts. A device is never made while one is held: it owns the port, and a running
    // test must keep the device it started with.
    (void)connected;
    if (m_bike && !m_running && IsBikeSilent()) {
        // Gone before START (unplugged, switched off): its readings are held, not live. The
        // port is probed afresh, so an ergometer that answers again is found again.
        m_bike.reset();
    }
    if (m_bike) {
        m_bikeConnected = m_environment.Bikes->IsConnected(*m_bike) && !m_environment.Bikes->IsSpecialMode(*m_bike);
    } else {
        m_bikeConnected = false;
        try {
            std::unique_ptr<Bike> bike = MakeBike(false);
            if (bike && m_environment.Bikes->IsConnected(*bike)) {
                m_bike = std::move(bike);
                m_bikeConnected = true;
            }
        } catch (...) {
            m_bikeConnected = false;
        }
    }
    if (m_bikeConnected && m_bike) {
        heartRate = m_bike->GetPulse();
        pedalRate = m_bike->GetRpm();
    } else {
        heartRate = 0;
        pedalRate = 0;
    }
}

bool Test::Ended(TestStatus &status)
{
    if (!(m_completed || m_stopRequested))
        return false;
    if (status.Data.Second == 0) {
        status.Data.Power = 0;
        status.Data.Force = 0;
    }
    const TestParams::Message result = Result();
    status.Code = result.Code;
    status.Value = result.Value;
    // Once is enough: the screen keeps ticking after the end and the device's queue would grow.
    if (!m_finalPowerSent && m_bike) {
        m_bike->SetPower(kEndPower);
        m_finalPowerSent = true;
    }
    return true;
}

std::optional<std::chrono::steady_clock::time_point> Test::LastAnswer() const
{
    if (!m_bike)
        return std::nullopt;
    return m_environment.Bikes->LastAnswer(*m_bike);
}

bool Test::IsBikeSilent(std::chrono::seconds limit) const
{
    return m_bike && ::IsBikeSilent(*m_environment.Bikes, *m_bike, *m_environment.Clock, limit);
}

bool Test::IsAnswering() const
{
    return m_lastAnsweredSecond == m_runningSample.Second || LastAnswer() != m_lastAnswerSeen;
}

void Test::StopAtLastAnswer()
{
    m_stopRequested = true;
    ForgetResultsAfter(m_lastAnsweredSecond);
    m_samples.resize(static_cast<size_t>(m_lastAnsweredSecond) + 1);
    m_runningSample = m_samples.back();
    m_status.Data = m_runningSample;
    m_events.clear();
}

void Test::StepSecond()
{
    ++m_runningSample.Second;
    // Asked before the reading: an answer newer than the last sample's is in this one.
    const auto heard = LastAnswer();
    if (!heard || heard != m_lastAnswerSeen) {
        m_lastAnsweredSecond = m_runningSample.Second;
        m_lastAnswerSeen = heard;
        m_answered = true;
    }
    SampleBike(m_runningSample);
    m_samples.push_back(m_runningSample);
    m_status.Data = m_runningSample;
    m_completed = Step();
    if (!m_events.empty()) {
        m_status.Code = m_events.front().Code;
        m_status.Value = m_events.front().Value;
        m_events.pop_front();
    }
}

TestStatus Test::TickHalfSecond()
{
    m_status.Code = 0;
    if (!m_running || Ended(m_status))
        return m_status;

    if (!m_halfTick) {
        m_halfTick = true;
        // An answer newer than the newest sample's: heard in this second (0 included).
        const auto heard = LastAnswer();
        if (!heard || heard != m_lastAnswerSeen)
            m_answered = true;
        TestParams::TestData reading = m_runningSample;
        SampleBike(reading);
        m_status.Data = reading;
        // At a whole minute two events may wait: the newest goes out now, not a second late.
        if (!m_events.empty() && m_runningSample.Second > 0 && m_runningSample.Second % 60 == 0) {
            m_status.Code = m_events.back().Code;
            m_status.Value = m_events.back().Value;
            m_events.pop_back();
        }
        return m_status;
    }

    m_halfTick = false;
    StepSecond();
    return m_status;
}

TestStatus Test::TickSecond()
{
    m_status.Code = 0;
    if (!m_running || Ended(m_status))
        return m_status;
    StepSecond();
    return m_status;
}

void Test::SampleBike(TestParams::TestData &sample)
{
    if (!m_bike)
        return;
    sample.HeartRate = m_bike->GetPulse();
    sample.Power = m_bike->GetPower();
    sample.PedalRate = m_bike->GetRpm();
    sample.Force = m_bike->GetForce();
}

uint32_t Test::AverageHeartRate15() const
{
    const int32_t second = m_runningSample.Second;
    if (second < 15)
        return 0;
    uint64_t sum = 0;
    for (int32_t k = second - 14; k <= second; ++k)
        sum += static_cast<uint32_t>(m_samples[static_cast<size_t>(k)].HeartRate);
    return static_cast<uint32_t>(sum / 15);
}

bool Test::IsVersion3() const
{
    if (!m_bike)
        return false;
    const TorvanInterface *protocol = m_bike->GetInterface();
    return protocol && protocol->GetVersion() == 3;
}

Test::MinimumCheck Test::ApplyVersion3Minimum(int64_t request, int64_t minimum, int32_t eventValue)
{
    MinimumCheck check{request, false};
    if (IsVersion3() && request < minimum) {
        check.Workload = minimum;
        if (m_minimumNotSignalled || m_lastRequestedWorkload >= minimum) {
            Beep();
            Queue(TestEvent::MinimumWorkload, eventValue);
            m_minimumNotSignalled = false;
            check.Signalled = true;
        }
    }
    m_lastRequestedWorkload = request;
    return check;
}

void Test::SetCooldownWorkload(int32_t eventValue)
{
    if (!m_bike)
        return;
    if (IsVersion3()) {
        Queue(TestEvent::MinimumWorkload, eventValue);
        m_bike->SetPower(kMinimumWorkloadVersion3);
    } else {
        m_bike->SetPowerKpm(0);
    }
}

int32_t PortNumberOf(const std::string &portName)
{
    if (portName.size() <= 3)
        return 0;
    const char *first = portName.data() + 3;
    const char *last = portName.data() + portName.size();
    if (*first == '+')
        ++first;
    int32_t number = 0;
    const auto [end, error] = std::from_chars(first, last, number);
    if (error != std::errc() || end != last)
        return 0;
    return number;
}
