#pragma once

#include "testengine/Test.h"

#include <cstdint>
#include <string>

// The PWC test: stages of 120 s in watts, each one increment above the last, until the
// mean heart rate at the end of a stage reaches the target. Its own end is a queued
// event (14, or 10 when the first stage already reached the target).
class PWCTest : public Test
{
public:
    PWCTest(std::string portName, int32_t pedalRateReference, int32_t female, bool cooldown,
            const TestEnvironment &environment = TestEnvironment::Process());

    bool IsCompleted() const override { return false; }

    void SetTargetHeartRate(uint32_t bpm) { m_targetHeartRate = bpm; }
    void SetWorkloadIncrement(int32_t watts) { m_workloadIncrement = watts; }
    void SetStartWorkload(int32_t watts)
    {
        m_startWorkload = watts;
        m_workload = watts;
    }
    // Kept for the record only: the stages last 120 s whatever it says.
    void SetStagePeriod(int32_t seconds) { m_stagePeriod = seconds; }

    uint32_t GetTargetHeartRate() const { return m_targetHeartRate; }
    int32_t GetWorkloadIncrement() const { return m_workloadIncrement; }
    int32_t GetStartWorkload() const { return m_startWorkload; }
    int32_t GetStagePeriod() const { return m_stagePeriod; }
    int32_t GetPreviousStageWorkload() const { return m_previousStageWorkload; }
    uint32_t GetPreviousStageHeartRate() const { return m_previousStageHeartRate; }
    uint32_t GetStageHeartRate() const { return m_stageHeartRate; }

    // Always true; does not change the protocol's own workload, so a change by the
    // supervisor holds until the next stage.
    bool SetWorkload(int32_t watts);
    int32_t GetWorkload() const { return m_workload; }

protected:
    bool Begin() override;
    bool Step() override;
    TestParams::Message Result() override;

private:
    int32_t m_female = 0;
    int32_t m_workload = 300;
    uint32_t m_targetHeartRate = 0;
    int32_t m_workloadIncrement = 0;
    int32_t m_startWorkload = 300;
    int32_t m_stagePeriod = 120;
    int32_t m_previousStageWorkload = 0;
    uint32_t m_previousStageHeartRate = 0;
    uint32_t m_stageHeartRate = 0;
};
