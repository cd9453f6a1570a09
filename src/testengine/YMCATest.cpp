/*
 * Runs the YMCA protocol on the Test engine, in kpm/min. Begin sets stage 1's fixed workload, and
 * Step acts at seconds 180, 360 and 540: it records each stage's 15 s heart rate through EndStage,
 * then picks the next workload with NextWorkload from that rate. A stage-1 rate above 110 ends the
 * test at 360 instead of 540, and an optional cool-down runs for 60 s after the last stage. During
 * the cool-down Step only waits for its end.
 */
#include "testengine/YMCATest.h"

#include "ergometer/Bike.h"

namespace {
constexpr uint32_t kMaximumWorkload = 1350;
}

YMCATest::YMCATest(std::string portName, int32_t pedalRateReference, int32_t female, bool cooldown,
                   const TestEnvironment &environment)
    : Test(std::move(portName), pedalRateReference, cooldown, environment)
    , m_female(female)
{
}

bool YMCATest::SetWorkload(uint32_t workload)
{
    if (workload > kMaximumWorkload)
        return false;
    // Without a bike it still reports success, and nothing is commanded.
    if (Bike *bike = GetBike())
        bike->SetPowerKpm(static_cast<int32_t>(workload));
    return true;
}

uint32_t YMCATest::GetStageWorkload(int16_t stage) const
{
    return stage >= 1 && stage <= 3 ? m_stageWorkloads[stage - 1] : 0;
}

uint32_t YMCATest::GetStageHeartRate(int16_t stage) const
{
    return stage >= 1 && stage <= 3 ? m_stageHeartRates[stage - 1] : 0;
}

uint32_t YMCATest::NextWorkload() const
{
    const int32_t s = CurrentSecond();
    // The heart rate of the stage just ended; Step calls EndStage before NextWorkload so that this
    // value is current.
    const uint32_t h = m_lastStageHeartRate;
    const bool woman = m_female != 0;
    if (s < 180)
        return woman ? 150 : 300;
    // Only Step's call at second 180 falls in this window; it chooses stage 2.
    if (s <= 189) {
        if (woman)
            return h < 103 ? 450 : 300;
        if (h < 90)
            return 900;
        return h <= 105 ? 750 : 600;
    }
    const uint32_t stage2 = m_stageWorkloads[1];
    if (woman) {
        if (stage2 == 300)
            return h < 123 ? 600 : 450;
        if (stage2 == 450)
            return h < 138 ? 750 : 600;
        return 0;
    }
    // Men reach stage 3 only from 600, 750 or 900, and women only from 300 or 450; any other
    // stage-2 value yields 0.
    if (stage2 != 600 && stage2 != 750 && stage2 != 900)
        return 0;
    // Example: stage 2 at 600 gives 1050 below 120, 900 from 120 to 135 and 750 above 135.
    const uint32_t low = stage2 + 450; // h below 120
    if (h < 120)
        return low;
    return h <= 135 ? low - 150 : low - 300;
}

bool YMCATest::Begin()
{
    m_cooldownEnd = -1;
    m_coolingDown = false;
    // Stage 1's value is fixed by sex; NextWorkload gives the same value before second 180.
    m_stageWorkloads[0] = m_female != 0 ? 150 : 300;
    SetWorkload(m_stageWorkloads[0]);
    return true;
}

uint32_t YMCATest::EndStage(int stage)
{
    // m_lastStageHeartRate feeds both NextWorkload and the result that Result reports.
    m_stageHeartRates[stage] = m_lastStageHeartRate = AverageHeartRate15();
    return m_lastStageHeartRate;
}

void YMCATest::StartCooldown(int32_t end)
{
    m_coolingDown = true;
    // Step ends the test when CurrentSecond equals this second exactly.
    m_cooldownEnd = end;
    SetCooldownWorkload(kMinimumWorkloadVersion3);
    Queue(TestEvent::MinuteHeartRate, static_cast<int32_t>(AverageHeartRate15()));
    Queue(TestEvent::CooldownStart, static_cast<int32_t>(m_lastStageHeartRate));
}

bool YMCATest::Step()
{
    const int32_t s = CurrentSecond();
    // No minute heart rates are queued during the cool-down; StartCooldown queues the only one.
    if (m_coolingDown) {
        if (s == m_cooldownEnd) {
            Queue(TestEvent::CooldownFinish, 0);
            return true;
        }
        return false;
    }

    if (s == 180) {
        // Stage 2 still runs, with its workload chosen from this rate as usual.
        if (EndStage(0) > 110) {
            m_endAfterStage2 = true;
            Queue(TestEvent::FinishAfterSecondStage, 0);
        }
        m_stageWorkloads[1] = NextWorkload();
        SetWorkload(m_stageWorkloads[1]);
        Queue(TestEvent::NextStageWorkload, static_cast<int32_t>(m_stageWorkloads[1]));
    } else if (s == 360) {
        EndStage(1);
        if (m_endAfterStage2) {
            if (!HasCooldown())
                return true;
            StartCooldown(420);
            return false;
        }
        m_stageWorkloads[2] = NextWorkload();
        SetWorkload(m_stageWorkloads[2]);
        Queue(TestEvent::NextStageWorkload, static_cast<int32_t>(m_stageWorkloads[2]));
    } else if (s == 540) {
        EndStage(2);
        if (!HasCooldown())
            return true;
        StartCooldown(600);
        return false;
    }

    // Also reached at 180 and at 360 when stage 3 follows; endings at 360 and 540 return before
    // this line.
    if (s > 0 && s % 60 == 0)
        Queue(TestEvent::MinuteHeartRate, static_cast<int32_t>(AverageHeartRate15()));
    return false;
}

TestParams::Message YMCATest::Result()
{
    const int32_t value = static_cast<int32_t>(m_lastStageHeartRate);
    // Only a stop before second 360 fails; a stop in stage 3 passes with the stage-2 heart rate,
    // since that is the last one recorded.
    if (IsStopRequested() && CurrentSecond() < 360 && !m_coolingDown)
        return {TestEvent::Failed, 0};
    // The screen reads a stop in the cool-down as "not completed"; the code stays 7.
    if (IsStopRequested() && m_coolingDown)
        m_coolingDown = false;
    return {TestEvent::Passed, value};
}

void YMCATest::ForgetResultsAfter(int32_t second)
{
    // A stage's heart rate is taken at its end, second 180, 360 and 540, and the next
    // stage's workload is chosen from it there.
    for (int stage = 0; stage < 3; ++stage) {
        // Example: second 200 keeps stage 1's heart rate and stage 2's workload, and clears stage
        // 2's heart rate together with stage 3's workload and heart rate.
        if (180 * (stage + 1) <= second)
            continue;
        m_stageHeartRates[stage] = 0;
        if (stage + 1 < 3)
            m_stageWorkloads[stage + 1] = 0;
    }
}
