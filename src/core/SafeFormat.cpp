/*
 * Expands a printf-style format against typed arguments so that the format never decides what
 * memory is read. Format parses each directive into a Spec with clamped width and precision and
 * hands the next argument to Convert. Convert either pads a Qt string itself or rebuilds a plain C
 * directive through CSpec and runs snprintf on a value cast to exactly the type that directive
 * expects. Directives without a known conversion or a remaining argument are copied as written and
 * use up no argument.
 */
#include "core/SafeFormat.h"

#include "core/AnsiText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace SafeFormat {

Arg::Arg(const std::string &bytes) : m_value(AnsiText::ToQString(bytes)) {}

namespace {

// Large enough for any sensible layout, small enough that "%99999999d" costs nothing.
constexpr int kMaxWidth = 512;
// Format clamps precision at 64, as it clamps width at 512, which keeps every snprintf result
// inside FromPrintf's buffer.
constexpr int kMaxPrecision = 64;

struct Spec
{
    QString flags;
    int width = -1;
    int precision = -1;
    QChar conversion;
};

// Pads with spaces up to the width: on the right under '-', on the left otherwise, so "ab" at
// width 5 gives "   ab"; the '0' flag is not applied here.
QString Pad(QString text, const Spec &spec)
{
    if (spec.width > text.size()) {
        const QString fill(spec.width - text.size(), QLatin1Char(' '));
        text = spec.flags.contains(QLatin1Char('-')) ? text + fill : fill + text;
    }
    return text;
}

QString FromPrintf(const std::string &cFormat, auto value)
{
    // The buffer is 976 bytes, and even the widest %f of a double with precision 64 fits within
    // width 512. snprintf returns the length it wanted, so the copy is capped at the 975 bytes
    // actually written.
    char buffer[kMaxWidth + kMaxPrecision + 400];
    const int n = std::snprintf(buffer, sizeof buffer, cFormat.c_str(), value);
    if (n < 0)
        return {};
    return QString::fromLatin1(buffer, std::min<int>(n, int(sizeof buffer) - 1));
}

std::string CSpec(const Spec &spec, const char *length, char conversion)
{
    // Flags come only from "-+ #0", so flags "-0", width 8 and precision 2 with "ll" and 'd' give
    // "%-08.2lld".
    std::string out = "%" + spec.flags.toStdString();
    if (spec.width >= 0)
        out += std::to_string(spec.width);
    if (spec.precision >= 0)
        out += "." + std::to_string(spec.precision);
    return out + length + conversion;
}

QString AsText(const Arg &arg)
{
    const auto &v = arg.Value();
    if (const auto *s = std::get_if<QString>(&v))
        return *s;
    if (const auto *i = std::get_if<int64_t>(&v))
        return QString::number(*i);
    return QString::number(std::get<double>(v), 'g', 15);
}

QString Convert(const Spec &spec, const Arg &arg)
{
    const auto &v = arg.Value();
    const char c = char(spec.conversion.unicode());
    const bool isText = std::holds_alternative<QString>(v);
    switch (c) {
    case 's':
    case 'S': {
        QString text = AsText(arg);
        // Precision cuts only real text; a number passed to %s is shown in full.
        if (isText && spec.precision >= 0)
            text.truncate(spec.precision);
        return Pad(text, spec);
    }
    case 'c':
        if (isText)
            return Pad(std::get<QString>(v).left(1), spec);
        // An integer under %c becomes the UTF-16 unit of its low 16 bits, so 65 gives "A".
        if (const auto *i = std::get_if<int64_t>(&v))
            return Pad(QString(QChar(char16_t(*i & 0xFFFF))), spec);
        return Pad(AsText(arg), spec);
    case 'd':
    case 'i':
    case 'u':
    case 'x':
    case 'X':
    case 'o': {
        if (isText)
            return Pad(AsText(arg), spec);
        int64_t i;
        // A double is clamped just inside the 64-bit range and then truncated toward zero; NaN and
        // infinities give 0.
        if (const auto *d = std::get_if<double>(&v))
            i = std::isfinite(*d) ? int64_t(std::clamp(*d, -9.2e18, 9.2e18)) : 0;
        else
            i = std::get<int64_t>(v);
        // Only the flags C defines for the conversion reach snprintf.
        Spec clean = spec;
        clean.flags.remove(QLatin1Char(c == 'd' || c == 'i' ? '#' : '+'));
        if (c == 'd' || c == 'i')
            return FromPrintf(CSpec(clean, "ll", c), static_cast<long long>(i));
        // Unsigned forms of a 32-bit value, as the older programs printed them.
        const unsigned long long u = (i >= INT32_MIN && i <= UINT32_MAX) ? static_cast<uint32_t>(i)
                                                                          : static_cast<unsigned long long>(i);
        // Values from INT32_MIN to UINT32_MAX print as 32 bits, so -1 under %x gives "ffffffff";
        // wider values keep all 64 bits. The space flag, like '+', is removed for these
        // conversions.
        clean.flags.remove(QLatin1Char(' '));
        return FromPrintf(CSpec(clean, "ll", c), u);
    }
    default: { // f F e E g G a A
        if (isText)
            return Pad(AsText(arg), spec);
        double d;
        if (const auto *i = std::get_if<int64_t>(&v))
            d = double(*i);
        else
            d = std::get<double>(v);
        return FromPrintf(CSpec(spec, "", c), d);
    }
    }
}

bool IsConversion(QChar ch)
{
    // 'n' and 'p' are not in the list, so "%n" and "%p" take the copied-as-written path.
    return QStringLiteral("diuxXocsSfFeEgGaA").contains(ch);
}

} // namespace

QString Format(const QString &format, const std::vector<Arg> &args)
{
    QString out;
    // Index of the next unused argument; a directive copied as written leaves it where it is.
    size_t next = 0;
    const qsizetype n = format.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar ch = format.at(i);
        if (ch != QLatin1Char('%')) {
            out.append(ch);
            ++i;
            continue;
        }
        if (i + 1 < n && format.at(i + 1) == QLatin1Char('%')) {
            out.append(QLatin1Char('%'));
            i += 2;
            continue;
        }
        // %[flags][width][.precision][length]conversion
        Spec spec;
        qsizetype j = i + 1;
        while (j < n && QStringLiteral("-+ #0").contains(format.at(j))) {
            if (!spec.flags.contains(format.at(j)))
                spec.flags.append(format.at(j));
            ++j;
        }
        auto number = [&](int limit) {
            int value = 0;
            // Only ASCII digits are read, and each step clamps, so "%99999999d" ends with width
            // 512 and never overflows.
            while (j < n && format.at(j).isDigit() && format.at(j).unicode() < 128) {
                value = std::min(limit, value * 10 + (format.at(j).unicode() - '0'));
                ++j;
            }
            return value;
        };
        if (j < n && format.at(j).isDigit())
            spec.width = number(kMaxWidth);
        if (j < n && format.at(j) == QLatin1Char('.')) {
            ++j;
            spec.precision = number(kMaxPrecision);
        }
        // Length modifiers of C and of the Windows runtime carry no meaning here.
        while (j < n && QStringLiteral("hlLqjztwI").contains(format.at(j))) {
            if (format.at(j) == QLatin1Char('I')) {
                // In "%I64d" and "%I32d" the two digits are skipped as well, so the 'd' is
                // reached.
                if (format.mid(j + 1, 2) == QLatin1String("64") || format.mid(j + 1, 2) == QLatin1String("32"))
                    j += 2;
            }
            ++j;
        }
        if (j >= n || !IsConversion(format.at(j)) || next >= args.size()) {
            // Unknown, cut off, "%n", "%p", "*" or no argument left: shown as written.
            const qsizetype end = (j < n && format.at(j) != QLatin1Char('%')) ? j + 1 : j;
            // end stops before a '%' so that it starts the next directive: "%5%%" copies "%5" and
            // then emits "%".
            out.append(format.mid(i, end - i));
            i = end;
            continue;
        }
        spec.conversion = format.at(j);
        out.append(Convert(spec, args[next++]));
        i = j + 1;
    }
    return out;
}

} // namespace SafeFormat
