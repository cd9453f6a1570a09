#pragma once

#include "testengine/Test.h"

#include <cstdint>
#include <string>

// The free test: the supervisor sets the workload by hand in one of the five training
// modes for as long as they like; the stop ends it as a success. Distance and energy are
// added up second by second.
class ManualTest : public Test
{
public:
    // Training modes: 0 power in W, 1 kpm/min, 2 braking force in N, 3 oxygen uptake in
    // tenths of l/min, 4 heart rate in bpm.
    ManualTest(std::string portName, int32_t pedalRateReference, int32_t female, int32_t age, bool cooldown,
               int32_t mode, float weight, const TestEnvironment &environment = TestEnvironment::Process());

    bool IsCompleted() const override { return false; }

    // Always true. On an interface-version-3 ergometer a power below its minimum is raised
    // to it, announced (event 22 and a beep) at the first request of a run below it.
    bool SetWorkload(int32_t value);
    void AddDistanceAndEnergy(int32_t pedalRate, int32_t power);

    float GetDistance() const { return m_distance; }
    float GetEnergy() const { return m_energy; }
    int32_t GetMode() const { return m_mode; }

protected:
    bool Begin() override;
    bool Step() override;
    TestParams::Message Result() override;
    void ForgetResultsAfter(int32_t second) override;

private:
    int32_t m_female = 0;
    int32_t m_age = 0;
    float m_distance = 0.0f;
    float m_energy = 0.0f;
    int32_t m_mode = 0;
    float m_weight = 0.0f;
};
