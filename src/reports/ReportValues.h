#pragma once

#include <QLocale>
#include <QString>

#include <cstdint>

// How the reports write their values.
namespace ReportValues {

// Fixed notation with two decimals and the locale's decimal separator, no grouping.
QString FixedTwo(double value, const QLocale &locale);
// The shortest general form, at most 15 significant digits, the locale's separator.
QString General(double value, const QLocale &locale);
// A float as the shortest text that reads back as the same float ("87.3", not
// "87.3000030517578"), then as General.
QString General(float value, const QLocale &locale);
QString Integer(int64_t value);
// As an unsigned 32-bit number ("%u").
QString Unsigned(int32_t value);

// Day "d.m.yyyy": no leading zeros, four-digit year.
QString Date(double dayNumber);

// Feet and inches, both truncated: 180 gives 5'10'', 183 6'0'', 152 4'11''.
QString FeetAndInches(int32_t centimetres);

} // namespace ReportValues
