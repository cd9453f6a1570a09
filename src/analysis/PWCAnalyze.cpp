#include "analysis/PWCAnalyze.h"

#include "analysis/AnalyzeMath.h"
#include "core/TestRecords.h"

PWCAnalyze::PWCAnalyze(const CKytPWC *record) : m_record(record)
{
    m_vo2MaxLitres = -1.0;
    m_vo2MaxPerKg = -1.0;
    CopySamples(*record);
    m_startWatt = AnalyzeMath::TruncateToInt(record->GetStartWatt());
    m_increaseWatt = AnalyzeMath::TruncateToInt(record->GetIncreaseWatt());
    m_hrLimit = AnalyzeMath::TruncateToInt(record->GetHRLimit());
    m_timePeriod = record->GetTimePeriod();
    SetAgeAtTest(*record);
    Analyze();
    m_record = nullptr;
}

void PWCAnalyze::Analyze()
{
    m_pwcWatt = 0.0f;
    m_pwcWattPerKg = 0.0f;
    // A stored record without samples has no PWC value.
    if (m_samples.empty())
        return;

    const TestParams::TestData &newest = m_samples.front();
    const int64_t last = newest.Second;
    const TestParams::TestData *stageEarlier = &m_samples.back();
    for (const TestParams::TestData &sample : m_samples) {
        if (sample.Second == last - m_timePeriod) {
            stageEarlier = &sample;
            break;
        }
    }
    // One sample, or a stage length of 0: no line to read off.
    if (stageEarlier->Second == newest.Second)
        return;

    // The workload of the stage before the last one.
    const int64_t base = (last / m_timePeriod - 2) * int64_t(m_increaseWatt) + m_startWatt;
    if (stageEarlier->HeartRate == newest.HeartRate)
        return;

    const double watt = double(int64_t(m_hrLimit) - stageEarlier->HeartRate)
                        / double(int64_t(newest.HeartRate) - stageEarlier->HeartRate)
                        * double(m_increaseWatt)
                        + double(base);
    if (!AnalyzeMath::StoreFloat(watt, m_pwcWatt))
        return;
    const double weight = m_record->GetPersonWeight();
    if (weight == 0.0 || !AnalyzeMath::StoreFloat(double(m_pwcWatt) / weight, m_pwcWattPerKg))
        m_pwcWattPerKg = 0.0f;
}
