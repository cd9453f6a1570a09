/*
 * Drives a free test whose workload the supervisor sets through SetWorkload in the chosen mode.
 * Each protocol second adds distance and energy from the sampled pedal rate and power, and every
 * whole minute queues a heart-rate mean. The test never completes by itself, and Result always
 * passes after a stop.
 */
#include "testengine/ManualTest.h"

#include "ergometer/Bike.h"
#include "testengine/WorkloadConversions.h"

ManualTest::ManualTest(std::string portName, int32_t pedalRateReference, int32_t female, int32_t age,
                       bool cooldown, int32_t mode, float weight, const TestEnvironment &environment)
    : Test(std::move(portName), pedalRateReference, cooldown, environment)
    , m_female(female)
    , m_age(age)
    , m_mode(mode)
    , m_weight(weight)
{
}

bool ManualTest::SetWorkload(int32_t value)
{
    Bike *bike = GetBike();
    if (!bike)
        return true; // nothing to drive before Start
    switch (m_mode) {
    case 0:
    case 1: {
        // Mode 0's minimum is 15 W and mode 1's is 90 in its own unit, and the event carries 0.
        // Only these two modes are raised, and a negative result is clamped to 0 afterwards.
        const int32_t minimum = m_mode == 0 ? 15 : 90;
        const auto effective = static_cast<int32_t>(ApplyVersion3Minimum(value, minimum, 0).Workload);
        if (m_mode == 0)
            bike->SetPower(NotNegative(effective));
        else
            bike->SetPowerKpm(NotNegative(effective));
        break;
    }
    case 2:
        // Force is sent as asked, without clamping.
        bike->SetForce(value);
        break;
    case 3:
        bike->SetForce(OxygenTenthsToWatts(static_cast<uint32_t>(NotNegative(value))));
        break;
    case 4:
        bike->SetPulseReference(value);
        break;
    default:
        break;
    }
    return true;
}

void ManualTest::AddDistanceAndEnergy(int32_t pedalRate, int32_t power)
{
    // 6 m per pedal revolution.
    m_distance += static_cast<float>(static_cast<double>(pedalRate) * 6.0 / 60.0);
    m_energy += static_cast<float>(EnergyPerSecond(power));
}

bool ManualTest::Begin()
{
    // Version 3 cannot brake by force.
    return !(IsVersion3() && (m_mode == 2 || m_mode == 3));
}

bool ManualTest::Step()
{
    const int32_t s = CurrentSecond();
    AddDistanceAndEnergy(RunningSample().PedalRate, RunningSample().Power);
    if (s > 0 && s % 60 == 0)
        Queue(TestEvent::MinuteHeartRate, static_cast<int32_t>(AverageHeartRate15()));
    return false;
}

TestParams::Message ManualTest::Result()
{
    // The stop is the only way a manual test ends.
    return {TestEvent::Passed, 0};
}

void ManualTest::ForgetResultsAfter(int32_t second)
{
    // Counted again over the kept seconds, in the order they were counted.
    m_distance = 0.0f;
    m_energy = 0.0f;
    // Sample 0 comes before the first Step and was never counted, so the recount starts at second
    // 1.
    for (const TestParams::TestData &sample : GetSamples())
        if (sample.Second >= 1 && sample.Second <= second)
            AddDistanceAndEnergy(sample.PedalRate, sample.Power);
}
