#pragma once

#include "analysis/BaseAnalyze.h"

class CKytCustom;
class CKytManual;

// The custom-protocol and manual tests have no uptake and no class: their evaluations
// hold the charted series and the test's duration, so the analysis screen can treat
// every kind alike.

class CustomAnalyze final : public BaseAnalyze
{
public:
    explicit CustomAnalyze(const CKytCustom *record);
    ~CustomAnalyze() = default;

    // Minutes.seconds of the newest sample; 0 without samples.
    float GetDuration() const { return m_duration; }

private:
    void Analyze() override {}

    float m_duration = 0.0f;
};

class ManualAnalyze final : public BaseAnalyze
{
public:
    explicit ManualAnalyze(const CKytManual *record);
    ~ManualAnalyze() = default;

    // Minutes.seconds of the newest sample; 0 without samples.
    float GetDuration() const { return m_duration; }

private:
    void Analyze() override {}

    float m_duration = 0.0f;
};
