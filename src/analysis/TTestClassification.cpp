/*
 * Loads fitness-class thresholds into two process-wide tables and classifies an uptake against the
 * row for a person's age group and sex. LoadTables reads each file as whitespace-separated
 * integers and marks every entry it reads. FindRow picks the row for the age and notes whether all
 * six of its thresholds were ever read. Classify calls FindRow itself and then walks the row's
 * thresholds in order. The chosen row points into the shared table, so a later LoadTables or
 * ResetTables changes what it compares against.
 */
#include "analysis/TTestClassification.h"

#include "analysis/AnalysisEnvironment.h"

#include <QByteArray>
#include <QFile>

#include <cmath>
#include <limits>

namespace {

struct AgeGroup
{
    int32_t Lowest;
    int32_t Highest;
};

// The bounds are inclusive and contiguous, so every age from 12 to 79 falls in exactly one group.
constexpr AgeGroup kAgeGroupRanges[TTestClassification::kAgeGroups] = {
    {12, 13}, {14, 15}, {16, 17}, {18, 19}, {20, 24}, {25, 29}, {30, 34}, {35, 39},
    {40, 44}, {45, 49}, {50, 54}, {55, 59}, {60, 64}, {65, 69}, {70, 74}, {75, 79},
};

struct ThresholdTable
{
    int32_t Value[TTestClassification::kAgeGroups][TTestClassification::kThresholds] = {};
    // Which entries some file has supplied: a row is only used when all six were.
    bool Read[TTestClassification::kAgeGroups][TTestClassification::kThresholds] = {};
};

// These tables are shared by every instance and start zeroed, with nothing marked read.
ThresholdTable g_men;
ThresholdTable g_women;

// Reads whitespace-separated integers the way a formatted text stream does: after the
// first failure (end of data, no digits, out of range) every further read fails too.
class IntegerReader
{
public:
    explicit IntegerReader(QByteArray data) : m_data(std::move(data)) {}

    bool Next(int32_t &out)
    {
        if (m_failed)
            return false;
        const qsizetype n = m_data.size();
        while (m_pos < n && IsSpace(m_data[m_pos]))
            ++m_pos;
        bool negative = false;
        if (m_pos < n && (m_data[m_pos] == '+' || m_data[m_pos] == '-'))
            negative = m_data[m_pos++] == '-';
        int64_t value = 0;
        bool digits = false;
        for (; m_pos < n && m_data[m_pos] >= '0' && m_data[m_pos] <= '9'; ++m_pos) {
            digits = true;
            // Once value passes the int32 maximum plus one it stops growing, so a long digit run
            // cannot overflow and still fails the range check. Keeping the maximum plus one lets
            // -2147483648 pass.
            if (value <= int64_t(std::numeric_limits<int32_t>::max()) + 1)
                value = value * 10 + (m_data[m_pos] - '0');
        }
        if (negative)
            value = -value;
        // A sign without digits also fails here, and the sign stays consumed.
        if (!digits || value < std::numeric_limits<int32_t>::min()
            || value > std::numeric_limits<int32_t>::max()) {
            m_failed = true;
            return false;
        }
        out = int32_t(value);
        return true;
    }

private:
    static bool IsSpace(char c)
    {
        return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
    }

    QByteArray m_data;
    qsizetype m_pos = 0;
    bool m_failed = false;
};

} // namespace

void TTestClassification::Set(int32_t age, const std::string &sex)
{
    m_age = age;
    m_sex = sex;
}

bool TTestClassification::LoadTables()
{
    QFile men(AnalysisEnvironment::TableFile(QStringLiteral("Male_class.num")));
    QFile women(AnalysisEnvironment::TableFile(QStringLiteral("Female_class.num")));
    // Both files are opened before anything is read, so one missing file leaves both tables as
    // they were.
    if (!men.open(QIODevice::ReadOnly) || !women.open(QIODevice::ReadOnly))
        return false;
    IntegerReader menNumbers(men.readAll());
    IntegerReader womenNumbers(women.readAll());

    // The file order is column by column: all sixteen groups' first threshold, then their second,
    // and so on. For example, the 17th integer is the second threshold of the 12..13 group.
    for (int t = 0; t < kThresholds; ++t) {
        for (int g = 0; g < kAgeGroups; ++g) {
            // A failed read leaves the old entry and its Read flag as they were, so values from an
            // earlier load survive.
            if (menNumbers.Next(g_men.Value[g][t]))
                g_men.Read[g][t] = true;
            if (womenNumbers.Next(g_women.Value[g][t]))
                g_women.Read[g][t] = true;
        }
    }
    return true;
}

void TTestClassification::ResetTables()
{
    g_men = ThresholdTable();
    g_women = ThresholdTable();
}

bool TTestClassification::FindRow()
{
    if (m_age < kAgeGroupRanges[0].Lowest || m_age > kAgeGroupRanges[kAgeGroups - 1].Highest)
        return false;
    for (int g = 0; g < kAgeGroups; ++g) {
        if (kAgeGroupRanges[g].Lowest <= m_age && m_age <= kAgeGroupRanges[g].Highest) {
            // Any sex text other than "M" selects the women's table.
            const ThresholdTable &table = m_sex == "M" ? g_men : g_women;
            m_row = table.Value[g];
            m_rowComplete = true;
            for (int t = 0; t < kThresholds; ++t)
                m_rowComplete = m_rowComplete && table.Read[g][t];
            return true;
        }
    }
    return false;
}

int32_t TTestClassification::Classify(double value)
{
    // Thresholds never loaded would make every value "above the highest class".
    if (!FindRow() || !m_rowComplete || value == 0.0 || std::isnan(value))
        return 0;
    const int32_t *t = m_row;
    // Example with thresholds 25, 30, 35, 40, 45, 50: 24.9 gives 1, 25 and 30 give 2, 30.1 gives
    // 3, and 50.1 gives 7.
    if (value < t[0])
        return 1;
    if (value <= t[1])
        return 2;
    if (value <= t[2])
        return 3;
    if (value <= t[3])
        return 4;
    if (value <= t[4])
        return 5;
    if (value <= t[5])
        return 6;
    return 7;
}
