/*
 * Implements the shared numeric helpers: minutes.seconds packing, clamped truncation, a
 * range-checked float store, and the sex text of a record's person.
 */
#include "analysis/AnalyzeMath.h"

#include "core/AnsiText.h"
#include "core/CKytBaseTest.h"
#include "core/CKytPerson.h"

#include <cmath>
#include <limits>

namespace AnalyzeMath {

float MinutesSeconds(int32_t seconds)
{
    // The cast to unsigned makes a negative count wrap, so -1 gives 4294967295 s and a large
    // positive minute part.
    const uint32_t s = uint32_t(seconds);
    return float(double(s / 60u) + double(s % 60u) * 0.01);
}

int32_t TruncateToInt(double value)
{
    if (std::isnan(value))
        return 0;
    // These bounds are checked before the cast, because converting an out-of-range double to
    // int32_t is undefined.
    if (value >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    return int32_t(value);
}

bool StoreFloat(double value, float &out)
{
    if (!std::isfinite(value) || std::fabs(value) > double(std::numeric_limits<float>::max()))
        return false;
    out = float(value);
    return true;
}

std::string SexText(const CKytBaseTest &record)
{
    const CKytPerson *person = record.GetPerson();
    return person ? AnsiText::FromQString(person->Sex) : std::string();
}

} // namespace AnalyzeMath
