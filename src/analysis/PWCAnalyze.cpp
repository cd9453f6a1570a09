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

    // The line runs through the heart rates at the ends of the last two stages the test
    // completed: a test that reached its target ends at a stage end, one stopped mid-stage
    // is read at the last stage end it reached. Between stage ends the heart rate is not
    // the stage's and the stage's workload is another than the line would take.
    const int64_t last = m_samples.front().Second;
    if (m_timePeriod <= 0)
        return; // no stages to read
    const int64_t stages = last / m_timePeriod;
    if (stages < 2)
        return; // fewer than two stage ends: no line
    const int64_t stageEnd = stages * m_timePeriod;
    const TestParams::TestData *atEnd = nullptr;
    const TestParams::TestData *stageEarlier = nullptr;
    for (const TestParams::TestData &sample : m_samples) {
        if (sample.Second == stageEnd && !atEnd)
            atEnd = &sample;
        else if (sample.Second == stageEnd - m_timePeriod && !stageEarlier)
            stageEarlier = &sample;
    }
    // A stage end without its sample, or without a heart rate, was not measured.
    if (!atEnd || !stageEarlier || atEnd->HeartRate == 0 || stageEarlier->HeartRate == 0)
        return;

    // The workload of the stage before the last one.
    const int64_t base = (stages - 2) * int64_t(m_increaseWatt) + m_startWatt;
    if (stageEarlier->HeartRate == atEnd->HeartRate)
        return;

    const double watt = double(int64_t(m_hrLimit) - stageEarlier->HeartRate)
                        / double(int64_t(atEnd->HeartRate) - stageEarlier->HeartRate)
                        * double(m_increaseWatt)
                        + double(base);
    if (!AnalyzeMath::StoreFloat(watt, m_pwcWatt))
        return;
    const double weight = m_record->GetPersonWeight();
    if (weight == 0.0 || !AnalyzeMath::StoreFloat(double(m_pwcWatt) / weight, m_pwcWattPerKg))
        m_pwcWattPerKg = 0.0f;
}
