/*
 * Turns report values into text: numbers through a copy of the given locale without group
 * separators, dates through DayNumber, heights into feet and inches.
 */
#include "reports/ReportValues.h"

#include "core/DayNumber.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace {

QLocale Ungrouped(const QLocale &locale)
{
    QLocale plain = locale;
    // With grouping off, 1234.5 prints as 1234.50 rather than 1,234.50 in an English locale.
    plain.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return plain;
}

} // namespace

QString ReportValues::FixedTwo(double value, const QLocale &locale)
{
    // No "-0.00" for a value that rounds to nothing.
    if (std::isfinite(value) && std::fabs(value) < 0.005)
        value = 0.0;
    return Ungrouped(locale).toString(value, 'f', 2);
}

QString ReportValues::General(double value, const QLocale &locale)
{
    if (value == 0.0)
        value = 0.0; // drops the sign of -0
    return Ungrouped(locale).toString(value, 'g', 15);
}

QString ReportValues::General(float value, const QLocale &locale)
{
    if (!std::isfinite(value))
        return General(double(value), locale);
    char text[64];
    // to_chars gives the shortest digits that read back as the same float; strtod turns them into
    // the nearest double, so 87.3f prints as 87.3.
    const auto result = std::to_chars(text, text + sizeof text, value);
    *result.ptr = '\0';
    return General(std::strtod(text, nullptr), locale);
}

QString ReportValues::Integer(int64_t value)
{
    return QString::number(value);
}

QString ReportValues::Unsigned(int32_t value)
{
    return QString::number(static_cast<uint32_t>(value));
}

QString ReportValues::Date(double dayNumber)
{
    return DayNumber::ToDate(dayNumber).toString(QStringLiteral("d.M.yyyy"));
}

QString ReportValues::FeetAndInches(int32_t centimetres)
{
    const auto feet = static_cast<int64_t>(double(centimetres) * (1.0 / 30.48));
    // Inches work in hundredths of a centimetre: 180 cm is 18000, 18000 % 3048 is 2760, and 2760 /
    // 254 is 10, giving 5'10''; 64-bit arithmetic keeps the multiplication from overflowing.
    const int64_t inches = (int64_t(centimetres) * 100 % 3048) / 254;
    return QStringLiteral("%1'%2''").arg(feet).arg(inches);
}
