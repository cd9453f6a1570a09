#pragma once

#include "DeviceConfig.h"

namespace ergosim {

// The ergometer's readings: power and force follow the settings, the pedal rate
// stays near its reference, and the heart rate moves (first order, 30 s) toward a
// level that rises with the workload, or toward the heart-rate reference.
class ValueModel
{
public:
    static constexpr double TimeConstantSeconds = 30.0;
    static constexpr double RestingHeartRate = 65.0;
    static constexpr double BeatsPerWatt = 0.35;

    void Reset(unsigned seed);
    void Advance(double seconds);

    void SetRpmReference(int rpm) { m_rpmReference = rpm; }
    void SetPower(int watts) { m_power = watts; }
    void SetForce(double force) { m_force = force; }
    void SetPulseReference(int bpm) { m_pulseReference = bpm; }

    int RpmReference() const { return m_rpmReference; }
    int Power() const { return m_power; }
    double Force() const { return m_force; }
    int PulseReference() const { return m_pulseReference; }

    double HeartRateTarget() const;
    double Rpm() const;
    double Pulse() const { return m_heartRate; }
    double PowerReading() const { return m_power; }
    double ForceReading() const { return m_force; }

private:
    int m_rpmReference = 60;
    int m_power = 0;
    double m_force = 0;
    int m_pulseReference = 0;
    double m_heartRate = RestingHeartRate;
    unsigned m_tick = 0;
    unsigned m_seed = 1;
};

} // namespace ergosim
