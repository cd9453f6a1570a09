/*
 * Runs the Astrand test second by second. Step sums the heart rate over seconds 55 to 59, 115 to
 * 119 and 175 to 179, optionally lets AutomaticControl suggest rises from those minute means, and
 * from 60 s before the end checks whether the heart rate is steady. If the 15-s mean at the end
 * differs from the one 60 s earlier by more than the tolerance, the test gets 60 s more, and every
 * fifth second is then compared. A steady state either ends the test or, with cool-down, sets the
 * bike to 0 for another 60 s. Result judges the steady heart rate against the workload's window
 * for that sex.
 */
#include "testengine/AstrandTest.h"

#include "ergometer/Bike.h"

#include <cstdlib>

namespace {

struct Window
{
    int32_t Low;
    int32_t High;
};

// Indexed by workload / 150 - 2 (men, 300 to 1500) and workload / 75 - 4 (women, 300 to 900).
constexpr Window kMenWindows[] = {
    {118, 140}, {118, 160}, {118, 170}, {118, 170}, {118, 170},
    {120, 170}, {120, 170}, {124, 170}, {130, 170},
};
constexpr Window kWomenWindows[] = {
    {118, 148}, {118, 158}, {118, 170}, {118, 170}, {120, 170},
    {120, 170}, {120, 170}, {120, 170}, {128, 170},
};

// female 0 means the men's grid; any other value means the women's. Each grid has nine loads
// (steps of 150 up to 1500, or of 75 up to 900), one for each row of its table.
bool OnGrid(int32_t female, int32_t workload)
{
    if (female == 0)
        return workload >= 300 && workload <= 1500 && workload % 150 == 0;
    return workload >= 300 && workload <= 900 && workload % 75 == 0;
}

} // namespace

AstrandTest::AstrandTest(std::string portName, int32_t pedalRateReference, int32_t female, int32_t age,
                         bool automatic, bool cooldown, const TestEnvironment &environment)
    : Test(std::move(portName), pedalRateReference, cooldown, environment)
    , m_female(female)
    , m_age(age)
    , m_automatic(automatic)
{
}

AstrandTest::~AstrandTest() = default;

bool AstrandTest::SetWorkload(int32_t workload)
{
    // Changes are refused once the last three minutes begin: with the default duration of 360, any
    // call after second 180 fails.
    if (CurrentSecond() > m_duration - 180 || !OnGrid(m_female, workload))
        return false;
    m_workload = workload;
    if (Bike *bike = GetBike())
        bike->SetPowerKpm(workload);
    return true;
}

void AstrandTest::GetHeartRateRange(int32_t &low, int32_t &high, int32_t female, int32_t workload) const
{
    if (!OnGrid(female, workload))
        return;
    // Examples: a man at 750 uses row 750 / 150 - 2 = 3, {118, 170}; a woman at 375 uses row 375 /
    // 75 - 4 = 1, {118, 158}.
    const Window &window = female == 0 ? kMenWindows[workload / 150 - 2] : kWomenWindows[workload / 75 - 4];
    low = window.Low;
    high = window.High;
}

bool AstrandTest::LimitIncrease(int32_t &increase) const
{
    const int32_t maximum = m_female == 0 ? 1500 : 900;
    // Example: a man at 1350 asking for 300 gets an increase of 150 and false; at 1500 the
    // increase becomes 0.
    if (m_workload + increase > maximum) {
        increase = maximum - m_workload;
        return false;
    }
    return true;
}

bool AstrandTest::Begin()
{
    SetWorkload(m_workload);
    m_coolingDown = false;
    m_windowLow = 0;
    m_windowHigh = 0;
    m_automaticDone = false;
    return true;
}

void AstrandTest::RiseDue(int32_t rise)
{
    // Only announced: the supervisor decides whether to change the workload.
    LimitIncrease(rise);
    if (rise > 0)
        Queue(TestEvent::ControlRise, rise);
    else
        Queue(TestEvent::ControlAtMaximum, 0);
}

void AstrandTest::AutomaticControl(int32_t s)
{
    const bool older = m_age > 55;
    // Thresholds t1 to t5 are 90, 95, 100, 105 and 110 for someone over 55, and 100 to 120
    // otherwise.
    const int32_t t1 = older ? 90 : 100;
    const int32_t t2 = t1 + 5;
    const int32_t t3 = t1 + 10;
    const int32_t t4 = t1 + 15;
    const int32_t t5 = t1 + 20;

    if (s == 1) {
        Queue(TestEvent::ControlStart, 0);
    } else if (s == 60) {
        // The /= turns the five-reading sum into its mean in place, so the checks at 120 and 180
        // read it as a mean.
        const int32_t m1 = m_minuteSums[0] /= 5;
        if (m1 < t1) {
            RiseDue(300);
        } else if (m1 <= t2) {
            RiseDue(150);
        } else if (m1 >= t5) {
            Queue(TestEvent::ControlDone, 0);
            m_automaticDone = true;
        } else {
            Queue(TestEvent::ControlKeep, 0);
        }
    } else if (s == 120) {
        const int32_t m1 = m_minuteSums[0];
        const int32_t m2 = m_minuteSums[1] /= 5;
        if (m2 < t3 && m2 - m1 < 10)
            RiseDue(300);
        else if (t1 <= m2 && m2 <= t4 && m2 - m1 < 15)
            RiseDue(150);
        else
            Queue(TestEvent::ControlKeep, 0);
    } else if (s == 180) {
        const int32_t m2 = m_minuteSums[1];
        const int32_t m3 = m_minuteSums[2] /= 5;
        // Example for someone 55 or younger: m2 of 110 and m3 of 113 is below 120 and rose by less
        // than 5, so 150 more is suggested and the test gets 60 s more.
        if (m3 < t5 && m3 - m2 < 5) {
            RiseDue(150);
            ExtendDuration();
        } else {
            Queue(TestEvent::ControlDone, 0);
            m_automaticDone = true;
        }
    }
}

bool AstrandTest::SteadyStateFound(int32_t s)
{
    if (!HasCooldown())
        return true;
    m_coolingDown = true;
    if (Bike *bike = GetBike())
        bike->SetPowerKpm(0);
    GetHeartRateRange(m_windowLow, m_windowHigh, m_female, m_workload);
    Queue(TestEvent::MinuteHeartRate, static_cast<int32_t>(AverageHeartRate15()));
    Queue(TestEvent::CooldownStart, m_steadyHeartRate);
    m_duration = s;
    return false;
}

bool AstrandTest::Step()
{
    const int32_t s = CurrentSecond();
    const int32_t heartRate = RunningSample().HeartRate;
    const int32_t tolerance = HeartRateTolerance();

    // Each sum takes the five readings just before a minute mark; AutomaticControl divides it by 5
    // at second 60, 120 or 180.
    if (s >= 55 && s <= 59)
        m_minuteSums[0] += heartRate;
    else if (s >= 115 && s <= 119)
        m_minuteSums[1] += heartRate;
    else if (s >= 175 && s <= 179)
        m_minuteSums[2] += heartRate;

    if (m_automatic && !m_automaticDone)
        AutomaticControl(s);

    if (m_coolingDown) {
        if (s >= m_duration + 60) {
            Queue(TestEvent::CooldownFinish, 0);
            return true;
        }
        return false;
    }

    const int32_t mean = static_cast<int32_t>(AverageHeartRate15());
    if (s == m_duration - 60) {
        m_steadyHeartRate = mean;
    } else if (s > m_duration - 60 && s % 5 == 0) {
        m_fiveSecondMeans.push_back(mean);
        ++m_fiveSecondCount;
        // Once prolonged, every fifth second compares with the mean of 60 s before.
        if (m_prolonged && std::abs(mean - m_fiveSecondMeans[static_cast<size_t>(m_fiveSecondCount - 13)]) <= tolerance) {
            m_steadyHeartRate = mean;
            return SteadyStateFound(s);
        }
    } else if (s == m_duration - 180) {
        Queue(TestEvent::WorkloadLocked, 0);
    }

    if (s == m_duration) {
        const int32_t before = m_steadyHeartRate;
        m_steadyHeartRate = mean;
        if (std::abs(mean - before) <= tolerance)
            return SteadyStateFound(s);
        // Not steady: for example, 360 becomes 420, and the five-second comparisons above take
        // over.
        m_duration += 60;
        m_prolonged = true;
        Queue(TestEvent::NotSteady, m_steadyHeartRate);
    }

    if (s > 0 && s % 60 == 0)
        Queue(TestEvent::MinuteHeartRate, mean);
    return false;
}

TestParams::Message AstrandTest::Result()
{
    // A stop before any cool-down has begun fails the test with 0.
    if (IsStopRequested() && !m_coolingDown && !m_stoppedInCooldown)
        return {TestEvent::Failed, 0};
    // Without a cool-down, SteadyStateFound never fetched the window, so it is fetched here.
    if (!m_coolingDown && !m_stoppedInCooldown)
        GetHeartRateRange(m_windowLow, m_windowHigh, m_female, m_workload);
    if (m_windowLow <= m_steadyHeartRate && m_steadyHeartRate <= m_windowHigh) {
        if (IsStopRequested() && m_coolingDown) {
            // The screen reads a stop in the cool-down as "not completed"; the result
            // itself stays the same on every later tick.
            m_coolingDown = false;
            m_stoppedInCooldown = true;
        }
        return {TestEvent::Passed, m_steadyHeartRate};
    }
    if (m_steadyHeartRate > m_windowHigh)
        return {TestEvent::HeartRateAbove, m_steadyHeartRate};
    return {TestEvent::HeartRateBelow, m_steadyHeartRate};
}
