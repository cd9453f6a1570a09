#pragma once

#include <cstdint>

// Where the Astrand evaluation gets the factor for a maximal heart rate. The data
// manager registers itself as the source; until one is registered every query fails,
// which the evaluation treats like a database that cannot run the query.
class HrFactorSource
{
public:
    // On success: true, with age and factor set to -1 and -1.0 when no row exists for
    // maxHr, else to the last matching row's values. On failure: false, arguments untouched.
    virtual bool GetHrFactor(int32_t &maxHr, int32_t &age, double &factor) = 0;

    // The registered source, or the built-in one that always fails.
    static HrFactorSource &Instance();
    // Not owned; it must outlive every evaluation. nullptr restores the built-in source.
    static void Register(HrFactorSource *source);

protected:
    ~HrFactorSource() = default;
};
