#pragma once

#include "testengine/Test.h"

#include <cstdint>
#include <string>
#include <vector>

// The Astrand test: one constant workload in kpm/min until the heart rate is steady,
// judged against the accepted window of that workload; optional automatic workload
// control over the first three minutes and an optional 60-s cool-down. It never beeps.
class AstrandTest : public Test
{
public:
    AstrandTest(std::string portName, int32_t pedalRateReference, int32_t female, int32_t age, bool automatic,
                bool cooldown, const TestEnvironment &environment = TestEnvironment::Process());
    ~AstrandTest() override;

    bool IsCompleted() const override { return m_coolingDown; }

    // Refused off the grid of the person's sex and after second duration - 180.
    bool SetWorkload(int32_t workload);
    int32_t GetWorkload() const { return m_workload; }
    // Leaves low and high as they are for a workload off the grid of that sex.
    void GetHeartRateRange(int32_t &low, int32_t &high, int32_t female, int32_t workload) const;
    void ExtendDuration() { m_duration += 60; }
    // Cuts the increase so that the workload stays within the maximum; false when cut.
    bool LimitIncrease(int32_t &increase) const;

    int32_t GetDuration() const { return m_duration; }
    int32_t GetSteadyHeartRate() const { return m_steadyHeartRate; }

protected:
    bool Begin() override;
    bool Step() override;
    TestParams::Message Result() override;

private:
    void AutomaticControl(int32_t second);
    void RiseDue(int32_t rise);
    bool SteadyStateFound(int32_t second);

    int32_t m_female = 0;
    int32_t m_duration = 360;
    int32_t m_steadyHeartRate = 0;
    int32_t m_workload = 300;
    int32_t m_age = 0;
    bool m_prolonged = false;
    int32_t m_fiveSecondCount = 0;
    std::vector<int32_t> m_fiveSecondMeans;
    int32_t m_windowLow = 0;
    int32_t m_windowHigh = 0;
    bool m_coolingDown = false;
    int32_t m_minuteSums[3] = {0, 0, 0};
    bool m_automaticDone = false;
    bool m_automatic = false;
    bool m_stoppedInCooldown = false;
};
