// Blob columns with arbitrary bytes: protocol steps (two 32-bit words each) and test
// signals (one double each). A decoder reads whole elements only, never past the blob,
// and encoding what it read gives back those bytes exactly.
#include "FuzzSupport.h"

#include "database/CKytProtocolDataCtrl.h"
#include "database/CKytSignalsDataCtrl.h"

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
    return 0;
}
