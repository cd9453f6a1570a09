/*
 * Plugs four fakes into a test through Environment, each holding a reference to this rig, so they
 * all share its state and the rig must outlive the test that uses them. The bike source takes
 * outcomes from Script front to back and then uses Default, and every fake appends a line to
 * Ergo->Log. Start resets the tick counters before it calls the test's Start. Half and Whole put
 * the scripted heart rate of the sampled second into Ergo->Pulse, tick the test and store each
 * status in Ticks, which Events and the EventsAt family filter down to nonzero codes.
 */
#include "TestRig.h"

#include <stdexcept>

namespace {

class RigBikeSource final : public BikeSource
{
public:
    explicit RigBikeSource(TestRig &rig) : m_rig(rig) {}

    // Each call uses up one scripted outcome. For example, Script {Nothing} with Default Connected
    // gives null on the first call and connected bikes after that. Nothing and Throws write their
    // log line and leave before any bike exists.
    std::unique_ptr<Bike> CreateBike(bool mustConnect, const std::string &portName) override
    {
        TestRig::Made made = m_rig.Default;
        if (!m_rig.Script.empty()) {
            made = m_rig.Script.front();
            m_rig.Script.pop_front();
        }
        std::string line = std::string("make ") + (mustConnect ? "must " : "probe ") + portName;
        std::unique_ptr<FakeBike> bike;
        switch (made) {
        case TestRig::Made::Connected:
            bike = std::make_unique<FakeBike>(m_rig.Ergo, true, false);
            break;
        case TestRig::Made::Special:
            bike = std::make_unique<FakeBike>(m_rig.Ergo, true, true);
            break;
        case TestRig::Made::NotConnected:
            bike = std::make_unique<FakeBike>(m_rig.Ergo, false, false);
            break;
        case TestRig::Made::Nothing:
            m_rig.Ergo->Log.push_back(line + " -> none");
            return nullptr;
        case TestRig::Made::Throws:
            m_rig.Ergo->Log.push_back(line + " -> throws");
            throw std::runtime_error("port gone");
        }
        // The flags show only when they differ from a plain connected bike, as in "make probe COM1
        // -> #<id> special unconnected".
        m_rig.Ergo->Log.push_back(line + " -> #" + std::to_string(bike->Id()) + (bike->specialMode ? " special" : "")
                                  + (bike->connected ? "" : " unconnected"));
        return bike;
    }
    // The reference dynamic_cast throws std::bad_cast for any bike this source did not make.
    bool IsConnected(const Bike &bike) const override { return dynamic_cast<const FakeBike &>(bike).connected; }
    bool IsSpecialMode(const Bike &bike) const override { return dynamic_cast<const FakeBike &>(bike).specialMode; }
    // Every bike reports the ergometer's shared answer time, whichever bike is asked.
    std::optional<std::chrono::steady_clock::time_point> LastAnswer(const Bike &) const override
    {
        return m_rig.Ergo->LastAnswer;
    }

private:
    TestRig &m_rig;
};

class RigPrompt final : public TestPrompt
{
public:
    explicit RigPrompt(TestRig &rig) : m_rig(rig) {}
    int32_t Ask(const std::string &context, const std::string &key) override
    {
        // The ask is logged before DuringPrompt runs, so anything the callback logs comes after
        // it.
        m_rig.Ergo->Log.push_back("ask " + context + " " + key);
        if (m_rig.DuringPrompt)
            m_rig.DuringPrompt();
        return m_rig.PromptAnswer;
    }

private:
    TestRig &m_rig;
};

class RigControlModeTool final : public ControlModeTool
{
public:
    explicit RigControlModeTool(TestRig &rig) : m_rig(rig) {}
    void Run(int32_t portNumber) override { m_rig.Ergo->Log.push_back("tool " + std::to_string(portNumber)); }

private:
    TestRig &m_rig;
};

class RigBeeper final : public Beeper
{
public:
    explicit RigBeeper(TestRig &rig) : m_rig(rig) {}
    void Beep() override
    {
        ++m_rig.Beeps;
        m_rig.Ergo->Log.push_back("beep");
    }

private:
    TestRig &m_rig;
};

} // namespace

TestRig::TestRig() : Ergo(std::make_shared<FakeErgometer>())
{
}

TestEnvironment TestRig::Environment()
{
    return {std::make_shared<RigBikeSource>(*this), std::make_shared<RigPrompt>(*this),
            std::make_shared<RigControlModeTool>(*this), std::make_shared<RigBeeper>(*this), Time};
}

bool TestRig::Start(Test &test)
{
    // The counters restart, so Call 1 is the first tick after Start and the seconds count from
    // zero. The pulse for second 0 is set before Start, so whatever Start reads sees it.
    m_calls = 0;
    m_stepped = 0;
    m_half = false;
    Ergo->Call = 0;
    if (HeartRate)
        Ergo->Pulse = HeartRate(0);
    return test.Start();
}

TestStatus TestRig::Record(const TestStatus &status)
{
    // Value is kept only with an event, so ticks without one compare equal whatever the status
    // carried.
    Ticks.push_back({m_calls, status.Data.Second, status.Code, status.Code == 0 ? 0 : status.Value});
    return status;
}

// Trace from Start: call 1 is a first half, samples second 0 and leaves m_stepped at 0. Call 2 is
// a second half, samples second 1 and sets m_stepped to 1. Two calls step one second.
TestStatus TestRig::Half(Test &test)
{
    ++m_calls;
    Ergo->Call = m_calls;
    // The second half samples the coming second, the first half the current one.
    const int32_t sampled = m_half ? m_stepped + 1 : m_stepped;
    if (HeartRate)
        Ergo->Pulse = HeartRate(sampled);
    const TestStatus status = test.TickHalfSecond();
    if (m_half)
        m_stepped = sampled;
    m_half = !m_half;
    return Record(status);
}

TestStatus TestRig::Whole(Test &test)
{
    ++m_calls;
    Ergo->Call = m_calls;
    // A whole tick always samples the coming second and steps exactly one.
    if (HeartRate)
        Ergo->Pulse = HeartRate(m_stepped + 1);
    const TestStatus status = test.TickSecond();
    ++m_stepped;
    return Record(status);
}

void TestRig::RunTo(Test &test, int32_t second)
{
    // From zero, RunTo(test, 181) takes 362 half ticks. A second that has already been stepped
    // adds none.
    while (m_stepped < second)
        Half(test);
}

void TestRig::RunWholeTo(Test &test, int32_t second)
{
    while (m_stepped < second)
        Whole(test);
}

std::vector<TestRig::Tick> TestRig::Events() const
{
    std::vector<Tick> out;
    for (const Tick &t : Ticks)
        if (t.Code != 0)
            out.push_back(t);
    return out;
}

std::vector<int32_t> TestRig::CodesAt(int32_t second) const
{
    std::vector<int32_t> out;
    for (const auto &[code, value] : EventsAt(second))
        out.push_back(code);
    return out;
}

std::vector<std::pair<int32_t, int32_t>> TestRig::EventsAt(int32_t second) const
{
    return EventsBetween(second, second);
}

std::vector<std::pair<int32_t, int32_t>> TestRig::EventsBetween(int32_t from, int32_t to) const
{
    std::vector<std::pair<int32_t, int32_t>> out;
    for (const Tick &t : Ticks)
        if (t.Code != 0 && t.Second >= from && t.Second <= to)
            out.emplace_back(t.Code, t.Value);
    return out;
}

