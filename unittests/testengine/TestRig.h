#pragma once

#include "support/FakeBike.h"
#include "support/SteppedClock.h"
#include "testengine/Test.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Drives a test tick by tick on a fake ergometer, with scripted heart rates, and records
// what each tick handed out and what the ergometer was told.
class TestRig
{
public:
    // What one CreateBike call of the source gives.
    enum class Made { Connected, Special, NotConnected, Nothing, Throws };

    struct Tick
    {
        int Call = 0;           // 1 = the first tick after Start
        int32_t Second = 0;
        int32_t Code = 0;
        int32_t Value = 0;
        friend bool operator==(const Tick &, const Tick &) = default;
    };

    TestRig();

    // The fakes as a test's collaborators.
    TestEnvironment Environment();

    std::shared_ptr<FakeErgometer> Ergo;
    // The clock of the ergometer's answers (Ergo->LastAnswer).
    std::shared_ptr<SteppedClock> Time = std::make_shared<SteppedClock>();
    std::deque<Made> Script;          // outcomes of the next CreateBike calls, in order
    Made Default = Made::Connected;   // once the script is used up
    int32_t PromptAnswer = TestPrompt::Ok;
    std::function<void()> DuringPrompt; // runs inside the prompt's wait, as the screen's timers do
    int Beeps = 0;

    // Heart rate of each protocol second; null leaves Ergo->Pulse as it is.
    std::function<int32_t(int32_t second)> HeartRate;

    // Start, counting ticks from here on.
    bool Start(Test &test);
    TestStatus Half(Test &test);
    TestStatus Whole(Test &test);
    // Half-second ticks until the tick that steps `second` (inclusive).
    void RunTo(Test &test, int32_t second);
    // Whole-second ticks until `second` has been stepped (faster for long protocols).
    void RunWholeTo(Test &test, int32_t second);

    std::vector<Tick> Ticks;
    std::vector<Tick> Events() const;
    // The event codes handed out by the ticks of one protocol second, in order.
    std::vector<int32_t> CodesAt(int32_t second) const;
    // The (code, value) events of one protocol second, in order.
    std::vector<std::pair<int32_t, int32_t>> EventsAt(int32_t second) const;
    // The same for the ticks of seconds from..to.
    std::vector<std::pair<int32_t, int32_t>> EventsBetween(int32_t from, int32_t to) const;

private:
    TestStatus Record(const TestStatus &status);

    int m_calls = 0;
    int32_t m_stepped = 0;  // protocol seconds stepped since Start
    bool m_half = false;    // the next half-second tick is a second half
};
