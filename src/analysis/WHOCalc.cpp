/*
 * Holds a WHO test's person and stage values. Calculate draws a line through the mean of stages 1
 * and 2 and through stage 3, extends it to the maximal heart rate, and turns that workload into
 * ml/kg/min. m_valid carries a failure from the workload step to the uptake step.
 */
#include "analysis/WHOCalc.h"

#include "analysis/AnalyzeMath.h"

#include <cstdint>

void WHOCalc::SetPerson(int32_t maxHeartRate, float weight)
{
    m_maxHeartRate = maxHeartRate;
    m_weight = weight;
}

void WHOCalc::SetStages(int32_t heartRate1, int32_t heartRate2, int32_t heartRate3,
                        int32_t workload1, int32_t workload2, int32_t workload3)
{
    m_heartRate1 = heartRate1;
    m_heartRate2 = heartRate2;
    m_heartRate3 = heartRate3;
    m_workload1 = workload1;
    m_workload2 = workload2;
    m_workload3 = workload3;
}

float WHOCalc::Calculate()
{
    // Both values are reset on each call, so the object can be reused with new stages.
    m_valid = true;
    m_vo2Max = -1.0f;
    CalculateMaxWorkload();
    if (m_valid)
        CalculateVO2Max();
    return m_vo2Max;
}

void WHOCalc::CalculateMaxWorkload()
{
    // A stage's heart rate is taken at its end: 0 is a stage not finished, not 0 bpm.
    if (m_heartRate1 == 0 || m_heartRate2 == 0 || m_heartRate3 == 0) {
        m_valid = false;
        return;
    }
    // The halves are whole-number divisions; 64 bits keep extreme inputs from overflowing.
    const float d = float(int64_t(m_workload3) - (int64_t(m_workload1) + m_workload2) / 2);
    const float f = float(int64_t(m_heartRate3) - (int64_t(m_heartRate1) + m_heartRate2) / 2);
    float g = 0.0f;
    // Example: workloads 50, 100, 150 and rates 100, 120, 140 with a maximum of 190 give d =
    // 150-75 = 75 and f = 140-110 = 30. Then g = 50*75/30 = 125, and the maximal workload is 275.
    if (f == 0.0f
        || !AnalyzeMath::StoreFloat(double(int64_t(m_maxHeartRate) - m_heartRate3) * double(d) / double(f), g)
        || !AnalyzeMath::StoreFloat(double(m_workload3) + double(g), m_maxWorkload)) {
        m_valid = false;
        return;
    }
    // The maximal workload is already stored here, but a zero rise still marks the result invalid.
    if (g == 0.0f || d == 0.0f)
        m_valid = false;
}

void WHOCalc::CalculateVO2Max()
{
    // Continuing the example at 70 kg: (275*12.48 + 217)/70 = 3649/70 ≈ 52.1.
    if (m_weight == 0.0f
        || !AnalyzeMath::StoreFloat((double(m_maxWorkload) * 12.48 + double(217.0f)) / double(m_weight), m_vo2Max))
        m_vo2Max = -1.0f;
}
