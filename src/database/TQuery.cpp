/*
 * Implements TField's value conversions, the bounded blob reader and the parameter map that every
 * query shares. A TField holds one cell as null, integer, real, text or blob and converts it on
 * demand; each failed conversion throws EConvertError naming the value and the field. TBlobStream
 * copies the blob bytes once and reads them through a position kept inside the blob. TQuery stores
 * parameters under upper-case names so lookups ignore case. Raise records the message in LastError
 * before throwing.
 */
#include "database/TQuery.h"

#include "core/AnsiText.h"
#include "core/DayNumber.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Only ASCII a to z are changed; other bytes, including those of non-ASCII UTF-8, stay as they
// are.
std::string Upper(const std::string &name)
{
    std::string out = name;
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return char(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c); });
    return out;
}

bool IsDayNumber(double day)
{
    // The range is half-open: kFirstDay is accepted and kDayAfterLast is not. NaN and infinities
    // already fail isfinite.
    return std::isfinite(day) && day >= TField::kFirstDay && day < TField::kDayAfterLast;
}

} // namespace

// --- TField --------------------------------------------------------------------

void TField::CannotConvert(const char *form) const
{
    // For example, a text abc in a field Age gives: 'abc' of field Age is not a valid integer
    // value.
    throw EConvertError("'" + AsString().toStdString() + "' of field " + m_name + " is not a valid " + form);
}

QString TField::AsString() const
{
    struct Visitor
    {
        QString operator()(std::monostate) const { return QString(); }
        QString operator()(int64_t v) const { return QString::number(v); }
        // Fifteen significant digits, so 0.1 prints as 0.1 rather than with a binary rounding
        // tail.
        QString operator()(double v) const { return QString::number(v, 'g', 15); }
        QString operator()(const QString &v) const { return v; }
        QString operator()(const QByteArray &v) const
        {
            return AnsiText::ToQString(std::string_view(v.constData(), size_t(v.size())));
        }
    };
    return std::visit(Visitor{}, m_value);
}

int32_t TField::AsInteger() const
{
    constexpr int64_t lowest = std::numeric_limits<int32_t>::min();
    constexpr int64_t highest = std::numeric_limits<int32_t>::max();
    if (IsNull())
        return 0;
    if (const auto *v = std::get_if<int64_t>(&m_value)) {
        // The 64-bit value must fit into int32_t; 3000000000 raises rather than wrapping.
        if (*v < lowest || *v > highest)
            CannotConvert("integer value");
        return int32_t(*v);
    }
    if (const auto *v = std::get_if<double>(&m_value)) {
        // The range is checked on the rounded value, and lround rounds halves away from zero: 2.5
        // gives 3 and -2.5 gives -3.
        if (!std::isfinite(*v) || std::round(*v) < double(lowest) || std::round(*v) > double(highest))
            CannotConvert("integer value");
        return int32_t(std::lround(*v));
    }
    if (const auto *v = std::get_if<QString>(&m_value)) {
        bool ok = false;
        // Only decimal is accepted, after trimming, so " 42 " gives 42 while "4.2" or "0x10"
        // raise.
        const int value = v->trimmed().toInt(&ok, 10);
        if (!ok)
            CannotConvert("integer value");
        return value;
    }
    // Reached only by a blob, which has no integer form.
    CannotConvert("integer value");
}

double TField::AsDateTime() const
{
    if (IsNull())
        return 0.0;
    double day = 0.0;
    if (const auto *v = std::get_if<int64_t>(&m_value)) {
        day = double(*v);
    } else if (const auto *v = std::get_if<double>(&m_value)) {
        day = *v;
    } else if (const auto *v = std::get_if<QString>(&m_value)) {
        const QString text = v->trimmed();
        // The ISO form with optional milliseconds is tried first, then the space-separated form. A
        // text carrying an offset or Z is turned into local time before the day number is taken.
        QDateTime t = QDateTime::fromString(text, Qt::ISODateWithMs);
        if (!t.isValid())
            t = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        if (t.isValid() && t.timeSpec() != Qt::LocalTime)
            t = t.toLocalTime();
        bool number = false;
        if (t.isValid())
            day = DayNumber::FromDateTime(t);
        else
            day = text.toDouble(&number);
        if (!t.isValid() && !number)
            CannotConvert("date and time");
    } else {
        CannotConvert("date and time");
    }
    // Numbers from any source must lie in the older engine's range, or the conversion raises.
    if (!IsDayNumber(day))
        CannotConvert("date and time");
    return day;
}

bool TField::AsBoolean() const
{
    if (IsNull())
        return false;
    if (const auto *v = std::get_if<int64_t>(&m_value))
        return *v != 0;
    if (const auto *v = std::get_if<double>(&m_value))
        return *v != 0.0;
    if (const auto *v = std::get_if<QString>(&m_value)) {
        // Matching ignores case and surrounding blanks. A text in neither list, such as "maybe",
        // falls through to the error, and so does a blob.
        const QString text = v->trimmed().toUpper();
        for (const char *yes : {"TRUE", "T", "YES", "Y", "1"})
            if (text == QLatin1String(yes))
                return true;
        for (const char *no : {"FALSE", "F", "NO", "N", "0", ""})
            if (text == QLatin1String(no))
                return false;
    }
    CannotConvert("boolean value");
}

QByteArray TField::BlobBytes() const
{
    // A number or a text where a blob belongs (an added column filled with 0) is no blob.
    if (const auto *v = std::get_if<QByteArray>(&m_value))
        return *v;
    return QByteArray();
}

// --- TBlobStream ---------------------------------------------------------------

int64_t TBlobStream::Seek(int64_t offset)
{
    // The position is clamped to 0..Size: Seek(-5) gives 0, and Seek(Size + 3) gives Size.
    m_position = std::clamp<int64_t>(offset, 0, Size());
    return m_position;
}

int64_t TBlobStream::Read(void *buffer, int64_t count)
{
    // For example, with Size 10, position 8 and count 5, it copies 2 bytes and leaves the position
    // at 10; a negative count copies nothing.
    const int64_t n = std::clamp<int64_t>(count, 0, Size() - m_position);
    if (n > 0)
        std::memcpy(buffer, m_bytes.constData() + m_position, size_t(n));
    m_position += n;
    return n;
}

QByteArray TBlobStream::ReadAll(const TField &field)
{
    TBlobStream stream(field);
    QByteArray bytes(qsizetype(stream.Size()), '\0');
    stream.Seek(0);
    // The array is cut to the number of bytes Read actually returned.
    bytes.resize(qsizetype(stream.Read(bytes.data(), stream.Size())));
    return bytes;
}

// --- TQuery --------------------------------------------------------------------

TParam &TQuery::ParamByName(const std::string &name)
{
    // operator[] creates a parameter with an empty text when the name is new, so setting a value
    // needs no earlier declaration.
    return m_params[Upper(name)];
}

const TParam *TQuery::FindParam(const std::string &name) const
{
    // Unlike ParamByName, this never adds an entry, so a missing name stays detectable.
    const auto it = m_params.find(Upper(name));
    return it == m_params.end() ? nullptr : &it->second;
}

void TQuery::Raise(const std::string &message)
{
    m_lastError = message;
    throw EDatabaseError(message);
}
