#pragma once

#include "core/TestParams.h"

#include <cstdint>
#include <string>
#include <vector>

class CKytBaseTest;

// The evaluation of one stored test. Each kind does all its work in its constructor
// and is a read-only result afterwards. Owners hold an evaluation through its own
// class: the destructor is protected and not virtual.
class BaseAnalyze
{
public:
    BaseAnalyze(const BaseAnalyze &) = delete;
    BaseAnalyze &operator=(const BaseAnalyze &) = delete;

    // -1 in the kinds that give no uptake (PWC, custom, manual).
    double GetVO2MaxLitres() const { return m_vo2MaxLitres; }
    double GetVO2MaxPerKg() const { return m_vo2MaxPerKg; }
    // The translated class name (UTF-8); empty for the kinds that do not classify.
    const std::string &GetClassText() const { return m_classText; }
    // The record's samples in the record's order (newest first).
    const std::vector<TestParams::TestData> &GetSamples() const { return m_samples; }
    const std::vector<int32_t> &GetWorkloadInfo() const { return m_workloadInfo; }
    int32_t GetAge() const { return m_age; }

protected:
    BaseAnalyze() = default;
    ~BaseAnalyze() = default;

    virtual void Analyze() = 0;

    void CopySamples(const CKytBaseTest &record);
    void CopyWorkloadInfo(const CKytBaseTest &record);
    // Completed years from the person's birthday to the test's day.
    void SetAgeAtTest(const CKytBaseTest &record);
    // Replaces the class number in the class text by the class's translated name.
    void ReplaceClassNumberByName();

    double m_vo2MaxLitres = 0.0;
    double m_vo2MaxPerKg = 0.0;
    std::string m_classText;
    std::vector<TestParams::TestData> m_samples;
    std::vector<int32_t> m_workloadInfo;
    int32_t m_age = 0;
};
