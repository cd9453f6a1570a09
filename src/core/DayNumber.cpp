/*
 * Converts between QDate or QDateTime and day numbers counted from 30 December 1899 in local time,
 * and computes completed ages in years from either form.
 */
#include "core/DayNumber.h"

#include <cmath>

namespace DayNumber {

namespace {

const QDate kEpoch(1899, 12, 30);
constexpr double kMsPerDay = 86400000.0;

} // namespace

double FromDate(const QDate &date)
{
    return double(kEpoch.daysTo(date));
}

double FromDateTime(const QDateTime &local)
{
    const QDateTime t = local.toLocalTime();
    // The time of day becomes the fraction: 18:00 adds 64800000 / 86400000 = 0.75.
    return FromDate(t.date()) + double(t.time().msecsSinceStartOfDay()) / kMsPerDay;
}

double Now()
{
    return FromDateTime(QDateTime::currentDateTime());
}

QDateTime ToDateTime(double day)
{
    // Negative day numbers count whole days backwards and the fraction forwards,
    // as the Windows format does: -1.25 is 29 December 1899, 06:00.
    const double whole = std::trunc(day);
    const double fraction = std::fabs(day - whole);
    qint64 ms = qint64(std::llround(fraction * kMsPerDay));
    qint64 days = qint64(whole);
    // A fraction that rounds up to a full day, such as 2.9999999999, becomes day 3 at 00:00.
    if (ms >= qint64(kMsPerDay)) {
        ms -= qint64(kMsPerDay);
        days += (day < 0 ? -1 : 1);
    }
    return QDateTime(kEpoch.addDays(days), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

QDate ToDate(double day)
{
    return ToDateTime(day).date();
}

int AgeInYears(const QDate &birth, const QDate &at)
{
    int years = at.year() - birth.year();
    // A year counts only once the birth month and day are reached: born 15 June 1990, on 14 June
    // 2020 gives 29.
    if (at.month() < birth.month() || (at.month() == birth.month() && at.day() < birth.day()))
        --years;
    return years;
}

int AgeInYears(double birthDay, double atDay)
{
    return AgeInYears(ToDate(birthDay), ToDate(atDay));
}

} // namespace DayNumber
