#pragma once

#include <cstdint>

class TorvanInterface;

// The device object that the tests and the training screen use. Getters return what
// the worker last read; setters only queue a command, so they never block.
class Bike
{
public:
    virtual ~Bike() = default;

    virtual int32_t GetStatus() = 0;
    virtual int32_t GetRpm() = 0;
    virtual int32_t GetPulse() = 0;
    virtual int32_t GetPower() = 0;
    virtual int32_t GetForce() = 0;
    virtual void SetRpmReference(int32_t rpm) = 0;
    virtual void SetPower(int32_t watts) = 0;
    virtual void SetForce(int32_t force) = 0;
    virtual void SetPulseReference(int32_t bpm) = 0;
    virtual void SetPowerKpm(int32_t kpmPerMin) = 0;
    virtual void SetLedMet(bool on) = 0;
    // Still owned by the device object; null when it has none.
    virtual TorvanInterface *GetInterface() = 0;
};
