/*
 * Runs the WHO protocol on the Test engine. Begin sets the first workload, and Step acts on exact
 * test seconds: stage starts at 1, 240 and 480, locks at 30, 270 and 510, and the end at 720, with
 * an optional cool-down to 780. Each stage's workload comes from CalculateWorkload at the stage's
 * first second and reaches the bike through SetStageWorkload, which stores the raw value but
 * commands it clamped at zero. SetWorkload lets the supervisor replace a stage's value within its
 * opening window, and each stage's heart rate is the 15 s average taken at 240, 480 and 720.
 */
#include "testengine/WHOTest.h"

#include "ergometer/Bike.h"
#include "testengine/WorkloadConversions.h"

namespace {

constexpr double kOxygenFractions[3] = {0.5, 0.65, 0.8};
constexpr double kHeartRateFractions[3] = {0.69, 0.78, 0.88};
constexpr uint32_t kMaximumWorkload = 700;

// Seconds 0 to 239 give stage 0 and 240 to 479 stage 1; 480 and everything later, cool-down
// included, give stage 2.
int StageOf(int32_t second)
{
    if (second < 240)
        return 0;
    if (second < 480)
        return 1;
    return 2;
}

} // namespace

int32_t RoundToFive(int32_t n)
{
    // C++ keeps the sign of the dividend, so -7 gives r = -2 and -5, while 13 gives r = 3 and 15.
    const int32_t r = n % 5;
    return r <= 2 ? n - r : n + (5 - r);
}

WHOTest::WHOTest(std::string portName, int32_t pedalRateReference, int32_t female, uint32_t weight, uint32_t age,
                 uint32_t height, bool cooldown, const TestEnvironment &environment)
    : Test(std::move(portName), pedalRateReference, cooldown, environment)
    , m_female(female)
    , m_weight(weight)
    , m_height(height)
    , m_age(age)
{
}

int32_t WHOTest::CalculateWorkload() const
{
    // Every intermediate value is stored as a float, as the evaluation expects.
    const float heightMetres = static_cast<float>(static_cast<double>(m_height) * 0.01);
    const float bodyMassIndex =
        static_cast<float>(static_cast<double>(m_weight) / (static_cast<double>(heightMetres) * heightMetres));
    // Worked case: 180 cm, 80 kg, age 40, male gives BMI 24.69, predicted 28.44 + 11 = 39.44,
    // stage 0 oxygen 19.72 and workload (19.72 - 3.5) / 12.35 * 80 = 105.07, truncated to 105 and
    // rounded to 105.
    float predicted = static_cast<float>(62.16 - 0.38 * static_cast<double>(m_age) - 0.75 * static_cast<double>(bodyMassIndex));
    if (m_female == 0)
        predicted = static_cast<float>(static_cast<double>(predicted) + 11.0);
    const float stageOxygen = static_cast<float>(kOxygenFractions[StageOf(CurrentSecond())] * static_cast<double>(predicted));
    // Below 3.5 the result turns negative; the cast truncates toward zero and RoundToFive keeps it
    // non-positive.
    const float workload =
        static_cast<float>((static_cast<double>(stageOxygen) - 3.5) / 12.35 * static_cast<double>(m_weight));
    return RoundToFive(static_cast<int32_t>(workload));
}

int32_t WHOTest::CalculateTargetHeartRate() const
{
    const int32_t reserve = 220 - static_cast<int32_t>(m_age);
    // Age 40: 180 * 0.69 = 124.2, truncated to 124 and rounded up to 125 in stage 0.
    return RoundToFive(static_cast<int32_t>(reserve * kHeartRateFractions[StageOf(CurrentSecond())]));
}

int32_t WHOTest::GetStageWorkload(int16_t stage) const
{
    // Stages are numbered 1 to 3 here, while the arrays and SetStageWorkload are indexed from 0.
    return stage >= 1 && stage <= 3 ? m_stageWorkloads[stage - 1] : 0;
}

uint32_t WHOTest::GetStageHeartRate(int16_t stage) const
{
    return stage >= 1 && stage <= 3 ? m_stageHeartRates[stage - 1] : 0;
}

void WHOTest::SetStageWorkload(int stage, int32_t workload)
{
    // Keeps the raw, possibly negative value for reporting; without a bike it is only stored.
    m_stageWorkloads[stage] = workload;
    if (Bike *bike = GetBike())
        bike->SetPower(NotNegative(workload));
}

bool WHOTest::SetWorkload(uint32_t request)
{
    // Reported even when the raised request is then refused.
    const auto effective = static_cast<uint32_t>(ApplyVersion3Minimum(request, kMinimumWorkloadVersion3, 0).Workload);
    if (effective > kMaximumWorkload || m_locked)
        return false;

    // Compared wide: a computed stage workload may be negative.
    const int64_t wanted = effective;
    const int32_t s = CurrentSecond();
    // Any value is accepted up to second 30; one set before second 1 is replaced when
    // StartStage(0) recomputes the workload there.
    if (s <= 30) {
        SetStageWorkload(0, static_cast<int32_t>(effective));
        return true;
    }
    // "Upwards" is measured against the previous stage's workload, so within the window the value
    // may be changed again as long as it stays above that.
    if (s >= 240 && s <= 270 && wanted > m_stageWorkloads[0]) {
        SetStageWorkload(1, static_cast<int32_t>(effective));
        return true;
    }
    if (s >= 480 && s <= 510 && wanted > m_stageWorkloads[1]) {
        SetStageWorkload(2, static_cast<int32_t>(effective));
        return true;
    }
    return false;
}

bool WHOTest::Begin()
{
    m_coolingDown = false;
    m_stageWorkloads[1] = m_stageWorkloads[2] = 0;
    m_stageHeartRates[0] = m_stageHeartRates[1] = m_stageHeartRates[2] = 0;
    // Computed for the current second, so it yields stage 0's workload only when the test starts
    // before second 240.
    SetStageWorkload(0, CalculateWorkload());
    m_locked = false;
    return true;
}

void WHOTest::StartStage(int stage)
{
    m_locked = false;
    // Must run at the stage's first second, because CalculateWorkload picks its fractions by the
    // current second.
    SetStageWorkload(stage, CalculateWorkload());
    Queue(TestEvent::WorkloadUnlocked, 0);
    Queue(TestEvent::StageWorkload, m_stageWorkloads[stage]);
}

void WHOTest::StartCooldown()
{
    m_coolingDown = true;
    SetCooldownWorkload(kMinimumWorkloadVersion3);
    Queue(TestEvent::MinuteHeartRate, static_cast<int32_t>(AverageHeartRate15()));
    Queue(TestEvent::CooldownStart, static_cast<int32_t>(m_stageHeartRates[2]));
}

bool WHOTest::Step()
{
    const int32_t s = CurrentSecond();
    switch (s) {
    case 1:
        StartStage(0);
        return false;
    case 30:
    case 270:
    case 510:
        m_locked = true;
        Queue(TestEvent::WorkloadLocked, 0);
        return false;
    case 240:
    case 480: {
        const int ended = s == 240 ? 0 : 1;
        // Recorded before StartStage so that the stage just ended keeps its own 15 s average.
        m_stageHeartRates[ended] = AverageHeartRate15();
        Queue(TestEvent::MinuteHeartRate, static_cast<int32_t>(m_stageHeartRates[ended]));
        StartStage(ended + 1);
        return false;
    }
    case 720:
        m_stageHeartRates[2] = AverageHeartRate15();
        if (!HasCooldown())
            return true;
        StartCooldown();
        return false;
    default:
        break;
    }
    if (s >= 780) { // only reached in the cool-down
        Queue(TestEvent::CooldownFinish, 0);
        return true;
    }
    // Minute heart rates at 240, 480 and 720 are queued by the cases above, so this adds each
    // other whole minute.
    if (s > 0 && s % 60 == 0)
        Queue(TestEvent::MinuteHeartRate, static_cast<int32_t>(AverageHeartRate15()));
    return false;
}

TestParams::Message WHOTest::Result()
{
    const int32_t value = static_cast<int32_t>(m_stageHeartRates[2]);
    // A stop before the cool-down fails with 0; m_stoppedInCooldown keeps a stop made during the
    // cool-down from failing once m_coolingDown has been cleared.
    if (IsStopRequested() && !m_coolingDown && !m_stoppedInCooldown)
        return {TestEvent::Failed, 0};
    if (IsStopRequested() && m_coolingDown) {
        // Not completed for the screen, but a success on every later tick as well.
        m_coolingDown = false;
        m_stoppedInCooldown = true;
    }
    return {TestEvent::Passed, value};
}

void WHOTest::ForgetResultsAfter(int32_t second)
{
    // A stage's heart rate is taken at its end, second 240, 480 and 720, where the next
    // stage's workload is set.
    for (int stage = 0; stage < 3; ++stage) {
        // Example: second 300 keeps stage 0's heart rate and stage 1's workload, and clears stage
        // 1's heart rate together with stage 2's workload and heart rate.
        if (240 * (stage + 1) <= second)
            continue;
        m_stageHeartRates[stage] = 0;
        if (stage + 1 < 3)
            m_stageWorkloads[stage + 1] = 0;
    }
}
