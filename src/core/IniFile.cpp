#include "core/IniFile.h"

#include "core/AnsiText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

constexpr QByteArrayView kUtf8Mark("\xEF\xBB\xBF", 3);
constexpr QByteArrayView kUtf16LeMark("\xFF\xFE", 2);
constexpr QByteArrayView kUtf16BeMark("\xFE\xFF", 2);

// Editors also save UTF-16 without a mark. An 8-bit file holds NULs only where a power
// cut left a run of them, never one beside each character, so the start of the file
// decides: its first character is ASCII with a zero byte beside it, and more than half
// of its first 64 characters (at least two, counted up to a NUL character) have the
// zero byte on that same side, which gives the byte order.
std::optional<IniFile::Encoding> UnmarkedUtf16(QByteArrayView bytes)
{
    constexpr qsizetype kSample = 64;
    qsizetype units = 0;
    qsizetype zeroHigh = 0;
    qsizetype zeroLow = 0;
    for (qsizetype i = 0; i + 1 < bytes.size() && units < kSample; i += 2) {
        if (bytes[i] == 0 && bytes[i + 1] == 0)
            break;
        ++units;
        zeroHigh += bytes[i + 1] == 0;
        zeroLow += bytes[i] == 0;
    }
    if (units < 2)
        return std::nullopt;
    const auto ascii = [](char c) { return uchar(c) >= 0x01 && uchar(c) <= 0x7F; };
    if (bytes[1] == 0 && ascii(bytes[0]) && 2 * zeroHigh > units)
        return IniFile::Encoding::Utf16Le;
    if (bytes[0] == 0 && ascii(bytes[1]) && 2 * zeroLow > units)
        return IniFile::Encoding::Utf16Be;
    return std::nullopt;
}

QByteArray Utf16AsUtf8(QByteArrayView bytes, IniFile::Encoding encoding)
{
    // A lone last byte is half a character.
    if (bytes.size() % 2 != 0)
        bytes.chop(1);
    QStringDecoder decoder(encoding == IniFile::Encoding::Utf16Be ? QStringDecoder::Utf16BE : QStringDecoder::Utf16LE,
                           QStringDecoder::Flag::ConvertInitialBom);
    return QString(decoder.decode(bytes)).toUtf8();
}

// Texts end at their first NUL, as they do for the Windows functions.
QByteArrayView UpToNul(QByteArrayView text)
{
    const qsizetype nul = text.indexOf('\0');
    return nul < 0 ? text : text.first(nul);
}

bool SameName(QByteArrayView a, QByteArrayView b)
{
    return a.size() == b.size() && QByteArray::fromRawData(a.data(), a.size()).compare(b, Qt::CaseInsensitive) == 0;
}

// "[name]" with blanks allowed around the name and anything after the last ']' ignored.
std::optional<QByteArray> SectionName(const QByteArray &line)
{
    const QByteArray text = line.trimmed();
    if (!text.startsWith('['))
        return std::nullopt;
    const qsizetype close = text.lastIndexOf(']');
    if (close < 1)
        return std::nullopt;
    return text.mid(1, close - 1).trimmed();
}

struct KeyLine
{
    QByteArray key;
    QByteArray value;
};

// Comments and lines without '=' are kept but never match a key.
std::optional<KeyLine> ParseKeyLine(const QByteArray &line)
{
    const QByteArray text = line.trimmed();
    if (text.isEmpty() || text.startsWith(';') || text.startsWith('#') || SectionName(text))
        return std::nullopt;
    const qsizetype eq = text.indexOf('=');
    if (eq < 0)
        return std::nullopt;
    return KeyLine{text.left(eq).trimmed(), text.mid(eq + 1).trimmed()};
}

QByteArray Unquoted(const QByteArray &value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

QByteArray OneLine(QByteArrayView text)
{
    QByteArray out = UpToNul(text).toByteArray();
    out.replace('\n', ' ');
    return out;
}

// What the reader makes of a value as it stands in a line.
QByteArray ReadBack(const QByteArray &written)
{
    return Unquoted(written.trimmed());
}

} // namespace

IniFile::IniFile(QByteArrayView content)
{
    QByteArrayView rest = content;
    QByteArray decoded;
    if (rest.startsWith(kUtf16LeMark)) {
        m_encoding = Encoding::Utf16Le;
        rest = rest.sliced(kUtf16LeMark.size());
    } else if (rest.startsWith(kUtf16BeMark)) {
        m_encoding = Encoding::Utf16Be;
        rest = rest.sliced(kUtf16BeMark.size());
    } else if (rest.startsWith(kUtf8Mark)) {
        m_encoding = Encoding::Utf8Marked;
        rest = rest.sliced(kUtf8Mark.size());
    } else if (const std::optional<Encoding> wide = UnmarkedUtf16(rest)) {
        m_encoding = *wide;
    }
    if (m_encoding == Encoding::Utf16Le || m_encoding == Encoding::Utf16Be) {
        decoded = Utf16AsUtf8(rest, m_encoding);
        rest = decoded;
    }
    m_crlf = rest.contains(QByteArrayView("\r\n"));
    while (!rest.isEmpty()) {
        const qsizetype lf = rest.indexOf('\n');
        QByteArrayView line = lf < 0 ? rest : rest.first(lf);
        rest = lf < 0 ? QByteArrayView() : rest.sliced(lf + 1);
        if (line.endsWith('\r'))
            line.chop(1);
        const QByteArrayView text = UpToNul(line);
        // A line that a NUL or the end of the file ends loses its trailing carriage
        // returns: kept, they would read as a CR LF line end once written back.
        if (text.size() < line.size() || lf < 0) {
            line = text;
            while (line.endsWith('\r'))
                line.chop(1);
        }
        m_lines.push_back(line.toByteArray());
    }
}

IniFile IniFile::Load(const QString &path, bool *exists)
{
    QFile file(path);
    const bool opened = file.open(QIODevice::ReadOnly);
    if (exists)
        *exists = opened;
    if (!opened)
        return IniFile();
    return IniFile(file.readAll());
}

std::optional<IniFile::Range> IniFile::FindSection(QByteArrayView section) const
{
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const std::optional<QByteArray> name = SectionName(m_lines[i]);
        if (!name || !SameName(*name, section))
            continue;
        size_t end = i + 1;
        while (end < m_lines.size() && !SectionName(m_lines[end]))
            ++end;
        return Range{i, end};
    }
    return std::nullopt;
}

std::optional<size_t> IniFile::FindKey(const Range &range, QByteArrayView key) const
{
    for (size_t i = range.header + 1; i < range.end; ++i) {
        const std::optional<KeyLine> line = ParseKeyLine(m_lines[i]);
        if (line && SameName(line->key, key))
            return i;
    }
    return std::nullopt;
}

std::optional<QByteArray> IniFile::Value(QByteArrayView section, QByteArrayView key) const
{
    const std::optional<Range> range = FindSection(UpToNul(section));
    if (!range)
        return std::nullopt;
    const std::optional<size_t> at = FindKey(*range, UpToNul(key));
    if (!at)
        return std::nullopt;
    return Unquoted(ParseKeyLine(m_lines[*at])->value);
}

void IniFile::SetValue(QByteArrayView section, QByteArrayView key, QByteArrayView value)
{
    const QByteArray sectionName = OneLine(section);
    const QByteArray keyName = OneLine(key);
    QByteArray text = OneLine(value);
    // Blanks at either end, or quotes around the whole, would be lost on reading.
    if (ReadBack(text) != text)
        text = '"' + text + '"';

    const std::optional<Range> range = FindSection(sectionName);
    if (!range) {
        m_lines.push_back('[' + sectionName + ']');
        m_lines.push_back(keyName + '=' + text);
        return;
    }
    if (const std::optional<size_t> at = FindKey(*range, keyName)) {
        // The key keeps its spelling from the file.
        m_lines[*at] = ParseKeyLine(m_lines[*at])->key + '=' + text;
        return;
    }
    // After the section's last non-blank line, so blank lines between sections stay.
    size_t insertAt = range->end;
    while (insertAt > range->header + 1 && m_lines[insertAt - 1].trimmed().isEmpty())
        --insertAt;
    m_lines.insert(m_lines.begin() + qsizetype(insertAt), keyName + '=' + text);
}

QByteArray IniFile::ToBytes() const
{
    const QByteArray eol = m_crlf ? QByteArray("\r\n") : QByteArray("\n");
    if (m_encoding == Encoding::Utf16Le || m_encoding == Encoding::Utf16Be) {
        const bool bigEndian = m_encoding == Encoding::Utf16Be;
        const QString wideEol = QString::fromLatin1(eol);
        QString text;
        for (const QByteArray &line : m_lines)
            text += AnsiText::ToQString(std::string_view(line.constData(), size_t(line.size()))) + wideEol;
        // Always with the mark: the next reading need not guess, whatever the values hold.
        QStringEncoder encoder(bigEndian ? QStringEncoder::Utf16BE : QStringEncoder::Utf16LE);
        return (bigEndian ? kUtf16BeMark : kUtf16LeMark).toByteArray() + QByteArray(encoder.encode(text));
    }
    QByteArray out;
    if (m_encoding == Encoding::Utf8Marked)
        out.append(kUtf8Mark);
    for (const QByteArray &line : m_lines)
        out.append(line).append(eol);
    return out;
}

namespace {

// The call QSaveFile::commit() makes before its rename; a plain QFile has none.
bool SyncToDisk(QFileDevice &file, QString *reason)
{
    int result = 0;
    do
        result = ::fdatasync(file.handle());
    while (result != 0 && errno == EINTR);
    if (result == 0)
        return true;
    *reason = QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

// The old text is read first and put back when the new one does not go in whole: the
// room it takes is the file's already, so that works on a full disk too. The new text
// counts as written once it is on the disk, as a replaced file's does: a power cut
// after a save that said so must not leave the file empty.
bool WriteInPlace(const QString &path, const QByteArray &bytes, QString *reason)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Unbuffered)) {
        *reason = file.errorString();
        return false;
    }
    const QByteArray old = file.readAll();
    if (file.seek(0) && file.write(bytes) == bytes.size() && file.resize(bytes.size())) {
        if (SyncToDisk(file, reason))
            return true;
    } else {
        *reason = file.errorString();
    }
    if (file.seek(0) && file.write(old) == old.size())
        file.resize(old.size());
    return false;
}

} // namespace

bool IniFile::Save(const QString &path, QString *error) const
{
    const QByteArray bytes = ToBytes();
    QString reason;
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        // commit() alone lets a short write through (disk full, file-size limit): the
        // flush and the size check catch it while the old file is still in place.
        const bool written = file.write(bytes) == bytes.size() && file.flush() && file.size() == bytes.size();
        if (written && file.commit())
            return true;
        reason = file.error() == QFileDevice::NoError ? QStringLiteral("The file was not written whole.")
                                                       : file.errorString();
        file.cancelWriting();
    } else if (file.error() == QFileDevice::OpenError) {
        // No temporary file could be made beside the file: the folder takes no new file.
        const QFileInfo info(path);
        const QString folder = QDir::toNativeSeparators(info.exists() ? info.canonicalPath() : info.absolutePath());
        reason = QStringLiteral("No new file can be made in the folder %1: %2").arg(folder, file.errorString());
        if (info.isFile()) {
            QString inPlace;
            if (WriteInPlace(path, bytes, &inPlace))
                return true;
            reason += QStringLiteral(". Writing the file in place failed too: ") + inPlace;
        }
    } else {
        reason = file.errorString();
    }
    if (error)
        *error = reason;
    return false;
}
