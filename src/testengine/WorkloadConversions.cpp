#include "testengine/WorkloadConversions.h"

int32_t OxygenTenthsToWatts(uint32_t tenthsLitre)
{
    return static_cast<int32_t>(static_cast<double>(tenthsLitre) * 7.017543859649123); // 400/57
}

int32_t OxygenPerKgToWatts(uint32_t mlPerKg, float weight)
{
    return static_cast<int32_t>(static_cast<double>(mlPerKg) * static_cast<double>(weight) * 0.07017543859649122); // 4/57
}

double WattsToOxygenLitres(double watts)
{
    return watts * 57.0 / 4000.0; // a tenth of a litre each 400/57 W
}

double WattsToOxygenPerKg(double watts, double weight)
{
    return watts * 57.0 / (4.0 * weight);
}

double EnergyPerSecond(int32_t watts)
{
    // 0.014331 kcal a minute is the work of one watt; the body spends five times the work.
    return static_cast<double>(watts) * 0.014331 * 100.0 * 0.05 / 60.0;
}
