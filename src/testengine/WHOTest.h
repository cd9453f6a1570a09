#pragma once

#include "testengine/Test.h"

#include <cstdint>
#include <string>

// The WHO test: three stages of 240 s in watts, each workload from the person's predicted
// oxygen uptake; the supervisor may change it in the first 30 s of a stage (in stages 2
// and 3 only upwards). The mean heart rate of each stage's last 15 s is kept.
class WHOTest : public Test
{
public:
    WHOTest(std::string portName, int32_t pedalRateReference, int32_t female, uint32_t weight, uint32_t age,
            uint32_t height, bool cooldown, const TestEnvironment &environment = TestEnvironment::Process());

    bool IsCompleted() const override { return m_coolingDown; }

    bool SetWorkload(uint32_t workload);
    // 0 for a stage other than 1 to 3. A workload is the stage's value as computed; the
    // formula can make it negative for some persons, the bike then gets 0.
    int32_t GetStageWorkload(int16_t stage) const;
    uint32_t GetStageHeartRate(int16_t stage) const;
    // For the stage of the current second.
    int32_t CalculateWorkload() const;
    int32_t CalculateTargetHeartRate() const;

protected:
    bool Begin() override;
    bool Step() override;
    TestParams::Message Result() override;
    void ForgetResultsAfter(int32_t second) override;

private:
    void SetStageWorkload(int stage, int32_t workload);
    void StartStage(int stage);
    void StartCooldown();

    int32_t m_female = 0;
    uint32_t m_weight = 0;
    uint32_t m_height = 0;
    uint32_t m_age = 0;
    uint32_t m_stageHeartRates[3] = {0, 0, 0};
    int32_t m_stageWorkloads[3] = {0, 0, 0};
    bool m_locked = false;
    bool m_coolingDown = false;
    bool m_stoppedInCooldown = false;
};

// To the nearest multiple of 5 (remainders 1 and 2 down, 3 and 4 up); a negative value
// goes toward zero.
int32_t RoundToFive(int32_t n);
