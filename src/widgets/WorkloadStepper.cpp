/*
 * Keeps a bounded workload value with three step sizes; each method checks the range before
 * changing the value and reports whether it did. m_small is never 0, so the modulo is always
 * defined, and the unsigned arithmetic is ordered so nothing wraps.
 */
#include "widgets/WorkloadStepper.h"

#include <algorithm>

bool WorkloadStepper::SetRange(uint32_t minimum, uint32_t maximum, uint32_t small, uint32_t medium, uint32_t big)
{
    if (small != 0)
        m_small = small;
    if (medium != 0)
        m_medium = medium;
    if (big != 0)
        m_big = big;
    if (maximum < minimum)
        return false;
    m_minimum = minimum;
    m_maximum = maximum;
    // Example: value 37, small 5, range [10, 100] gives 35, but range [40, 100] gives 40.
    const uint32_t value = std::clamp(m_value - m_value % m_small, m_minimum, m_maximum);
    const bool changed = value != m_value;
    m_value = value;
    return changed;
}

bool WorkloadStepper::Set(uint32_t value)
{
    if (value % m_small != 0 || value < m_minimum || value > m_maximum)
        return false;
    m_value = value;
    return true;
}

bool WorkloadStepper::Increase(uint32_t step)
{
    if (m_value >= m_maximum)
        return false;
    // Compares the step with the room left instead of adding first, so m_value + step cannot
    // overflow; value 95, maximum 100, step 10 gives 100.
    m_value = step > m_maximum - m_value ? m_maximum : m_value + step;
    return true;
}

bool WorkloadStepper::Decrease(uint32_t step)
{
    if (m_value <= m_minimum)
        return false;
    // The same guard going down: value 12, minimum 10, step 5 gives 10 without wrapping below
    // zero.
    m_value = m_value - m_minimum < step ? m_minimum : m_value - step;
    return true;
}
