#pragma once

#include "testengine/Test.h"

#include <cstdint>
#include <string>

// The YMCA test: stages of 180 s in kpm/min; stage 1 fixed by sex, stages 2 and 3 from a
// table by the heart rate of the stage before. A stage-1 heart rate above 110 ends the
// test after stage 2.
class YMCATest : public Test
{
public:
    YMCATest(std::string portName, int32_t pedalRateReference, int32_t female, bool cooldown,
             const TestEnvironment &environment = TestEnvironment::Process());

    bool IsCompleted() const override { return m_coolingDown; }

    // Refused above 1350; no minimum, not even on version 3.
    bool SetWorkload(uint32_t workload);
    uint32_t GetStageWorkload(int16_t stage) const;
    uint32_t GetStageHeartRate(int16_t stage) const;
    // The protocol's workload for the current second.
    uint32_t NextWorkload() const;

protected:
    bool Begin() override;
    bool Step() override;
    TestParams::Message Result() override;
    void ForgetResultsAfter(int32_t second) override;

private:
    uint32_t EndStage(int stage);
    void StartCooldown(int32_t end);

    int32_t m_female = 0;
    uint32_t m_lastStageHeartRate = 0;
    uint32_t m_stageWorkloads[3] = {0, 0, 0};
    uint32_t m_stageHeartRates[3] = {0, 0, 0};
    int32_t m_cooldownEnd = -1;
    bool m_endAfterStage2 = false;
    bool m_coolingDown = false;
};
