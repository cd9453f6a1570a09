#pragma once

#include <cstdint>

// What a running test reports: one sample per protocol second, its events, and the
// status record of every tick. Plain values, copied bitwise.
namespace TestParams {

struct TestData
{
    int32_t Second = 0;     // elapsed protocol second; 0 in the sample every test starts with
    int32_t HeartRate = 0;  // bpm, already spike-filtered by the ergometer link
    int32_t Power = 0;      // W
    int32_t Force = 0;      // the ergometer's own integer unit
    int32_t PedalRate = 0;  // rpm

    friend bool operator==(const TestData &, const TestData &) = default;
};
static_assert(sizeof(TestData) == 20, "a sample is five 32-bit integers back to back");

struct Message
{
    int32_t Code = 0;
    int32_t Value = 0;

    friend bool operator==(const Message &, const Message &) = default;
};
static_assert(sizeof(Message) == 8);

} // namespace TestParams

struct TestStatus
{
    TestParams::TestData Data;
    int32_t Code = 0;   // 0: this status carries no event
    int32_t Value = 0;  // meaningless when Code is 0

    friend bool operator==(const TestStatus &, const TestStatus &) = default;
};
static_assert(sizeof(TestStatus) == 28);

// Event and final result codes shared by the test engine and the screens.
namespace TestEvent {
enum : int32_t {
    None = 0,
    StageWorkload = 1,
    NextStageWorkload = 2,
    NewForce = 3,
    MinuteHeartRate = 4,
    WorkloadLocked = 5,
    WorkloadUnlocked = 6,
    Passed = 7,
    HeartRateAbove = 8,
    HeartRateBelow = 9,
    Failed = 10,
    NotSteady = 11,
    FinishAfterSecondStage = 12,
    CooldownStart = 13,
    CooldownFinish = 14,
    ControlKeep = 15,
    ControlRise = 16,
    ControlDone = 17,
    ControlStart = 18,
    ControlAtMaximum = 19,
    MinimumWorkload = 22,
};
} // namespace TestEvent
