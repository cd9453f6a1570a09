#include "core/CKytConversions.h"

CKytConversions &CKytConversions::Instance()
{
    static CKytConversions conversions;
    return conversions;
}

void CKytConversions::CmToFeetInches(int32_t cm, int32_t &feet, int32_t &inches) const
{
    // The factors are double quotients; the arithmetic runs in extended precision,
    // truncating toward zero at each conversion to an integer.
    static const double perFoot = 1.0 / 30.48;
    static const double perInch = 1.0 / 2.54;
    const long double footCm = 30.48;

    feet = int32_t(static_cast<long double>(cm) * perFoot);
    inches = int32_t((static_cast<long double>(cm) - feet * footCm) * perInch + 0.5L);
    if (inches == 12) {
        ++feet;
        inches = 0;
    }
}
