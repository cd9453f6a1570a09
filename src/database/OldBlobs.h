#pragma once

#include "core/CKytCustomProtocol.h"
#include "core/TestParams.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

// The blob layouts of the older program's tables: little-endian, no header or
// count unless said. Every decoder reads whole elements only and never past the
// blob: a short blob gives fewer values, never made-up ones.
namespace OldBlobs {

constexpr qsizetype kSampleSize = 20;
constexpr qsizetype kStepSize = 8;

// "DataFile" of a test: 20-byte samples in blob order, up to and including the
// first whose elapsed second is 0.
std::vector<TestParams::TestData> DecodeSamples(const QByteArray &blob);

// "WorkloadInfo": one 32-bit integer per sample, at most sampleCount of them.
std::vector<int32_t> DecodeWorkloads(const QByteArray &blob, size_t sampleCount);

// "BorgScale": a flag byte (0 for an empty blob); when it is 1, one 32-bit
// integer per whole minute of samples, in blob order.
struct BorgScale
{
    uint8_t Flag = 0;
    std::vector<int32_t> Values;
};
BorgScale DecodeBorgScale(const QByteArray &blob, size_t sampleCount);

// "DataFile" of a protocol: a mode letter, then 8-byte steps (duration, value).
// A trailing piece shorter than a step is no step.
struct Protocol
{
    char Letter = 0; // 0: the blob is empty
    int32_t Mode = CKytCustomProtocol::PowerW;
    std::vector<CKytCustomProtocol::Step> Steps;
};
Protocol DecodeProtocol(const QByteArray &blob);
// "P" 0, "F" 1, "V" 2, "W" 3; any other letter 0.
int32_t ModeOfLetter(char letter);

// "DATA" of a signal: 8-byte doubles, as many whole ones as the blob holds.
std::vector<double> DecodeSignal(const QByteArray &blob);

// The older program's test table names in tag and signal rows, as this system's.
// Exact and case-sensitive; any other name stays as it is.
QString MapTableName(const QString &oldName);

} // namespace OldBlobs
