/*
 * Builds a WHO evaluation. The constructor copies the samples and the age, runs WHOCalc on the
 * record's values, classifies the per-kilogram result and then swaps the class number for its
 * name. The record pointer is used only inside the constructor.
 */
#include "analysis/WhoAnalyze.h"

#include "analysis/AnalyzeMath.h"
#include "analysis/TTestClassification.h"
#include "analysis/WHOCalc.h"
#include "core/TestRecords.h"

#include <string>

WhoAnalyze::WhoAnalyze(const CKytWHO *record) : m_record(record)
{
    CopySamples(*record);
    SetAgeAtTest(*record);
    Analyze();
    ReplaceClassNumberByName();
    // A failed calculation shows as 0.
    if (m_vo2MaxPerKg < 0.0) {
        m_vo2MaxLitres = 0.0;
        m_vo2MaxPerKg = 0.0;
    }
    m_record = nullptr;
}

void WhoAnalyze::Analyze()
{
    const double weight = m_record->GetPersonWeight();
    WHOCalc calc;
    calc.SetPerson(m_record->GetMaxHeartRate(), float(weight));
    calc.SetStages(m_record->GetRate1(), m_record->GetRate2(), m_record->GetRate3(),
                   AnalyzeMath::TruncateToInt(m_record->GetPower1()),
                   AnalyzeMath::TruncateToInt(m_record->GetPower2()),
                   AnalyzeMath::TruncateToInt(m_record->GetPower3()));
    m_vo2MaxPerKg = calc.Calculate();
    // Litres are ml/kg/min times kg divided by 1000. A failed -1 gives a negative value, which the
    // constructor zeroes.
    m_vo2MaxLitres = weight * m_vo2MaxPerKg * 0.001;
    m_maxWorkload = AnalyzeMath::TruncateToInt(calc.GetMaxWorkload());

    // A failed calculation (-1) is not a very poor result: it gets no class.
    int32_t classNumber = 0;
    if (m_vo2MaxPerKg >= 0.0) {
        // The result is ignored: when a file is missing, the tables keep earlier values, and a row
        // never supplied classifies as 0.
        TTestClassification::LoadTables();
        TTestClassification classification;
        classification.Set(m_age, AnalyzeMath::SexText(*m_record));
        classNumber = classification.Classify(m_vo2MaxPerKg);
    }
    m_classText = std::to_string(classNumber);
}
