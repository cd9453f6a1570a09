#include "analysis/AstrandAnalyze.h"

#include "analysis/AnalyzeMath.h"
#include "analysis/AstrandCalc.h"
#include "analysis/TTestClassification.h"
#include "core/TestRecords.h"

#include <string>

AstrandAnalyze::AstrandAnalyze(const CKytAstrand *record) : m_record(record)
{
    CopySamples(*record);
    CopyWorkloadInfo(*record);
    SetAgeAtTest(*record);

    // Every test this system saves has MiscFlag 1; the second stored sample is one
    // second before the newest.
    if (record->GetMiscFlag() == 1 && m_samples.size() >= 2)
        m_duration = AnalyzeMath::MinutesSeconds(m_samples[1].Second + 1);

    Analyze();

    const bool male = AnalyzeMath::SexText(*record) == "M";
    if (record->GetWorkload() > (male ? AstrandCalc::kMenLimit : AstrandCalc::kWomenLimit))
        m_classText = std::to_string(8);

    ReplaceClassNumberByName();
    m_record = nullptr;
}

void AstrandAnalyze::Analyze()
{
    const std::string sex = AnalyzeMath::SexText(*m_record);
    AstrandCalc calc;
    calc.SetPerson(m_age, sex, m_record->GetMaxHeartRate());
    calc.SetTest(m_record->GetWorkload(), m_record->GetAcceptedHr());
    m_vo2MaxLitres = calc.Calculate();
    m_hrFactor = float(calc.GetFactor());

    // Without a body weight there is no per-kilogram value and no class.
    const double weight = m_record->GetPersonWeight();
    m_vo2MaxPerKg = weight != 0.0 ? m_vo2MaxLitres * 1000.0 / weight : 0.0;

    TTestClassification::LoadTables();
    TTestClassification classification;
    classification.Set(m_age, sex);
    m_classText = std::to_string(classification.Classify(m_vo2MaxPerKg));
}
