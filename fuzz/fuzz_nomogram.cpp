// The Astrand nomogram files "menAstrand.bin" and "womenAstrand.bin" with arbitrary content.
// Input: byte 0 holds flags (1: no women's file, 2: no men's file), bytes 1-2 the length
// of the men's file (little-endian), then the men's file, then the women's file.
// Every lookup must give the float the file holds at that place, 0 where the file ends
// early or the reading lies outside the table, and 0 everywhere when a file is missing.
#include "FuzzSupport.h"

#include "analysis/AnalysisEnvironment.h"
#include "analysis/AstrandCalc.h"

#include <QtEndian>

#include <cstring>
#include <vector>

namespace {

constexpr int kMen[9] = {300, 450, 600, 750, 900, 1050, 1200, 1350, 1500};
constexpr int kWomen[9] = {300, 375, 450, 525, 600, 675, 750, 825, 900};

uint32_t Bits(float f)
{
    uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

// The float a lookup must give, as its bit pattern.
uint32_t Expected(const QByteArray *file, bool loaded, const int (&columns)[9], int workload, int heartRate)
{
    if (!loaded || heartRate < 118 || heartRate > 170 || workload > columns[8])
        return Bits(0.0f);
    int column = 0;
    while (columns[column] < workload)
        ++column;
    const qsizetype offset = qsizetype((heartRate - 118) * 9 + column) * 4;
    if (offset + 4 > file->size())
        return Bits(0.0f);
    return qFromLittleEndian<uint32_t>(file->constData() + offset);
}

std::vector<int> Workloads(const int (&columns)[9])
{
    // Each column's first and last workload, and one past the table.
    std::vector<int> out{-1, 0};
    for (const int c : columns) {
        out.push_back(c - 1);
        out.push_back(c);
    }
    out.push_back(columns[8] + 1);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = FuzzSupport::Bytes(data, size);
    const int flags = input.size() > 0 ? uint8_t(input.at(0)) : 0;
    const qsizetype menLength = input.size() > 2 ? qFromLittleEndian<uint16_t>(input.constData() + 1) : 0;
    const QByteArray men = input.mid(3, menLength);
    const QByteArray women = input.size() > 3 + menLength ? input.mid(3 + menLength) : QByteArray();

    static const bool folderSet = [] {
        AnalysisEnvironment::SetTableFolder(FuzzSupport::ScratchDir());
        return true;
    }();
    (void)folderSet;
    const bool haveWomen = !(flags & 1);
    const bool haveMen = !(flags & 2);
    if (haveWomen)
        FuzzSupport::WriteFile(QStringLiteral("womenAstrand.bin"), women);
    else
        FuzzSupport::RemoveFile(QStringLiteral("womenAstrand.bin"));
    if (haveMen)
        FuzzSupport::WriteFile(QStringLiteral("menAstrand.bin"), men);
    else
        FuzzSupport::RemoveFile(QStringLiteral("menAstrand.bin"));

    AstrandCalc calc;
    const bool loaded = haveMen && haveWomen;
    FUZZ_CHECK(calc.TablesLoaded() == loaded);

    struct Side { const char *sex; const QByteArray *file; const int (&columns)[9]; };
    // Any sex but "M" reads the women's table.
    const Side sides[] = {{"M", &men, kMen}, {"m", &women, kWomen}};
    for (const Side &side : sides) {
        calc.SetPerson(40, side.sex, 180);
        for (const int workload : Workloads(side.columns)) {
            for (int heartRate = 117; heartRate <= 171; ++heartRate) {
                calc.SetTest(workload, heartRate);
                calc.Calculate();
                FUZZ_CHECK(Bits(calc.GetTableValue()) == Expected(side.file, loaded, side.columns, workload, heartRate));
            }
        }
    }
    return 0;
}
