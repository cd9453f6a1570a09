#pragma once

#include <QDate>
#include <QDateTime>

// Times are day numbers: days since 30 December 1899 in local time, the fraction
// being the time of day.
namespace DayNumber {

double FromDateTime(const QDateTime &local);
double FromDate(const QDate &date);
double Now();

// The local date and time a day number stands for (fractions of a millisecond are dropped).
QDateTime ToDateTime(double day);
QDate ToDate(double day);

// Completed years between a birth day and a day; someone born on 29 February
// completes a year on 1 March in common years. Negative when at lies before birth.
int AgeInYears(const QDate &birth, const QDate &at);
int AgeInYears(double birthDay, double atDay);

} // namespace DayNumber
