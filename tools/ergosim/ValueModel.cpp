#include "ValueModel.h"

#include <cmath>

namespace ergosim {

void ValueModel::Reset(unsigned seed)
{
    *this = ValueModel();
    m_seed = seed;
}

double ValueModel::HeartRateTarget() const
{
    if (m_pulseReference > 0)
        return m_pulseReference;
    return RestingHeartRate + BeatsPerWatt * m_power;
}

void ValueModel::Advance(double seconds)
{
    if (seconds <= 0)
        return;
    const double target = HeartRateTarget();
    m_heartRate = target + (m_heartRate - target) * std::exp(-seconds / TimeConstantSeconds);
    ++m_tick;
}

double ValueModel::Rpm() const
{
    // A pedalling person wobbles by a turn or so around the reference.
    static constexpr int wobble[] = {0, 1, 0, -1};
    return m_rpmReference + wobble[(m_tick + m_seed) % 4];
}

} // namespace ergosim
