#pragma once

#include <cstdint>

// The plus/minus workload value of the test and training pages, in whole units. The value
// stays within [minimum, maximum]; steps are never 0 (a step of 0 keeps the one before).
class WorkloadStepper
{
public:
    // max < min changes the steps only. The value goes down to a multiple of the small
    // step and into the range. True when the value changed.
    bool SetRange(uint32_t minimum, uint32_t maximum, uint32_t small, uint32_t medium, uint32_t big);
    // Refused unless a multiple of the small step within the range.
    bool Set(uint32_t value);
    // At the maximum (minimum) nothing happens and false comes back.
    bool Increase(uint32_t step);
    bool Decrease(uint32_t step);

    uint32_t Value() const { return m_value; }
    uint32_t Minimum() const { return m_minimum; }
    uint32_t Maximum() const { return m_maximum; }
    uint32_t Small() const { return m_small; }
    uint32_t Medium() const { return m_medium; }
    uint32_t Big() const { return m_big; }

private:
    uint32_t m_value = 0;
    uint32_t m_minimum = 0;
    uint32_t m_maximum = 0;
    uint32_t m_small = 1;
    uint32_t m_medium = 1;
    uint32_t m_big = 1;
};
