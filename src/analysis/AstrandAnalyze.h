#pragma once

#include "analysis/BaseAnalyze.h"

class CKytAstrand;

// Maximal oxygen uptake from the Astrand nomogram, its class (8 when the workload lies
// beyond the nomogram's last column) and the test's duration.
class AstrandAnalyze final : public BaseAnalyze
{
public:
    // The record must carry its person; it is read only while constructing.
    explicit AstrandAnalyze(const CKytAstrand *record);
    ~AstrandAnalyze() = default;

    // Minutes.seconds; 0 for a record this system did not save (MiscFlag not 1).
    float GetDuration() const { return m_duration; }
    float GetHrFactor() const { return m_hrFactor; }

private:
    void Analyze() override;

    const CKytAstrand *m_record;
    float m_duration = 0.0f;
    float m_hrFactor = 0.0f;
};
