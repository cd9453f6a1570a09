/*
 * Runs a stored custom protocol one second at a time. The constructor checks the steps. Begin puts
 * the first value on the bike and places a look-ahead cursor 10 s ahead. Each Step then advances
 * the step in force and the look-ahead, and adds energy from the sampled power. When the last step
 * ends, the settings' cool-down switch chooses between a 60 s cool-down and an immediate end.
 * RewindSteps and NextStep write the same m_stepCursor and m_stepValue as Begin and Step, so a
 * preview walk belongs before Begin resets them.
 */
#include "testengine/CustomProtocol.h"

#include "core/CKytCustomProtocol.h"
#include "core/CKytSettings.h"
#include "core/TestRecords.h"
#include "ergometer/Bike.h"
#include "testengine/WorkloadConversions.h"

#include <algorithm>

namespace {

// A step's value may not exceed the entry at the protocol's mode index.
constexpr uint32_t kModeLimits[4] = {1400, 70, 200, 400};
constexpr int32_t kLookAhead = 10; // seconds
// Seconds from the cool-down's start to CooldownFinish. ForgetResultsAfter subtracts this from
// m_cooldownEnd to find where energy counting stopped.
constexpr int32_t kCooldownSeconds = 60;

} // namespace

CustomProtocol::CustomProtocol(std::string portName, int32_t pedalRateReference, CKytCustom &record, float weight,
                               const TestEnvironment &environment)
    : Test(std::move(portName), pedalRateReference, false, environment)
    , m_record(record)
    , m_protocol(record.GetProtocol())
    , m_weight(weight)
{
    // A record without a protocol cannot be run either.
    if (!m_protocol || m_protocol->Steps.empty())
        throw EInvalidProtocol();
    const int32_t mode = m_protocol->Mode;
    // A mode outside 0 to 3 has no limit entry, so its steps are not checked at all.
    if (mode >= 0 && mode <= 3) {
        for (const CKytCustomProtocol::Step &step : m_protocol->Steps)
            if (step.Duration == 0 || step.Value > kModeLimits[mode])
                throw EInvalidProtocol();
    }
}

size_t CustomProtocol::StepCount() const
{
    return m_protocol->Steps.size();
}

void CustomProtocol::RewindSteps()
{
    // The constructor refuses an empty step list, so front() is valid here.
    m_stepCursor = 0;
    const CKytCustomProtocol::Step &first = m_protocol->Steps.front();
    m_stepValue = static_cast<int32_t>(first.Value);
    m_stepTime = static_cast<int32_t>(first.Duration);
    m_firstStepDuration = static_cast<int32_t>(first.Duration);
    m_protocolEnd = false;
}

void CustomProtocol::NextStep()
{
    m_protocolEnd = false;
    // The cursor stops at StepCount. Calls past the end keep reporting the end instead of running
    // further.
    if (m_stepCursor < StepCount())
        ++m_stepCursor;
    if (m_stepCursor < StepCount()) {
        m_stepValue = static_cast<int32_t>(m_protocol->Steps[m_stepCursor].Value);
        m_stepTime = static_cast<int32_t>(m_protocol->Steps[m_stepCursor].Duration);
    } else {
        m_protocolEnd = true;
    }
}

void CustomProtocol::AddEnergy(int32_t watts)
{
    // Energy for one second at the given power. For example, 100 W adds 100 × 0.014331 × 100 ×
    // 0.05 / 60 ≈ 0.1194. A negative reading lowers the total.
    m_energy += static_cast<float>(static_cast<double>(watts) * 0.014331 * 100.0 * 0.05 * (1.0 / 60.0));
}

void CustomProtocol::ApplyStepValue(uint32_t value)
{
    Bike *bike = GetBike();
    // Before Start there is no bike, so nothing is set and no event is queued.
    if (!bike)
        return;
    const int32_t event = static_cast<int32_t>(value); // events carry the stored value
    switch (m_protocol->Mode) {
    case CKytCustomProtocol::PowerW: {
        // A step below the minimum right after another one is reported as a plain step.
        const MinimumCheck check = ApplyVersion3Minimum(value, kMinimumWorkloadVersion3, event);
        bike->SetPower(static_cast<int32_t>(check.Workload));
        // Event 22 was already queued for this request, so the workload event is left out and only
        // one event goes out.
        if (!check.Signalled)
            Queue(TestEvent::StageWorkload, event);
        break;
    }
    // Force has no version-3 minimum check; Begin refuses this mode on version 3.
    case CKytCustomProtocol::ForceN:
        bike->SetForce(event);
        Queue(TestEvent::NewForce, event);
        break;
    case CKytCustomProtocol::OxygenTenthsLitre:
        // The oxygen modes are converted to watts and sent without the version-3 minimum check.
        bike->SetPower(OxygenTenthsToWatts(value));
        Queue(TestEvent::StageWorkload, event);
        break;
    case CKytCustomProtocol::OxygenMlPerKg:
        bike->SetPower(OxygenPerKgToWatts(value, m_weight));
        Queue(TestEvent::StageWorkload, event);
        break;
    default:
        break;
    }
}

bool CustomProtocol::Begin()
{
    if (IsVersion3() && m_protocol->Mode == CKytCustomProtocol::ForceN)
        return false; // version 3 cannot brake by force

    const auto &steps = m_protocol->Steps;
    m_stepCursor = 0;
    m_lookAheadCursor = 0;
    m_stepDuration = steps.front().Duration;
    m_cooldownEnd = -1;
    m_coolingDown = false;

    // Put the look-ahead on the step in force at second 10; the count says how far into it.
    uint32_t passed = 0;
    // Example: with durations 4, 3 and 5 s, the totals 4 and 7 fit within 10 but 12 does not. The
    // cursor stops on the third step with passed 7, which gives a count of 3. If every step fits,
    // the cursor ends past the last one.
    while (m_lookAheadCursor < steps.size() && passed + steps[m_lookAheadCursor].Duration <= kLookAhead) {
        passed += steps[m_lookAheadCursor].Duration;
        ++m_lookAheadCursor;
    }
    m_lookAheadCount = kLookAhead - static_cast<int32_t>(passed);

    m_targetValue = static_cast<int32_t>(steps.front().Value);
    ApplyStepValue(steps.front().Value);
    // A first step of 1 s lasts as long as one of 2 s.
    m_secondsInStep = steps.front().Duration == 1 ? -1 : 0;
    m_energy = 0.0f;
    m_firstStepDuration = static_cast<int32_t>(steps.front().Duration);
    if (m_lookAheadCursor < steps.size())
        m_stepValue = static_cast<int32_t>(steps[m_lookAheadCursor].Value);
    return true;
}

bool CustomProtocol::Step()
{
    const int32_t s = CurrentSecond();
    const auto &steps = m_protocol->Steps;
    ++m_secondsInStep;
    ++m_lookAheadCount;

    // During cool-down no energy is added and no step changes. The test completes exactly at
    // second m_cooldownEnd.
    if (m_coolingDown) {
        if (s == m_cooldownEnd) {
            Queue(TestEvent::CooldownFinish, 0);
            return true;
        }
        return false;
    }

    AddEnergy(RunningSample().Power);

    // This excludes the negative start of a 1 s first step before the unsigned comparison.
    if (m_secondsInStep >= 0 && static_cast<uint32_t>(m_secondsInStep) == m_stepDuration) {
        ++m_stepCursor;
        if (m_stepCursor < steps.size()) {
            m_stepDuration = steps[m_stepCursor].Duration;
            m_targetValue = static_cast<int32_t>(steps[m_stepCursor].Value);
            ApplyStepValue(steps[m_stepCursor].Value);
            m_secondsInStep = 0;
        } else if (CKytSettings::Instance().Cooldown) {
            m_coolingDown = true;
            m_cooldownEnd = s + kCooldownSeconds;
            // From here IsCompleted reports true, while Step keeps returning false for 60 s.
            SetCooldownWorkload(m_targetValue);
            const int32_t mean = static_cast<int32_t>(AverageHeartRate15());
            Queue(TestEvent::MinuteHeartRate, mean);
            Queue(TestEvent::CooldownStart, mean);
            return false;
        } else {
            return true;
        }
    }

    if (m_lookAheadCursor < steps.size()) {
        const bool last = m_lookAheadCursor + 1 == steps.size();
        // The last step's span counts one extra second before the cursor passes the end and
        // m_protocolEnd turns true.
        const int64_t span = static_cast<int64_t>(steps[m_lookAheadCursor].Duration) + (last ? 1 : 0);
        if (m_lookAheadCount >= span) {
            ++m_lookAheadCursor;
            m_lookAheadCount = 0;
        }
        if (m_lookAheadCursor < steps.size())
            m_stepValue = static_cast<int32_t>(steps[m_lookAheadCursor].Value);
        m_protocolEnd = m_lookAheadCursor >= steps.size();
    } else {
        m_protocolEnd = true;
    }

    if (s > 0 && s % 60 == 0)
        Queue(TestEvent::MinuteHeartRate, static_cast<int32_t>(AverageHeartRate15()));
    return false;
}

TestParams::Message CustomProtocol::Result()
{
    // Ended calls Result on every tick after the end, so the answer has to stay the same from call
    // to call.
    if (IsStopRequested() && !m_coolingDown && !m_stoppedInCooldown)
        return {TestEvent::Failed, 0};
    if (IsStopRequested() && m_coolingDown) {
        // Not completed for the screen, but a success on every later tick as well.
        m_coolingDown = false;
        m_stoppedInCooldown = true;
    }
    return {TestEvent::Passed, static_cast<int32_t>(AverageHeartRate15())};
}

void CustomProtocol::ForgetResultsAfter(int32_t second)
{
    // Counted again over the kept seconds up to the cool-down's start, as they were counted.
    const int32_t counted = m_cooldownEnd >= 0 ? std::min(second, m_cooldownEnd - kCooldownSeconds) : second;
    m_energy = 0.0f;
    // Sample 0 is the initial one, taken before any Step, so the recount starts at second 1.
    for (const TestParams::TestData &sample : GetSamples())
        if (sample.Second >= 1 && sample.Second <= counted)
            AddEnergy(sample.Power);
}
