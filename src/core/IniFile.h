#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>
#include <vector>

// An initialisation file read and written the way Windows' profile functions do it:
// sections in square brackets, "key=value" lines, names matched without regard to
// ASCII letter case, the first of duplicate sections or keys wins. A write changes the
// value in place or appends the key to its section (creating the section at the end),
// and every other line - comments, unknown sections and keys, blank lines - stays as
// it was. Values are bytes; what they encode is the caller's business, except in a
// UTF-16 file (below).
class IniFile
{
public:
    // How the file came: 8-bit bytes as they are, UTF-8 behind its byte-order mark, or
    // UTF-16.
    enum class Encoding
    {
        Bytes,
        Utf8Marked,
        // "Unicode" and "Unicode big endian" as Windows editors save them, with or
        // without the mark. The lines are held as UTF-8; a line that is not valid UTF-8
        // is taken as Windows-1252 when written.
        Utf16Le,
        Utf16Be,
    };

    IniFile() = default;
    // Splits at line feeds; a carriage return before one is dropped, and so are those at
    // the end of the file. A leading UTF-8, UTF-16LE or UTF-16BE byte-order mark chooses
    // the encoding, which a write keeps. Without a mark the file is UTF-16 only when its
    // start shows it beyond doubt: the first character ASCII with a zero byte beside it,
    // and more than half of the first 64 characters with the zero byte on that side,
    // which gives the byte order; it is written back with the mark of that order. UTF-16
    // drops a lone last byte. A line ends at its first NUL character (a power cut can
    // leave a run of them), carriage returns before it included; the rest of the line
    // is not written back.
    explicit IniFile(QByteArrayView content);

    // The file's content, or an empty file when it cannot be read. `exists` tells
    // whether there was a file to read.
    static IniFile Load(const QString &path, bool *exists = nullptr);

    // The value with blanks around it trimmed and one pair of surrounding quotes
    // (both " or both ') removed; nullopt when the section or key is missing. Names
    // end at a NUL, as the Windows functions' texts do.
    std::optional<QByteArray> Value(QByteArrayView section, QByteArrayView key) const;

    // The value reads back as given: it is put in double quotes when blanks at its
    // ends or quotes around it would otherwise be lost. Line feeds would start new
    // lines, so they become blanks. Names and value end at a NUL.
    void SetValue(QByteArrayView section, QByteArrayView key, QByteArrayView value);

    // Lines end as the loaded file's did (CR LF when it had any), a new file's with LF;
    // in the loaded file's encoding.
    QByteArray ToBytes() const;

    // Replaces the file atomically: the old file stays whole when anything fails. A
    // folder that takes no new file while the file in it may be written (only the file
    // was opened to this account) gets the file written in place, as Windows does; its
    // old text is put back when that write fails. Either way the new text is synced to
    // the disk before the save counts. On failure `error` gets the reason.
    bool Save(const QString &path, QString *error = nullptr) const;

    const std::vector<QByteArray> &Lines() const { return m_lines; }
    Encoding FileEncoding() const { return m_encoding; }

private:
    // Index range [begin, end) of the lines after the section's header; nullopt when absent.
    struct Range
    {
        size_t header;
        size_t end;
    };
    std::optional<Range> FindSection(QByteArrayView section) const;
    std::optional<size_t> FindKey(const Range &range, QByteArrayView key) const;

    std::vector<QByteArray> m_lines;
    bool m_crlf = false;
    Encoding m_encoding = Encoding::Bytes;
};
