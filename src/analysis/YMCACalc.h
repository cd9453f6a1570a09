#pragma once

#include <cstdint>
#include <string>

// Extrapolates the line of heart rate over workload through two YMCA stages to the
// maximal heart rate, and reads the maximal oxygen uptake for that workload off a
// piecewise-linear table.
class YMCACalc
{
public:
    void SetPerson(const std::string &sex, int32_t maxHeartRate);
    void SetStages(int32_t heartRate1, int32_t heartRate2, int32_t heartRate3,
                   float workload2, float workload3, bool passed3);

    // L/min, or -1 when a heart rate the line needs was not taken (0), the extrapolation
    // fails or its workload lies outside 300..2100. The line runs through stages 2 and 3
    // when the third was passed and its rate taken, else through stages 1 and 2.
    float Calculate();
    // kpm/min, -1 when there was no line to extrapolate.
    float GetMaxWorkload() const { return m_maxWorkload; }

    // Line through two points, slope and intercept each rounded to float. False when
    // the points give no line (equal x) or a value beyond the float range.
    static bool LineThroughPoints(float x1, float y1, float x2, float y2, float &slope, float &intercept);

private:
    void CalculateMaxWorkload();
    double GetVO2Max() const;

    float m_workload1 = 0.0f;
    float m_workload2 = 0.0f;
    float m_workload3 = 0.0f;
    int32_t m_heartRate1 = 0;
    int32_t m_heartRate2 = 0;
    int32_t m_heartRate3 = 0;
    bool m_passed3 = false;
    float m_maxWorkload = 0.0f;
    int32_t m_maxHeartRate = 0;
    std::string m_sex;
    float m_vo2Max = 0.0f;
};
