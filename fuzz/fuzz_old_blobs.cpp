// The blob layouts of the older program's tables, as the import reads them: test
// samples up to the first elapsed 0, workload and Borg-scale values for a sample
// count, protocols (mode letter and 8-byte steps) and signals. Every decoder reads
// whole values only, never past the blob, and gives back exactly the bytes it read.
// The same bytes as a field's text or number must convert or refuse, never misbehave.
#include "FuzzSupport.h"

#include "database/OldBlobs.h"
#include "database/TQuery.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

uint32_t Word(const uint8_t *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

template <typename Read>
void Converts(Read &&read)
{
    try {
        read();
    } catch (const EConvertError &) {
    }
}

void CheckField(const TField &field)
{
    Converts([&] { (void)field.AsInteger(); });
    Converts([&] { (void)field.AsBoolean(); });
    Converts([&] {
        const double day = field.AsDateTime();
        FUZZ_CHECK(std::isfinite(day) && day >= TField::kFirstDay && day < TField::kDayAfterLast);
    });
    (void)field.AsString();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Borrowed, not copied: a read past the input lands outside libFuzzer's buffer.
    const QByteArray blob = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    // A sample count the caller might give: from the first two bytes.
    const size_t wanted = size >= 2 ? size_t(data[0]) | size_t(data[1]) << 8 : 0;

    const auto samples = OldBlobs::DecodeSamples(blob);
    FUZZ_CHECK(samples.size() <= size / 20);
    for (size_t i = 0; i < samples.size(); ++i) {
        const uint8_t *p = data + 20 * i;
        const TestParams::TestData &s = samples[i];
        FUZZ_CHECK(uint32_t(s.Second) == Word(p) && uint32_t(s.HeartRate) == Word(p + 4)
                   && uint32_t(s.Power) == Word(p + 8) && uint32_t(s.Force) == Word(p + 12)
                   && uint32_t(s.PedalRate) == Word(p + 16));
        FUZZ_CHECK(s.Second != 0 || i + 1 == samples.size());
    }
    FUZZ_CHECK(samples.size() == size / 20 || samples.back().Second == 0);

    for (const size_t count : {wanted, samples.size()}) {
        const auto workloads = OldBlobs::DecodeWorkloads(blob, count);
        FUZZ_CHECK(workloads.size() == std::min(size / 4, count));
        for (size_t i = 0; i < workloads.size(); ++i)
            FUZZ_CHECK(uint32_t(workloads[i]) == Word(data + 4 * i));

        const auto borg = OldBlobs::DecodeBorgScale(blob, count);
        FUZZ_CHECK(borg.Flag == (size ? data[0] : 0));
        FUZZ_CHECK(borg.Values.size() == (borg.Flag == 1 ? std::min((size - 1) / 4, count / 60) : 0));
        for (size_t i = 0; i < borg.Values.size(); ++i)
            FUZZ_CHECK(uint32_t(borg.Values[i]) == Word(data + 1 + 4 * i));
    }

    const auto protocol = OldBlobs::DecodeProtocol(blob);
    FUZZ_CHECK(protocol.Letter == (size ? char(data[0]) : 0));
    FUZZ_CHECK(protocol.Mode == OldBlobs::ModeOfLetter(protocol.Letter));
    FUZZ_CHECK(protocol.Mode >= 0 && protocol.Mode <= 3);
    FUZZ_CHECK(protocol.Steps.size() == (size ? (size - 1) / 8 : 0));
    for (size_t i = 0; i < protocol.Steps.size(); ++i) {
        FUZZ_CHECK(protocol.Steps[i].Duration == Word(data + 1 + 8 * i));
        FUZZ_CHECK(protocol.Steps[i].Value == Word(data + 1 + 8 * i + 4));
    }

    const auto values = OldBlobs::DecodeSignal(blob);
    FUZZ_CHECK(values.size() == size / 8);
    for (size_t i = 0; i < values.size(); ++i) {
        uint64_t bits;
        std::memcpy(&bits, &values[i], sizeof bits);
        FUZZ_CHECK(bits == (uint64_t(Word(data + 8 * i)) | uint64_t(Word(data + 8 * i + 4)) << 32));
    }

    // The blob through the stream, whole and in pieces whose sizes the bytes give.
    const TField field("DataFile", FuzzSupport::Bytes(data, size));
    FUZZ_CHECK(TBlobStream::ReadAll(field) == blob);
    TBlobStream stream(field);
    FUZZ_CHECK(stream.Seek(int64_t(wanted)) == int64_t(std::min(wanted, size)));
    FUZZ_CHECK(stream.Seek(0) == 0);
    QByteArray pieces;
    for (size_t i = 0; i < size && pieces.size() < qsizetype(size); ++i) {
        char buffer[256];
        const int64_t want = int64_t(data[i] % 64) - 8;
        const int64_t got = stream.Read(buffer, want);
        FUZZ_CHECK(got >= 0 && got <= std::max<int64_t>(want, 0));
        pieces.append(buffer, qsizetype(got));
    }
    FUZZ_CHECK(blob.startsWith(pieces));

    // The same bytes as a text field and, 8 at a time, as a number field.
    CheckField(TField("Created", QString::fromUtf8(blob)));
    for (size_t i = 0; i + 8 <= size && i < 64; i += 8) {
        CheckField(TField("Created", values[i / 8]));
        CheckField(TField("ID", int64_t(uint64_t(Word(data + i)) | uint64_t(Word(data + i + 4)) << 32)));
    }
    FUZZ_CHECK(TBlobStream::ReadAll(TField("DataFile", QString::fromUtf8(blob))).isEmpty());
    return 0;
}
