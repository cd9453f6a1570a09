#pragma once

#include "analysis/BaseAnalyze.h"

class CKytWHO;

// Maximal oxygen uptake of a WHO test, extrapolated from its three stages, and its class.
class WhoAnalyze final : public BaseAnalyze
{
public:
    // The record must carry its person; it is read only while constructing.
    explicit WhoAnalyze(const CKytWHO *record);
    ~WhoAnalyze() = default;

    // The workload at the maximal heart rate, whole watts.
    int32_t GetMaxWorkload() const { return m_maxWorkload; }

private:
    void Analyze() override;

    const CKytWHO *m_record;
    int32_t m_maxWorkload = 0;
};
