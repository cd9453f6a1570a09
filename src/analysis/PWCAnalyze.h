#pragma once

#include "analysis/BaseAnalyze.h"

class CKytPWC;

// The PWC value: the workload at the target heart rate, read off the line through the
// heart rates at the ends of the last two stages the test completed (its last second when
// it ended at its target). Fewer than two measured stage ends give 0. No class.
class PWCAnalyze final : public BaseAnalyze
{
public:
    // The record must carry its person and its samples in stored order (newest first).
    explicit PWCAnalyze(const CKytPWC *record);
    ~PWCAnalyze() = default;

    float GetPWCWatt() const { return m_pwcWatt; }
    float GetPWCWattPerKg() const { return m_pwcWattPerKg; }
    int32_t GetTimePeriod() const { return m_timePeriod; }
    int32_t GetStartWatt() const { return m_startWatt; }
    int32_t GetIncreaseWatt() const { return m_increaseWatt; }
    int32_t GetHRLimit() const { return m_hrLimit; }

private:
    void Analyze() override;

    float m_pwcWatt = 0.0f;
    float m_pwcWattPerKg = 0.0f;
    int32_t m_timePeriod = 0;
    const CKytPWC *m_record;
    int32_t m_startWatt = 0;
    int32_t m_increaseWatt = 0;
    int32_t m_hrLimit = 0;
};
