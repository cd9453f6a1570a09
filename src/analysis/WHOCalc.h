#pragma once

#include <cstdint>

// Extrapolates the WHO test's three stages to the workload at the maximal heart rate
// and turns it into the maximal oxygen uptake in ml/kg/min.
class WHOCalc
{
public:
    void SetPerson(int32_t maxHeartRate, float weight);
    void SetStages(int32_t heartRate1, int32_t heartRate2, int32_t heartRate3,
                   int32_t workload1, int32_t workload2, int32_t workload3);

    // ml/kg/min, or -1 when a stage's heart rate was not taken (0), or the extrapolation
    // or the division by the weight fails.
    float Calculate();
    // W; 0 when a stage's heart rate is missing or the heart rates gave no slope at all.
    float GetMaxWorkload() const { return m_maxWorkload; }

private:
    void CalculateMaxWorkload();
    void CalculateVO2Max();

    float m_weight = 0.0f;
    int32_t m_maxHeartRate = 0;
    int32_t m_workload1 = 0;
    int32_t m_workload2 = 0;
    int32_t m_workload3 = 0;
    int32_t m_heartRate1 = 0;
    int32_t m_heartRate2 = 0;
    int32_t m_heartRate3 = 0;
    float m_maxWorkload = 0.0f;
    float m_vo2Max = 0.0f;
    bool m_valid = false;
};
