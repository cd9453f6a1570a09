/*
 * Runs the PWC protocol. Begin puts the start workload on the bike. Every 120 s, Step compares the
 * 15-second mean heart rate with the target: it either ends the test by queuing its own event or
 * raises the workload by the increment. SetWorkload from the supervisor reaches the bike without
 * changing m_workload.
 */
#include "testengine/PWCTest.h"

#include "ergometer/Bike.h"
#include "testengine/WorkloadConversions.h"

namespace {
constexpr int32_t kStageLength = 120;
}

PWCTest::PWCTest(std::string portName, int32_t pedalRateReference, int32_t female, bool cooldown,
                 const TestEnvironment &environment)
    : Test(std::move(portName), pedalRateReference, cooldown, environment)
    , m_female(female)
{
}

bool PWCTest::SetWorkload(int32_t request)
{
    const auto effective = static_cast<int32_t>(ApplyVersion3Minimum(request, kMinimumWorkloadVersion3, 0).Workload);
    if (Bike *bike = GetBike())
        bike->SetPower(NotNegative(effective));
    return true;
}

bool PWCTest::Begin()
{
    SetWorkload(m_workload);
    return true;
}

bool PWCTest::Step()
{
    const int32_t s = CurrentSecond();
    // Second 1's single reading seeds the stage heart rate, so the first stage's previous value is
    // set.
    if (s == 1)
        m_stageHeartRate = static_cast<uint32_t>(RunningSample().HeartRate);

    if (s % kStageLength == 0) {
        m_previousStageHeartRate = m_stageHeartRate;
        m_stageHeartRate = AverageHeartRate15();
        if (m_stageHeartRate >= m_targetHeartRate) {
            Queue(s == kStageLength ? TestEvent::Failed : TestEvent::CooldownFinish, 0);
            return true;
        }
        m_previousStageWorkload = m_workload;
        // Example: with a start of 50 W and an increment of 25, a mean below target at 120 s sets
        // 75 W, and at 240 s sets 100 W.
        m_workload += m_workloadIncrement;
        SetWorkload(m_workload);
    }

    if (s > 0 && s % 60 == 0)
        Queue(TestEvent::MinuteHeartRate, static_cast<int32_t>(AverageHeartRate15()));
    return false;
}

TestParams::Message PWCTest::Result()
{
    // An end by the protocol's own rule was already queued.
    if (IsStopRequested())
        return {TestEvent::Failed, 0};
    // Code 0 means no final event, since the protocol's own end was already queued by Step.
    return {TestEvent::None, 0};
}
