#pragma once

#include <QByteArray>
#include <QString>

#include <string>
#include <string_view>

// 8-bit texts are kept as UTF-8 in memory, so nothing is lost on the way in.
// Bytes that are not valid UTF-8 were written by older Windows programs in
// Windows-1252 and are decoded as such.
namespace AnsiText {

// Strict UTF-8: no overlongs, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view bytes);

QString DecodeWindows1252(std::string_view bytes);

// Characters Windows-1252 cannot hold become '?'.
QByteArray EncodeWindows1252(const QString &text);

// UTF-8 when the bytes are valid UTF-8, Windows-1252 otherwise.
QString ToQString(std::string_view bytes);

std::string FromQString(const QString &text);

} // namespace AnsiText

// A copy without the leading and trailing bytes whose code is 32 or less
// (compared unsigned, so 0x80..0xFF stay).
std::string TrimAnsiString(std::string_view text);
