/*
 * Holds one test's choices as public fields whose setters assign and always return true, so no
 * value is range-checked here.
 */
#pragma once

#include <cstdint>

// Only a pointer to a person is held, so the forward declaration is enough.
class CKytPerson;

// The selection wizard's choices for one test. Only the person, SeatHeight, RPM
// and RampProtocolID are stored (Torvan551TestSettings).
class CKytTestSettings
{
public:
    // The person is stored as given, null included; the caller keeps it alive while this record
    // points at it.
    bool SetPerson(CKytPerson *v) { Person = v; return true; }
    bool SetSeatHeight(int32_t v) { SeatHeight = v; return true; }
    bool SetRPM(int32_t v) { RPM = v; return true; }
    bool SetRampProtocolID(int32_t v) { RampProtocolID = v; return true; }
    bool SetMaxHeartRate(int32_t v) { MaxHeartRate = v; return true; }
    bool SetStartWatt(int32_t v) { StartWatt = v; return true; }
    bool SetIncreaseWatt(int32_t v) { IncreaseWatt = v; return true; }
    bool SetWorkloadDrawMode(int32_t v) { WorkloadDrawMode = v; return true; }
    bool SetCooldown(bool v) { Cooldown = v; return true; }
    bool SetAstrandAutomatic(bool v) { AstrandAutomatic = v; return true; }
    bool SetManualMode(int32_t v) { ManualMode = v; return true; }
    bool SetHRLimit(int32_t v) { HRLimit = v; return true; }
    bool SetAstrandFitnessLevel(int32_t v) { AstrandFitnessLevel = v; return true; }

    CKytPerson *Person = nullptr; // not owned
    int32_t SeatHeight = 0;
    // RPM starts at 50 and HRLimit at 130; every other number starts at 0.
    int32_t RPM = 50;
    int32_t MaxHeartRate = 0;
    int32_t RampProtocolID = 0;
    int32_t StartWatt = 0;
    int32_t IncreaseWatt = 0;
    int32_t WorkloadDrawMode = 0;
    bool Cooldown = false;
    bool AstrandAutomatic = false;
    int32_t ManualMode = 0;
    int32_t HRLimit = 130;
    int32_t AstrandFitnessLevel = 0;
};
