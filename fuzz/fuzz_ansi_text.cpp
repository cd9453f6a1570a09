// 8-bit texts from outside: serial replies trimmed with TrimAnsiString and cut with
// AnsiSubString, stored bytes decoded as UTF-8 or Windows-1252.
#include "FuzzSupport.h"

#include "core/AnsiText.h"
#include "ergometer/TorvanInterface.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include <string>
#include <string_view>

namespace {

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

void CheckTrim(std::string_view text)
{
    const std::string trimmed = TrimAnsiString(text);
    if (trimmed.empty()) {
        // Only blanks and control characters, or nothing at all.
        for (const char c : text)
            FUZZ_CHECK(IsBlank(c));
        return;
    }
    FUZZ_CHECK(!IsBlank(trimmed.front()) && !IsBlank(trimmed.back()));
    // The copy is the input less a blank head and tail; what lies inside stays.
    const size_t at = text.find(trimmed);
    FUZZ_CHECK(at != std::string_view::npos);
    for (size_t i = 0; i < at; ++i)
        FUZZ_CHECK(IsBlank(text[i]));
    for (size_t i = at + trimmed.size(); i < text.size(); ++i)
        FUZZ_CHECK(IsBlank(text[i]));
    FUZZ_CHECK(TrimAnsiString(trimmed) == trimmed);
}

// At most count characters from the 1-based position start; a start of 0 or less
// counts as 1; "" past the end or for a count of 0 or less.
void CheckSubString(std::string_view text)
{
    const int32_t length = int32_t(std::min<size_t>(text.size(), INT32_MAX));
    const int32_t lo = std::numeric_limits<int32_t>::min();
    const int32_t hi = std::numeric_limits<int32_t>::max();
    const int32_t starts[] = {lo, -1, 0, 1, 2, length - 1, length, length + 1, hi};
    const int32_t counts[] = {lo, -1, 0, 1, 4, length - 1, length, hi};
    for (const int32_t start : starts) {
        for (const int32_t count : counts) {
            const int64_t first = std::max<int64_t>(start, 1);
            std::string expected;
            if (count > 0 && first <= length)
                expected = std::string(text.substr(size_t(first - 1), size_t(std::min<int64_t>(count, length - first + 1))));
            FUZZ_CHECK(AnsiSubString(text, start, count) == expected);
        }
    }
}

void CheckDecoding(std::string_view bytes)
{
    const QString text = AnsiText::ToQString(bytes);
    if (AnsiText::IsValidUtf8(bytes)) {
        // Valid UTF-8 is taken as it is: nothing lost, nothing replaced.
        FUZZ_CHECK(text.toUtf8() == QByteArray(bytes.data(), qsizetype(bytes.size())));
        FUZZ_CHECK(AnsiText::FromQString(text) == bytes);
        FUZZ_CHECK(!text.contains(QChar::ReplacementCharacter)
                   || bytes.find("\xEF\xBF\xBD") != std::string_view::npos);
    } else {
        // Windows-1252 maps every byte to one character and back.
        FUZZ_CHECK(text.size() == qsizetype(bytes.size()));
        FUZZ_CHECK(AnsiText::EncodeWindows1252(text) == QByteArray(bytes.data(), qsizetype(bytes.size())));
    }
    // Whatever came in is stored again as valid UTF-8 and reads back unchanged.
    const std::string stored = AnsiText::FromQString(text);
    FUZZ_CHECK(AnsiText::IsValidUtf8(stored));
    FUZZ_CHECK(AnsiText::ToQString(stored) == text);
    // A typed password becomes Windows-1252 bytes: one byte per character that is not
    // part of a surrogate pair.
    const QByteArray cp1252 = AnsiText::EncodeWindows1252(text);
    FUZZ_CHECK(cp1252.size() <= text.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    CheckTrim(bytes);
    CheckSubString(bytes);
    CheckDecoding(bytes);
    return 0;
}
