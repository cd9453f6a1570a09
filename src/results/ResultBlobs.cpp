/*
 * Converts result blobs to and from the record's vectors. A sample is five 32-bit integers written
 * by BlobCodec in the order Second, HeartRate, Power, Force, PedalRate, at byte offsets 0, 4, 8,
 * 12 and 16. Encoders reserve the exact byte size. Readers append to the given vector and take the
 * number of elements from BlobCodec::Count with the element size.
 */
#include "results/ResultBlobs.h"

#include "database/BlobCodec.h"

namespace ResultBlobs {

QByteArray EncodeSamples(const std::vector<TestParams::TestData> &samples)
{
    QByteArray blob;
    // For example, three samples reserve 60 bytes.
    blob.reserve(qsizetype(samples.size()) * kSampleSize);
    for (const TestParams::TestData &s : samples) {
        BlobCodec::AppendI32(blob, s.Second);
        BlobCodec::AppendI32(blob, s.HeartRate);
        BlobCodec::AppendI32(blob, s.Power);
        BlobCodec::AppendI32(blob, s.Force);
        BlobCodec::AppendI32(blob, s.PedalRate);
    }
    return blob;
}

void AppendSamples(const QByteArray &blob, std::vector<TestParams::TestData> &samples)
{
    const qsizetype count = BlobCodec::Count(blob, kSampleSize);
    samples.reserve(samples.size() + size_t(count));
    for (qsizetype i = 0; i < count; ++i) {
        // Sample i starts at byte i * 20, so the third sample (i = 2) is read from bytes 40 to 59.
        const char *p = blob.constData() + i * kSampleSize;
        samples.push_back({BlobCodec::ReadI32(p), BlobCodec::ReadI32(p + 4), BlobCodec::ReadI32(p + 8),
                           BlobCodec::ReadI32(p + 12), BlobCodec::ReadI32(p + 16)});
    }
}

QByteArray EncodeInts(const std::vector<int32_t> &values)
{
    QByteArray blob;
    blob.reserve(qsizetype(values.size()) * kIntSize);
    for (const int32_t v : values)
        BlobCodec::AppendI32(blob, v);
    return blob;
}

void AppendInts(const QByteArray &blob, std::vector<int32_t> &values)
{
    // Existing elements stay, and the read values are added after them.
    const qsizetype count = BlobCodec::Count(blob, kIntSize);
    values.reserve(values.size() + size_t(count));
    for (qsizetype i = 0; i < count; ++i)
        values.push_back(BlobCodec::ReadI32(blob.constData() + i * kIntSize));
}

} // namespace ResultBlobs
