#pragma once

#include <cstdint>

// Unit conversions for the imperial units setting.
class CKytConversions
{
public:
    static CKytConversions &Instance();

    // A body height in centimetres as whole feet and rounded inches; 12 inches carry
    // into one more foot.
    void CmToFeetInches(int32_t cm, int32_t &feet, int32_t &inches) const;
};
