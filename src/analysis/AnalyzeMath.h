#pragma once

#include <cstdint>
#include <string>

class CKytBaseTest;

// Small numeric steps shared by the evaluations. Division by zero, overflow and invalid
// operations are failures here, never infinities.
namespace AnalyzeMath {

// Minutes.seconds as a float: 390 s gives 6.30. The division is unsigned.
float MinutesSeconds(int32_t seconds);

// Toward zero; NaN gives 0 and values beyond 32 bits are clamped.
int32_t TruncateToInt(double value);

// Rounds to float; false (out untouched) when the value is not finite or beyond the
// float range.
bool StoreFloat(double value, float &out);

// The person's sex as the 8-bit text the calculators compare with "M".
std::string SexText(const CKytBaseTest &record);

} // namespace AnalyzeMath
