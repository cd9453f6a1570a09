// Blob columns with arbitrary bytes: protocol steps (two 32-bit words each), test
// signals (one double each), test samples (five 32-bit integers each) and the workload
// and Borg-scale lists (one 32-bit integer each). A decoder reads whole elements only,
// never past the blob, keeps what its list held, and encoding what it read gives back
// those bytes exactly.
#include "FuzzSupport.h"

#include "database/CKytProtocolDataCtrl.h"
#include "database/CKytSignalsDataCtrl.h"
#include "results/ResultBlobs.h"

#include <cstring>

namespace {

uint32_t Word(const uint8_t *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Borrowed, not copied: a read past the input lands outside libFuzzer's buffer.
    const QByteArray blob = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const QByteArray whole = blob.left(qsizetype(size / 8 * 8));

    const auto steps = CKytProtocolDataCtrl::DecodeSteps(blob);
    FUZZ_CHECK(steps.size() == size / 8);
    for (size_t i = 0; i < steps.size(); ++i) {
        FUZZ_CHECK(steps[i].Duration == Word(data + 8 * i));
        FUZZ_CHECK(steps[i].Value == Word(data + 8 * i + 4));
    }
    FUZZ_CHECK(CKytProtocolDataCtrl::EncodeSteps(steps) == whole);

    const auto values = CKytSignalsDataCtrl::DecodeValues(blob);
    FUZZ_CHECK(values.size() == size / 8);
    for (size_t i = 0; i < values.size(); ++i) {
        uint64_t bits;
        std::memcpy(&bits, &values[i], sizeof bits);
        FUZZ_CHECK(bits == (uint64_t(Word(data + 8 * i)) | uint64_t(Word(data + 8 * i + 4)) << 32));
    }
    FUZZ_CHECK(CKytSignalsDataCtrl::EncodeValues(values) == whole);

    const TestParams::TestData kept{-1, -2, -3, -4, -5};
    std::vector<TestParams::TestData> samples{kept};
    ResultBlobs::AppendSamples(blob, samples);
    FUZZ_CHECK(samples.size() == 1 + size / 20);
    FUZZ_CHECK(samples[0].Second == -1 && samples[0].PedalRate == -5);
    for (size_t i = 1; i < samples.size(); ++i) {
        const uint8_t *p = data + 20 * (i - 1);
        const TestParams::TestData &s = samples[i];
        FUZZ_CHECK(uint32_t(s.Second) == Word(p) && uint32_t(s.HeartRate) == Word(p + 4)
                   && uint32_t(s.Power) == Word(p + 8) && uint32_t(s.Force) == Word(p + 12)
                   && uint32_t(s.PedalRate) == Word(p + 16));
    }
    samples.erase(samples.begin());
    FUZZ_CHECK(ResultBlobs::EncodeSamples(samples) == blob.left(qsizetype(size / 20 * 20)));

    std::vector<int32_t> ints{7};
    ResultBlobs::AppendInts(blob, ints);
    FUZZ_CHECK(ints.size() == 1 + size / 4 && ints[0] == 7);
    for (size_t i = 1; i < ints.size(); ++i)
        FUZZ_CHECK(uint32_t(ints[i]) == Word(data + 4 * (i - 1)));
    ints.erase(ints.begin());
    FUZZ_CHECK(ResultBlobs::EncodeInts(ints) == blob.left(qsizetype(size / 4 * 4)));
    return 0;
}
