/*
 * Sets up each evaluation test and supplies its helpers. SetUp clears the classification tables,
 * points the environment at the scratch folder, installs a text lookup that echoes context/key,
 * registers the fake factor source and writes the four table files; TearDown undoes this in
 * reverse. Table contents are generated from MenCell, WomenCell and the threshold formulas, so
 * every value a test reads can be predicted.
 */
#include "AnalysisFixture.h"

#include "analysis/AnalysisEnvironment.h"
#include "analysis/TTestClassification.h"
#include "core/DayNumber.h"

#include <QFile>
#include <QtEndian>

bool FakeHrFactors::GetHrFactor(int32_t &maxHr, int32_t &age, double &factor)
{
    // Every query is counted, failed ones included; a failure leaves all three outputs untouched.
    ++Calls;
    if (QueryFails)
        return false;
    age = -1;
    factor = -1.0;
    const auto row = Rows.find(maxHr);
    if (row != Rows.end()) {
        // A matching row answers with age 220 - maxHr; without a row both outputs stay at -1.
        age = 220 - maxHr;
        factor = row->second;
    }
    return true;
}

void AnalysisFixture::SetUp()
{
    TTestClassification::ResetTables();
    AnalysisEnvironment::SetTableFolder(m_dir.Path());
    AnalysisEnvironment::SetTextLookup([](const QString &context, const QString &key) {
        return context + QLatin1Char('/') + key;
    });
    HrFactorSource::Register(&m_factors);
    WriteFixtureTables();
}

void AnalysisFixture::TearDown()
{
    HrFactorSource::Register(nullptr);
    AnalysisEnvironment::SetTextLookup({});
    AnalysisEnvironment::SetTableFolder(QString());
    TTestClassification::ResetTables();
}

void AnalysisFixture::WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray AnalysisFixture::NomogramBytes(bool women, int values)
{
    QByteArray bytes;
    for (int i = 0; i < values; ++i) {
        // Index i is heart rate 118 + i / 9 and column i % 9, the generator's row-major layout: i
        // = 200 gives heart rate 140, column 2, value 22 * 100 + 3 = 2203.
        const float v = women ? WomenCell(118 + i / 9, i % 9) : MenCell(118 + i / 9, i % 9);
        char le[4];
        qToLittleEndian(v, le);
        bytes.append(le, 4);
    }
    return bytes;
}

QByteArray AnalysisFixture::ClassFileBytes(bool women, const char *separator)
{
    QByteArray text;
    // Written threshold-major with the separator after every value, including the last, so the
    // default is 96 blank-separated numbers on one line.
    for (int i = 0; i < 6; ++i) {
        for (int g = 0; g < 16; ++g) {
            text += QByteArray::number(women ? WomenThreshold(g, i) : MenThreshold(g, i));
            text += separator;
        }
    }
    return text;
}

void AnalysisFixture::WriteFixtureTables()
{
    WriteFile(File("menAstrand.bin"), NomogramBytes(false));
    WriteFile(File("womenAstrand.bin"), NomogramBytes(true));
    WriteFile(File("Male_class.num"), ClassFileBytes(false));
    WriteFile(File("Female_class.num"), ClassFileBytes(true));
}

CKytPerson *AnalysisFixture::Person(const QString &sex, const QDate &birth)
{
    // The fixture owns each person, so the returned pointer stays valid until the fixture is
    // destroyed.
    m_persons.push_back(std::make_unique<CKytPerson>(nullptr));
    CKytPerson *p = m_persons.back().get();
    p->SetSex(sex);
    p->SetDateOfBirth(DayNumber::FromDate(birth));
    return p;
}

double AnalysisFixture::Day(int y, int m, int d)
{
    return DayNumber::FromDate(QDate(y, m, d));
}

std::vector<TestParams::TestData> AnalysisFixture::Samples(int32_t last, int32_t first, int32_t hr)
{
    std::vector<TestParams::TestData> samples;
    // Newest first: Samples(3, 0) gives seconds 3, 2, 1, 0; when last is below first the result is
    // empty.
    for (int32_t s = last; s >= first; --s)
        samples.push_back({s, hr, 0, 0, 0});
    return samples;
}
