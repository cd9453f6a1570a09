/*
 * Turns the older program's blobs into this system's values by reading fixed-size little-endian
 * elements through BlobCodec and dropping any trailing partial element. MapTableName renames the
 * older test tables.
 */
#include "database/OldBlobs.h"

#include "database/BlobCodec.h"

#include <algorithm>

namespace OldBlobs {

namespace {

std::vector<int32_t> DecodeInts(const char *data, qsizetype bytes, size_t wanted)
{
    // A negative size counts as empty. Example: 10 bytes with 5 wanted give 2 whole values, so
    // count is 2.
    const size_t whole = size_t(std::max<qsizetype>(bytes, 0) / 4);
    const size_t count = std::min(whole, wanted);
    std::vector<int32_t> values;
    values.reserve(count);
    for (size_t i = 0; i < count; ++i)
        values.push_back(BlobCodec::ReadI32(data + 4 * i));
    return values;
}

} // namespace

std::vector<TestParams::TestData> DecodeSamples(const QByteArray &blob)
{
    std::vector<TestParams::TestData> samples;
    // Example: a 45-byte blob holds 2 whole samples, and its last 5 bytes are ignored.
    const qsizetype count = blob.size() / kSampleSize;
    for (qsizetype i = 0; i < count; ++i) {
        const char *p = blob.constData() + i * kSampleSize;
        TestParams::TestData s;
        s.Second = BlobCodec::ReadI32(p);
        s.HeartRate = BlobCodec::ReadI32(p + 4);
        s.Power = BlobCodec::ReadI32(p + 8);
        s.Force = BlobCodec::ReadI32(p + 12);
        s.PedalRate = BlobCodec::ReadI32(p + 16);
        samples.push_back(s);
        // The sample with second 0 is kept and then ends the list, even when whole samples follow
        // it.
        if (s.Second == 0)
            break;
    }
    return samples;
}

std::vector<int32_t> DecodeWorkloads(const QByteArray &blob, size_t sampleCount)
{
    return DecodeInts(blob.constData(), blob.size(), sampleCount);
}

BorgScale DecodeBorgScale(const QByteArray &blob, size_t sampleCount)
{
    BorgScale borg;
    if (blob.isEmpty())
        return borg;
    borg.Flag = static_cast<uint8_t>(blob[0]);
    // Any flag other than 1 leaves Values empty. After the flag byte there is one value per whole
    // minute, so 150 samples give at most 2 values.
    if (borg.Flag == 1)
        borg.Values = DecodeInts(blob.constData() + 1, blob.size() - 1, sampleCount / 60);
    return borg;
}

int32_t ModeOfLetter(char letter)
{
    switch (letter) {
    case 'F':
        return CKytCustomProtocol::ForceN;
    case 'V':
        return CKytCustomProtocol::OxygenTenthsLitre;
    case 'W':
        return CKytCustomProtocol::OxygenMlPerKg;
    default:
        return CKytCustomProtocol::PowerW;
    }
}

Protocol DecodeProtocol(const QByteArray &blob)
{
    Protocol protocol;
    if (blob.isEmpty())
        return protocol;
    protocol.Letter = blob[0];
    protocol.Mode = ModeOfLetter(protocol.Letter);
    // The letter byte is not part of a step: an 18-byte blob gives (18 - 1) / 8 = 2 steps.
    const qsizetype count = (blob.size() - 1) / kStepSize;
    protocol.Steps.reserve(size_t(count));
    for (qsizetype i = 0; i < count; ++i) {
        const char *p = blob.constData() + 1 + i * kStepSize;
        protocol.Steps.push_back({BlobCodec::ReadU32(p), BlobCodec::ReadU32(p + 4)});
    }
    return protocol;
}

std::vector<double> DecodeSignal(const QByteArray &blob)
{
    std::vector<double> values;
    // Example: a 20-byte blob gives 2 doubles.
    const qsizetype count = blob.size() / 8;
    values.reserve(size_t(count));
    for (qsizetype i = 0; i < count; ++i)
        values.push_back(BlobCodec::ReadF64(blob.constData() + i * 8));
    return values;
}

QString MapTableName(const QString &oldName)
{
    // "Custom44", not the old custom table's "Custom447": the older program wrote it so.
    static const struct
    {
        const char *Old;
        const char *Now;
    } kNames[] = {
        {"Astra447", "Torvan551AstrandTests"}, {"Custom44", "Torvan551CustomTests"},
        {"Man447", "Torvan551ManualTests"},    {"PWC447", "Torvan551PWCTests"},
        {"WHO447", "Torvan551WHOTests"},       {"YMCA447", "Torvan551YMCATests"},
    };
    for (const auto &name : kNames) {
        if (oldName == QLatin1String(name.Old))
            return QString::fromLatin1(name.Now);
    }
    return oldName;
}

} // namespace OldBlobs
