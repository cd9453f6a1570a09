#include "analysis/CustomAnalyze.h"

#include "analysis/AnalyzeMath.h"
#include "core/TestRecords.h"

namespace {

// The stored order is newest first: the first sample holds the test's last second.
float DurationOf(const std::vector<TestParams::TestData> &samples)
{
    return samples.empty() ? 0.0f : AnalyzeMath::MinutesSeconds(samples.front().Second);
}

} // namespace

CustomAnalyze::CustomAnalyze(const CKytCustom *record)
{
    m_vo2MaxLitres = -1.0;
    m_vo2MaxPerKg = -1.0;
    CopySamples(*record);
    m_duration = DurationOf(m_samples);
    Analyze();
}

ManualAnalyze::ManualAnalyze(const CKytManual *record)
{
    m_vo2MaxLitres = -1.0;
    m_vo2MaxPerKg = -1.0;
    CopySamples(*record);
    CopyWorkloadInfo(*record);
    m_duration = DurationOf(m_samples);
    Analyze();
}
