#pragma once

#include "analysis/BaseAnalyze.h"

class CKytYMCA;

// Maximal oxygen uptake of a YMCA test and its class. Fills in the record's first-stage
// workload, which is not stored with the test (300 kpm/min for a man, 150 otherwise).
class YmcaAnalyze final : public BaseAnalyze
{
public:
    // The record must carry its person; it is read, and its first-stage workload set,
    // only while constructing.
    explicit YmcaAnalyze(CKytYMCA *record);
    ~YmcaAnalyze() = default;

    // The workload at the maximal heart rate, whole kpm/min; -1 when the line failed.
    int32_t GetMaxWorkload() const { return m_maxWorkload; }

private:
    void Analyze() override;

    CKytYMCA *m_record;
    int32_t m_maxWorkload = 0;
};
