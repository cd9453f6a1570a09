#pragma once

#include "core/TestParams.h"
#include "testengine/TestEnvironment.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Bike;

// The base of the six test protocols. It holds the device, keeps the protocol clock and
// one sample per protocol second, queues the protocol's events and hands them out, one
// per tick, to the test screen. Everything runs on the user-interface thread.
class Test
{
public:
    // Start ended without a device.
    class EConnectFailed
    {
    };

    virtual ~Test();

    Test(const Test &) = delete;
    Test &operator=(const Test &) = delete;

    virtual bool Start();
    virtual void RequestStop();
    virtual TestStatus TickHalfSecond();
    virtual TestStatus TickSecond();
    virtual void ProbeBike(bool connected, int32_t &heartRate, int32_t &pedalRate);
    virtual int32_t GetStepValue() const { return m_stepValue; }
    virtual int32_t GetStepTime() const { return m_stepTime; }
    virtual bool IsProtocolEnd() const { return m_protocolEnd; }
    virtual bool IsBikeConnected() const { return m_bikeConnected; }
    virtual int32_t GetTargetValue() const { return m_targetValue; }
    virtual int32_t GetFirstStepDuration() const { return m_firstStepDuration; }
    virtual bool IsCompleted() const = 0;

    void SampleBike(TestParams::TestData &sample);
    uint32_t AverageHeartRate15() const;
    std::vector<TestParams::TestData> GetSamples() const { return m_samples; }

    // The device has heard nothing from its ergometer for the limit.
    bool IsBikeSilent(std::chrono::seconds limit = kBikeSilenceLimit) const;
    // The newest protocol second whose sample holds a reading the ergometer gave, not one
    // held over from an earlier answer; 0 before the first.
    int32_t LastAnsweredSecond() const { return m_lastAnsweredSecond; }
    // A tick of this run found a reading the ergometer gave after START, in second 0 or
    // later. False before the first tick and on a line that has been silent since START.
    bool HasAnswered() const { return m_answered; }
    // The newest sample was answered, or the ergometer has answered since.
    bool IsAnswering() const;
    // Ends the test at its last answered second, as a stop there would have: the later
    // samples (held readings of a silent line) and the events they raised are dropped,
    // and no further second is taken.
    void StopAtLastAnswer();

protected:
    Test(std::string portName, int32_t pedalRateReference, bool cooldown, const TestEnvironment &environment);

    // Puts the first workload on the bike; false when this ergometer cannot run the protocol.
    virtual bool Begin() = 0;
    // One protocol second; true when the protocol is complete.
    virtual bool Step() = 0;
    // The final event, or code 0 for none.
    virtual TestParams::Message Result() = 0;
    // Results the protocol took in the seconds after this one rest on held readings of a
    // silent line: they are void.
    virtual void ForgetResultsAfter(int32_t second) { (void)second; }

    void Queue(int32_t code, int32_t value) { m_events.push_back({code, value}); }
    // The protocol clock: the second that Step is handling, 0 before the first one.
    int32_t CurrentSecond() const { return m_runningSample.Second; }
    const TestParams::TestData &RunningSample() const { return m_runningSample; }
    // Null before Start or a probe made one.
    Bike *GetBike() const { return m_bike.get(); }
    // The bike has a protocol object of interface version 3 (no force, minimum workloads).
    bool IsVersion3() const;
    void Beep() { m_environment.Beep->Beep(); }
    bool IsStopRequested() const { return m_stopRequested; }
    bool HasCooldown() const { return m_cooldown; }
    int32_t HeartRateTolerance() const { return m_heartRateTolerance; }

    // An ergometer of interface version 3 cannot brake below a minimum workload.
    static constexpr int32_t kMinimumWorkloadVersion3 = 15; // W

    struct MinimumCheck
    {
        int64_t Workload = 0;    // the request, or the minimum it was raised to
        bool Signalled = false;  // this request beeped and queued event 22
    };
    // Raises a request below the minimum to it on a version-3 ergometer. Only the first
    // request of a run below the minimum beeps and queues event 22 with eventValue, so
    // every request is remembered, raised or not.
    MinimumCheck ApplyVersion3Minimum(int64_t request, int64_t minimum, int32_t eventValue);
    // The cool-down's workload: 0 kpm/min; on version 3 the minimum with event 22
    // (eventValue) and no beep.
    void SetCooldownWorkload(int32_t eventValue);

    // Kept by the custom protocol only.
    int32_t m_stepValue = 0;
    int32_t m_stepTime = 0;
    bool m_protocolEnd = false;
    int32_t m_targetValue = 0;
    int32_t m_firstStepDuration = 0;

private:
    bool Connect();
    std::unique_ptr<Bike> MakeBike(bool mustConnect);
    bool Ended(TestStatus &status);
    void StepSecond();
    std::optional<std::chrono::steady_clock::time_point> LastAnswer() const;

    TestEnvironment m_environment;
    std::vector<TestParams::TestData> m_samples;
    TestStatus m_status;
    TestParams::TestData m_runningSample;
    std::deque<TestParams::Message> m_events;
    std::string m_portName;
    bool m_cooldown = false;
    std::unique_ptr<Bike> m_bike;
    int32_t m_pedalRateReference = 0;
    bool m_running = false;
    bool m_completed = false;
    bool m_stopRequested = false;
    bool m_probed = false;
    bool m_bikeConnected = false;
    bool m_halfTick = false;
    bool m_finalPowerSent = false;
    bool m_minimumNotSignalled = true;
    int64_t m_lastRequestedWorkload = 0; // as asked, before a raise to the minimum
    std::optional<std::chrono::steady_clock::time_point> m_lastAnswerSeen; // by the newest answered sample
    int32_t m_lastAnsweredSecond = 0;
    bool m_answered = false;
    const int32_t m_heartRateTolerance = 4;
};

// The port number in a name such as "COM12": the characters after the first three as a
// decimal number, 0 when they are none.
int32_t PortNumberOf(const std::string &portName);
