/*
 * Converts a float to a 32-bit integer by truncating toward zero, with NaN and out-of-range values
 * handled before the cast.
 */
#include "core/TestRecords.h"

#include <cmath>
#include <limits>

int32_t CKytPWC::TruncateToInt(float v)
{
    if (std::isnan(v))
        return 0;
    // -2.7 gives -2; 3e9 is clamped to the maximum.
    const double t = std::trunc(double(v));
    if (t <= double(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    if (t >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return int32_t(t);
}
