/*
 * Helpers the evaluation kinds call from their constructors. They copy a record's samples and
 * workload info, work out the age at the test, and turn a numeric class text into the class's
 * translated name.
 */
#include "analysis/BaseAnalyze.h"

#include "analysis/AnalysisEnvironment.h"
#include "core/AnsiText.h"
#include "core/CKytBaseTest.h"
#include "core/CKytPerson.h"
#include "core/DayNumber.h"

#include <cstdlib>

void BaseAnalyze::CopySamples(const CKytBaseTest &record)
{
    m_samples = record.GetData();
}

void BaseAnalyze::CopyWorkloadInfo(const CKytBaseTest &record)
{
    m_workloadInfo = record.GetWorkloadInfo();
}

void BaseAnalyze::SetAgeAtTest(const CKytBaseTest &record)
{
    const CKytPerson *person = record.GetPerson();
    // Without a person the age is 0, which lies outside every classification age group.
    m_age = person ? DayNumber::AgeInYears(person->DateOfBirth, record.GetCreated()) : 0;
}

void BaseAnalyze::ReplaceClassNumberByName()
{
    // strtol reads only the leading number, so text that starts without digits becomes class 0.
    const int32_t classNumber = int32_t(std::strtol(m_classText.c_str(), nullptr, 10));
    m_classText = AnsiText::FromQString(AnalysisEnvironment::ClassName(classNumber));
}
