#pragma once

#include <cstdint>
#include <string>

// Fitness class 0..7 of a maximal oxygen uptake (ml/kg/min) by age group and sex,
// against the thresholds of "Male_class.num" and "Female_class.num". The two threshold
// tables are process-wide and keep the last values read.
class TTestClassification
{
public:
    static constexpr int kAgeGroups = 16;
    static constexpr int kThresholds = 6;

    TTestClassification() = default;

    void Set(int32_t age, const std::string &sex);

    // Reads both files from the table folder. False, with both tables unchanged, when
    // either file cannot be opened. An entry that cannot be read keeps its value, and
    // so does every later entry of that file.
    static bool LoadTables();

    // Chooses the threshold row; false when the age lies outside 12..79.
    bool FindRow();

    // 0 when not classified: no row for the age, a value of 0 or NaN, or a row with a
    // threshold that no file ever supplied.
    int32_t Classify(double value);

    // Forgets everything loaded, as at program start.
    static void ResetTables();

private:
    int32_t m_age = 0;
    std::string m_sex;
    const int32_t *m_row = nullptr;
    bool m_rowComplete = false;
};
