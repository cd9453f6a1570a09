#pragma once

#include "core/TestParams.h"

#include <QByteArray>

#include <cstdint>
#include <vector>

// The blob columns of the result tables: raw little-endian elements, no header,
// no count. Data holds 20-byte samples, WorkloadInfo and BorgScale 32-bit
// integers. No elements give no bytes (stored as NULL); a trailing rest shorter
// than an element is ignored when reading.
namespace ResultBlobs {

constexpr qsizetype kSampleSize = 20;
constexpr qsizetype kIntSize = 4;

QByteArray EncodeSamples(const std::vector<TestParams::TestData> &samples);
void AppendSamples(const QByteArray &blob, std::vector<TestParams::TestData> &samples);

QByteArray EncodeInts(const std::vector<int32_t> &values);
void AppendInts(const QByteArray &blob, std::vector<int32_t> &values);

} // namespace ResultBlobs
