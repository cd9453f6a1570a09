/*
 * Computes maximal oxygen uptake from the Astrand nomogram. The constructor loads the women's and
 * men's float tables, SetPerson and SetTest store the inputs, and Calculate multiplies a
 * heart-rate factor from HrFactorSource by the table cell chosen by heart rate and workload
 * column. A table that fails to open or read clears m_tablesLoaded, which makes every later lookup
 * give 0.
 */
#include "analysis/AstrandCalc.h"

#include "analysis/AnalysisEnvironment.h"
#include "analysis/HrFactorSource.h"

#include <QByteArray>
#include <QFile>
#include <QtEndian>

namespace {

// Each entry is the upper bound of one workload column; a workload picks the first column at or
// above it.
constexpr int32_t kMenColumns[AstrandCalc::kColumns] = {300, 450, 600, 750, 900, 1050, 1200, 1350, 1500};
constexpr int32_t kWomenColumns[AstrandCalc::kColumns] = {300, 375, 450, 525, 600, 675, 750, 825, 900};

} // namespace

AstrandCalc::AstrandCalc()
{
    LoadTable(m_womenTable, QStringLiteral("womenAstrand.bin"));
    LoadTable(m_menTable, QStringLiteral("menAstrand.bin"));
}

void AstrandCalc::LoadTable(Table &destination, const QString &fileName)
{
    QFile file(AnalysisEnvironment::TableFile(fileName));
    if (!file.open(QIODevice::ReadOnly)) {
        m_tablesLoaded = false;
        return;
    }
    // A short file fills only its first cells, and the remaining cells are left as they were.
    const QByteArray bytes = file.read(qint64(sizeof(float)) * kValues);
    if (file.error() != QFileDevice::NoError) {
        m_tablesLoaded = false;
        return;
    }
    const qsizetype count = bytes.size() / qsizetype(sizeof(float));
    for (qsizetype i = 0; i < count; ++i)
        destination[size_t(i)] = qFromLittleEndian<float>(bytes.constData() + i * qsizetype(sizeof(float)));
}

void AstrandCalc::SetPerson(int32_t age, const std::string &sex, int32_t maxHeartRate)
{
    m_age = age;
    m_sex = sex;
    m_maxHeartRate = maxHeartRate;
}

void AstrandCalc::SetTest(int32_t workload, int32_t heartRate)
{
    m_workload = workload;
    m_heartRate = heartRate;
}

double AstrandCalc::Calculate()
{
    LoadHrFactor();
    if (m_sex == "M")
        Lookup(m_menTable, kMenColumns);
    else
        Lookup(m_womenTable, kWomenColumns);
    return m_hrFactor * m_tableValue;
}

void AstrandCalc::LoadHrFactor()
{
    m_hrFactor = 0.0;
    int32_t maxHr = m_maxHeartRate;
    int32_t age = 0;
    // A query that cannot run leaves the factor at 0, and so the result.
    HrFactorSource::Instance().GetHrFactor(maxHr, age, m_hrFactor);
    if (m_hrFactor == -1.0) {
        // No row for this rate: the table's own ends continue outwards.
        if (m_maxHeartRate > 221)
            m_hrFactor = 1.13;
        else if (m_maxHeartRate < 141)
            m_hrFactor = 0.58;
        else
            m_hrFactor = 1.0;
    }
}

void AstrandCalc::Lookup(const Table &table, const int32_t (&columns)[kColumns])
{
    int column = kColumns;
    for (int c = 0; c < kColumns; ++c) {
        // For example, a man at 500 gets column 3 (600). A workload above the last bound leaves
        // column at kColumns, which the range check below turns into 0.
        if (columns[c] >= m_workload) {
            column = c;
            break;
        }
    }
    // The row is the heart rate minus kFirstHeartRate, with kColumns cells per row.
    if (m_heartRate < kFirstHeartRate || m_heartRate > kLastHeartRate || m_workload > columns[kColumns - 1])
        m_tableValue = 0.0f;
    else
        m_tableValue = table[size_t((m_heartRate - kFirstHeartRate) * kColumns + column)];
    if (!m_tablesLoaded)
        m_tableValue = 0.0f;
}
