#pragma once

#include "testengine/Test.h"

#include <cstddef>
#include <cstdint>
#include <string>

class CKytCustom;
class CKytCustomProtocol;

// Runs a stored custom protocol: its steps one after another, each value put on the bike
// when its step starts, in the protocol's mode (power, force, or oxygen uptake converted to
// watts). A look-ahead cursor 10 s ahead lets the screen draw the coming workload. A
// cool-down follows when the settings' switch is on.
class CustomProtocol : public Test
{
public:
    // An empty protocol, or a step of 0 s or with a value above the mode's limit.
    class EInvalidProtocol
    {
    };

    // The record and its protocol must outlive the test.
    CustomProtocol(std::string portName, int32_t pedalRateReference, CKytCustom &record, float weight,
                   const TestEnvironment &environment = TestEnvironment::Process());

    bool IsCompleted() const override { return m_coolingDown; }

    // Walk the steps (for the screen's preview) through GetStepValue, GetStepTime and
    // IsProtocolEnd.
    virtual void RewindSteps();
    virtual void NextStep();

    float GetEnergy() const { return m_energy; }
    void AddEnergy(int32_t watts);

protected:
    bool Begin() override;
    bool Step() override;
    TestParams::Message Result() override;
    void ForgetResultsAfter(int32_t second) override;

private:
    void ApplyStepValue(uint32_t value);
    size_t StepCount() const;

    CKytCustom &m_record;
    const CKytCustomProtocol *m_protocol = nullptr;
    size_t m_stepCursor = 0;
    size_t m_lookAheadCursor = 0;
    int32_t m_secondsInStep = 0;
    uint32_t m_stepDuration = 0;
    int32_t m_lookAheadCount = 0;
    int32_t m_cooldownEnd = -1;
    float m_energy = 0.0f;
    float m_weight = 0.0f;
    bool m_coolingDown = false;
    bool m_stoppedInCooldown = false;
};
