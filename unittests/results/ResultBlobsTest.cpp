// The blob columns of the result tables, byte by byte.
#include "results/ResultBlobs.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// QByteArray::fromHex ignores characters that are not hex digits.
QByteArray FromHex(const char *hex)
{
    return QByteArray::fromHex(hex);
}

} // namespace

// Each sample is 20 bytes: five int32 fields, each written low byte first. For example, 102 is
// 0x66 and encodes as 66000000, and -1 encodes as FFFFFFFF. An empty vector gives an empty blob,
// and every case must decode back to the same samples.
TEST(ResultBlobs, SamplesAreFiveLittleEndianIntegersEach)
{
    struct Case
    {
        std::vector<TestParams::TestData> samples;
        const char *hex;
    };
    const Case cases[] = {
        {{}, ""},
        {{{3, 102, 55, 0, 60}}, "03000000" "66000000" "37000000" "00000000" "3C000000"},
        {{{1, 100, 50, 0, 60}, {2, -1, 0x12345678, INT32_MIN, INT32_MAX}},
         "01000000" "64000000" "32000000" "00000000" "3C000000"
         "02000000" "FFFFFFFF" "78563412" "00000080" "FFFFFF7F"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.hex);
        const QByteArray blob = ResultBlobs::EncodeSamples(c.samples);
        // toHex gives lowercase digits, so the result is uppercased to match the expected text.
        EXPECT_EQ(blob.toHex().toUpper(), QByteArray(c.hex));
        std::vector<TestParams::TestData> back;
        ResultBlobs::AppendSamples(blob, back);
        EXPECT_EQ(back, c.samples);
    }
}

TEST(ResultBlobs, IntegersAreLittleEndianInVectorOrder)
{
    // For example, 300 is 0x12C, written as the bytes 2C 01 00 00.
    EXPECT_EQ(ResultBlobs::EncodeInts({300, 450}).toHex().toUpper(), QByteArray("2C010000C2010000"));
    EXPECT_EQ(ResultBlobs::EncodeInts({-2, 7}).toHex().toUpper(), QByteArray("FEFFFFFF07000000"));
    EXPECT_TRUE(ResultBlobs::EncodeInts({}).isEmpty());
}

TEST(ResultBlobs, ReadingTakesWholeElementsAndAppends)
{
    struct Case
    {
        int bytes;
        size_t samples;
        size_t ints;
    };
    // The expected counts are whole elements only: bytes / 20 samples and bytes / 4 ints, with any
    // tail dropped. For example, 30 bytes give one sample and seven ints.
    const Case cases[] = {{0, 0, 0}, {3, 0, 0}, {4, 0, 1}, {19, 0, 4}, {20, 1, 5}, {30, 1, 7}, {40, 2, 10}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bytes);
        QByteArray blob(c.bytes, '\x01');
        // The sample already in the vector shows that reading appends and does not replace.
        std::vector<TestParams::TestData> samples{{9, 9, 9, 9, 9}};
        ResultBlobs::AppendSamples(blob, samples);
        ASSERT_EQ(samples.size(), 1 + c.samples);
        EXPECT_EQ(samples[0].Second, 9); // what was there stays first
        if (c.samples > 0) {
            // Every byte is 0x01, so each decoded field reads 0x01010101.
            EXPECT_EQ(samples[1].HeartRate, 0x01010101);
        }
        std::vector<int32_t> ints;
        ResultBlobs::AppendInts(blob, ints);
        EXPECT_EQ(ints.size(), c.ints);
    }
    // Unaligned input: a blob that starts one byte into a buffer.
    const QByteArray shifted = FromHex("FF" "2C010000C2010000").mid(1);
    std::vector<int32_t> ints;
    ResultBlobs::AppendInts(shifted, ints);
    EXPECT_EQ(ints, std::vector<int32_t>({300, 450}));
}
