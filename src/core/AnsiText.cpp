/*
 * Tells UTF-8 apart from Windows-1252 bytes and converts between them and QString. ToQString
 * checks the bytes with IsValidUtf8 and decodes them as UTF-8 when they pass; otherwise it falls
 * back to DecodeWindows1252. EncodeWindows1252 goes the other way, and both codepage directions
 * read the same 32-entry table for 0x80..0x9F. FromQString writes UTF-8, the form kept in memory.
 */
#include "core/AnsiText.h"

#include <QStringDecoder>

#include <array>
#include <cstdint>

namespace AnsiText {

namespace {

// 0x80..0x9F of Windows-1252; 0 marks the five unassigned bytes, which map to
// the C1 control of the same value as Windows itself does.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178,
};

} // namespace

bool IsValidUtf8(std::string_view bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const size_t n = bytes.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t len;
        uint32_t cp;
        // 0xC0 and 0xC1 can only start overlong two-byte forms. They fall to the else branch,
        // along with stray continuation bytes and 0xF5..0xFF.
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        // A sequence cut off at the end of the input fails.
        if (n - i < len)
            return false;
        for (size_t k = 1; k < len; ++k) {
            const unsigned char cc = p[i + k];
            if ((cc & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // E0 80 80 decodes to 0 and is rejected as overlong; F4 90 80 80 decodes to 0x110000 and
        // exceeds U+10FFFF.
        if ((len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) || cp > 0x10FFFF
            || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

QString DecodeWindows1252(std::string_view bytes)
{
    QString out;
    out.reserve(qsizetype(bytes.size()));
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        // Bytes outside 0x80..0x9F, and the zero entries within it, become the code point of the
        // same value.
        if (b >= 0x80 && b <= 0x9F && kHighControls[b - 0x80] != 0)
            out.append(QChar(kHighControls[b - 0x80]));
        else
            out.append(QChar(char16_t(b)));
    }
    return out;
}

QByteArray EncodeWindows1252(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            out.append(char(u));
            continue;
        }
        char mapped = '?';
        for (size_t k = 0; k < kHighControls.size(); ++k) {
            // A zero entry matches only the C1 control of its own byte, so those code points
            // encode back to that byte.
            if (kHighControls[k] == u || (kHighControls[k] == 0 && u == 0x80 + k)) {
                mapped = char(0x80 + k);
                break;
            }
        }
        // Any surrogate gives '?'; a valid pair is consumed whole.
        if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i; // one '?' for the whole character
        out.append(mapped);
    }
    return out;
}

QString ToQString(std::string_view bytes)
{
    if (IsValidUtf8(bytes)) {
        // QString::fromUtf8 drops a leading byte-order mark; a stored text keeps it.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        return decoder.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    }
    return DecodeWindows1252(bytes);
}

std::string FromQString(const QString &text)
{
    // toStdString encodes as UTF-8.
    return text.toStdString();
}

} // namespace AnsiText

std::string TrimAnsiString(std::string_view text)
{
    size_t begin = 0;
    size_t end = text.size();
    // Empty or all-blank input gives an empty string.
    while (begin < end && static_cast<unsigned char>(text[begin]) <= 32)
        ++begin;
    while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 32)
        --end;
    return std::string(text.substr(begin, end - begin));
}
