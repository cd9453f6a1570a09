#pragma once

#include <cstdint>

// Conversions shared by the tests that turn a stored value into a bike command.

// Oxygen uptake in tenths of l/min to watts (and the manual test's force value), truncated.
int32_t OxygenTenthsToWatts(uint32_t tenthsLitre);
// Oxygen uptake in ml/kg/min at this body weight to watts, truncated.
int32_t OxygenPerKgToWatts(uint32_t mlPerKg, float weight);
// The way back, for drawing what was measured: watts (or the manual test's force) as
// the oxygen uptake they stand for, in l/min, and in ml/kg/min at this body weight.
double WattsToOxygenLitres(double watts);
double WattsToOxygenPerKg(double watts, double weight);
// One second's share of the energy spent at this power, kcal (the manual test's form).
double EnergyPerSecond(int32_t watts);
// Never command a negative workload.
inline int32_t NotNegative(int32_t value) { return value < 0 ? 0 : value; }
