#include "analysis/YmcaAnalyze.h"

#include "analysis/AnalyzeMath.h"
#include "analysis/TTestClassification.h"
#include "analysis/YMCACalc.h"
#include "core/TestRecords.h"

#include <string>

YmcaAnalyze::YmcaAnalyze(CKytYMCA *record) : m_record(record)
{
    CopySamples(*record);
    record->SetWorkload1(AnalyzeMath::SexText(*record) == "M" ? 300.0f : 150.0f);
    SetAgeAtTest(*record);
    Analyze();
    ReplaceClassNumberByName();
    // A failed calculation (-1) shows as 0.
    if (m_vo2MaxLitres > 5.1 || m_vo2MaxLitres < 0.0) {
        m_vo2MaxLitres = 0.0;
        m_vo2MaxPerKg = 0.0;
    }
    m_record = nullptr;
}

void YmcaAnalyze::Analyze()
{
    const std::string sex = AnalyzeMath::SexText(*m_record);
    YMCACalc calc;
    calc.SetPerson(sex, m_record->GetMaxHeartRate());
    calc.SetStages(m_record->GetRate1(), m_record->GetRate2(), m_record->GetRate3(),
                   m_record->GetWorkload2(), m_record->GetWorkload3(), m_record->GetPassed3());
    m_vo2MaxLitres = calc.Calculate();
    m_maxWorkload = AnalyzeMath::TruncateToInt(calc.GetMaxWorkload());

    // Without a body weight there is no per-kilogram value and no class.
    const double weight = m_record->GetPersonWeight();
    m_vo2MaxPerKg = weight != 0.0 ? m_vo2MaxLitres * double(1000.0f) / weight : 0.0;

    // A failed calculation (-1) is not a very poor result: it gets no class.
    int32_t classNumber = 0;
    if (m_vo2MaxLitres >= 0.0) {
        TTestClassification::LoadTables();
        TTestClassification classification;
        classification.Set(m_age, sex);
        classNumber = classification.Classify(m_vo2MaxPerKg);
    }
    m_classText = std::to_string(classNumber);
}
