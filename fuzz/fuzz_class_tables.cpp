// The class files "Male_class.num" and "Female_class.num" with arbitrary content.
// Input: the men's file, a zero byte, the women's file; optionally a zero byte and a
// second pair, loaded after the first. A part that is absent is a missing file.
// The tables and every class are compared with the reading and classifying rules
// written out plainly below.
#include "FuzzSupport.h"

#include "analysis/AnalysisEnvironment.h"
#include "analysis/TTestClassification.h"

#include <QList>

#include <cmath>
#include <cstdint>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kGroups = 16;
constexpr int kThresholds = 6;
constexpr int kLowest[kGroups] = {12, 14, 16, 18, 20, 25, 30, 35, 40, 45, 50, 55, 60, 65, 70, 75};

struct Table
{
    int32_t value[kGroups][kThresholds] = {};
    bool read[kGroups][kThresholds] = {};
};

Table g_men;
Table g_women;

// Numbers as a formatted text stream reads them; after the first failure nothing more
// is read and the entries keep what they held.
void Read(std::istringstream &stream, Table &table, int g, int t)
{
    int32_t value = 0;
    if (stream >> value) {
        table.value[g][t] = value;
        table.read[g][t] = true;
    }
}

bool Load(const QByteArray *menFile, const QByteArray *womenFile)
{
    const QString men = QStringLiteral("Male_class.num");
    const QString women = QStringLiteral("Female_class.num");
    menFile ? (void)FuzzSupport::WriteFile(men, *menFile) : FuzzSupport::RemoveFile(men);
    womenFile ? (void)FuzzSupport::WriteFile(women, *womenFile) : FuzzSupport::RemoveFile(women);
    if (!menFile || !womenFile)
        return false;
    std::istringstream menStream(menFile->toStdString());
    std::istringstream womenStream(womenFile->toStdString());
    for (int t = 0; t < kThresholds; ++t) {
        for (int g = 0; g < kGroups; ++g) {
            Read(menStream, g_men, g, t);
            Read(womenStream, g_women, g, t);
        }
    }
    return true;
}

int32_t ExpectedClass(int age, const std::string &sex, double v)
{
    if (age < 12 || age > 79 || v == 0.0 || std::isnan(v))
        return 0;
    int g = kGroups - 1;
    while (kLowest[g] > age)
        --g;
    const Table &table = sex == "M" ? g_men : g_women;
    for (int t = 0; t < kThresholds; ++t) {
        if (!table.read[g][t])
            return 0; // a threshold no file supplied
    }
    const int32_t *t = table.value[g];
    if (v < t[0])
        return 1;
    if (t[0] <= v && v <= t[1])
        return 2;
    for (int c = 2; c <= 5; ++c) {
        if (t[c - 1] < v && v <= t[c])
            return c + 1;
    }
    if (v > t[5])
        return 7;
    return -1; // some test above always holds

}

void CheckClasses()
{
    // Each group's first and last age, and one on either side of the table.
    std::vector<int> ages{11, 80};
    for (int g = 0; g < kGroups; ++g) {
        ages.push_back(kLowest[g]);
        ages.push_back(g + 1 < kGroups ? kLowest[g + 1] - 1 : 79);
    }
    for (const std::string sex : {"M", "F", ""}) {
        for (const int age : ages) {
            TTestClassification classification;
            classification.Set(age, sex);
            std::vector<double> values{0.0, -1.0, 1e12, -1e12, std::numeric_limits<double>::quiet_NaN(),
                                       std::numeric_limits<double>::infinity()};
            if (age >= 12 && age <= 79) {
                int g = kGroups - 1;
                while (kLowest[g] > age)
                    --g;
                const Table &table = sex == "M" ? g_men : g_women;
                for (const int32_t t : table.value[g]) {
                    values.push_back(double(t) - 0.5);
                    values.push_back(double(t));
                    values.push_back(double(t) + 0.5);
                }
            }
            for (const double v : values) {
                const int32_t got = classification.Classify(v);
                const int32_t expected = ExpectedClass(age, sex, v);
                FUZZ_CHECK(expected >= 0);
                FUZZ_CHECK(got == expected);
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool folderSet = [] {
        AnalysisEnvironment::SetTableFolder(FuzzSupport::ScratchDir());
        return true;
    }();
    (void)folderSet;

    const QList<QByteArray> parts = FuzzSupport::Bytes(data, size).split('\0');
    auto part = [&](qsizetype i) { return i < parts.size() ? &parts.at(i) : nullptr; };

    TTestClassification::ResetTables();
    g_men = Table();
    g_women = Table();
    const bool opened = Load(part(0), part(1));
    FUZZ_CHECK(TTestClassification::LoadTables() == opened);
    CheckClasses();
    if (parts.size() > 2) {
        const bool reopened = Load(part(2), part(3));
        FUZZ_CHECK(TTestClassification::LoadTables() == reopened);
        CheckClasses();
    }
    return 0;
}
