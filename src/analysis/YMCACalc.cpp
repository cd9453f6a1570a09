/*
 * Computes the YMCA uptake in two steps. CalculateMaxWorkload fits a line of heart rate over
 * workload through two stages and solves it for the maximal heart rate. GetVO2Max then
 * interpolates the uptake table at that workload. Calculate sets the first-stage workload by sex
 * before both steps, so SetPerson and SetStages must come first. A failure at any step leaves -1.
 */
#include "analysis/YMCACalc.h"

#include "analysis/AnalyzeMath.h"

namespace {

struct UptakeRow
{
    int32_t Lower;
    int32_t Upper;
    float AtLower;
    float AtUpper;
};

// Maximal oxygen uptake (L/min) at the bounds of each workload range (kpm/min).
constexpr UptakeRow kUptake[] = {
    {300, 1050, 0.9f, 2.4f},
    {1050, 1350, 2.4f, 3.2f},
    {1350, 1650, 3.2f, 3.8f},
    {1650, 2100, 3.8f, 5.0f},
};

} // namespace

void YMCACalc::SetPerson(const std::string &sex, int32_t maxHeartRate)
{
    m_sex = sex;
    m_maxHeartRate = maxHeartRate;
}

void YMCACalc::SetStages(int32_t heartRate1, int32_t heartRate2, int32_t heartRate3,
                         float workload2, float workload3, bool passed3)
{
    m_heartRate1 = heartRate1;
    m_heartRate2 = heartRate2;
    m_heartRate3 = heartRate3;
    m_workload2 = workload2;
    m_workload3 = workload3;
    m_passed3 = passed3;
}

float YMCACalc::Calculate()
{
    // Any sex text other than "M" gets 150.
    m_workload1 = m_sex == "M" ? 300.0f : 150.0f;
    CalculateMaxWorkload();
    if (!AnalyzeMath::StoreFloat(GetVO2Max(), m_vo2Max))
        m_vo2Max = -1.0f;
    return m_vo2Max;
}

bool YMCACalc::LineThroughPoints(float x1, float y1, float x2, float y2, float &slope, float &intercept)
{
    float s = 0.0f;
    float i = 0.0f;
    if (x1 == x2 || !AnalyzeMath::StoreFloat((double(y1) - double(y2)) / (double(x1) - double(x2)), s)
        || !AnalyzeMath::StoreFloat(double(y1) - double(s) * double(x1), i))
        return false;
    slope = s;
    intercept = i;
    return true;
}

void YMCACalc::CalculateMaxWorkload()
{
    // A stage's heart rate is taken at its end: 0 is a stage not finished, not 0 bpm. A
    // third stage without its rate leaves the test of two stages that it was.
    float x1 = m_workload1, y1 = float(m_heartRate1);
    float x2 = m_workload2, y2 = float(m_heartRate2);
    if (m_passed3 && m_heartRate3 != 0) {
        x1 = m_workload2; y1 = float(m_heartRate2);
        x2 = m_workload3; y2 = float(m_heartRate3);
    }
    float slope = 0.0f;
    float intercept = 0.0f;
    // Example: 450 kpm/min at 120 bpm and 600 at 135 with a maximum of 185 give slope 0.1 and
    // intercept 75. The maximal workload is then (185-75)/0.1, about 1100.
    if (y1 == 0.0f || y2 == 0.0f || !LineThroughPoints(x1, y1, x2, y2, slope, intercept) || slope == 0.0f
        || !AnalyzeMath::StoreFloat((double(m_maxHeartRate) - double(intercept)) / double(slope), m_maxWorkload))
        m_maxWorkload = -1.0f;
}

double YMCACalc::GetVO2Max() const
{
    const float w = m_maxWorkload;
    // Both bounds are exclusive, so a -1 workload from a failed line stops here.
    if (!(300.0f < w && w < 2100.0f))
        return -1.0;
    for (const UptakeRow &row : kUptake) {
        // Lower bounds are inclusive, so each workload inside 300..2100 matches exactly one row.
        // In the example, 1100 falls in the second row: 2.4 + 50*0.8/300 ≈ 2.53 L/min.
        if (float(row.Lower) <= w && w < float(row.Upper)) {
            float slope = 0.0f;
            float intercept = 0.0f;
            // Every row has distinct bounds, so the line always exists here.
            LineThroughPoints(float(row.Lower), row.AtLower, float(row.Upper), row.AtUpper, slope, intercept);
            return double(slope) * double(w) + double(intercept);
        }
    }
    return -1.0;
}
