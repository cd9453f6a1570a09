#include "testengine/TestEnvironment.h"

#include "ergometer/Bike.h"
#include "ergometer/Torvan447E.h"
#include "ergometer/TorvanFactory.h"

#include <unistd.h>

namespace {

// Never yields a device; LastAnswer keeps the base's empty answer, so IsBikeSilent never calls its
// devices silent.
class NoBikeSource final : public BikeSource
{
public:
    std::unique_ptr<Bike> CreateBike(bool, const std::string &) override { return nullptr; }
    bool IsConnected(const Bike &) const override { return false; }
    bool IsSpecialMode(const Bike &) const override { return false; }
};


// The ergometer on the port, through the device factory.
class FactoryBikeSource final : public BikeSource
{
public:
    std::unique_ptr<Bike> CreateBike(bool mustConnect, const std::string &portName) override
    {
        return TorvanFactory::Instance().CreateBike(mustConnect, portName);
    }
    bool IsConnected(const Bike &bike) const override
    {
        // A Bike of any other type reads as not connected here, as not in special mode below and
        // as having no answer time, so it is never taken for silent.
        const auto *device = dynamic_cast<const Torvan447E *>(&bike);
        return device && device->connected;
    }
    bool IsSpecialMode(const Bike &bike) const override
    {
        const auto *device = dynamic_cast<const Torvan447E *>(&bike);
        return device && device->specialMode;
    }
    std::optional<std::chrono::steady_clock::time_point> LastAnswer(const Bike &bike) const override
    {
        const auto *device = dynamic_cast<const Torvan447E *>(&bike);
        return device ? device->LastAnswer() : std::nullopt;
    }
};

class CancelPrompt final : public TestPrompt
{
public:
    // Answers Cancel at once, without showing anything.
    int32_t Ask(const std::string &, const std::string &) override { return Cancel; }
};

class NoControlModeTool final : public ControlModeTool
{
public:
    void Run(int32_t) override {}
};

class SilentBeeper final : public Beeper
{
public:
    void Beep() override {}
};

// One byte to a terminal: cannot hold up the user-interface thread.
class TerminalBeeper final : public Beeper
{
public:
    void Beep() override
    {
        // Rings only when stderr is a terminal; redirected to a file or pipe, it stays silent.
        if (isatty(STDERR_FILENO) == 1) {
            const char bell = '\a';
            // The result is not checked: a failed write only means no bell.
            [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, &bell, 1);
        }
    }
};

TestEnvironment &ProcessEnvironment()
{
    // Prompt and ControlMode start null here; Process fills them with the Cancel prompt and the
    // no-op tool through Completed.
    static TestEnvironment environment{MakeFactoryBikeSource(), nullptr, nullptr,
                                       std::make_shared<TerminalBeeper>(), CKytTimer::SteadyClock()};
    return environment;
}

} // namespace

bool IsBikeSilent(const BikeSource &source, const Bike &bike, CKytTimer::Clock &clock, std::chrono::seconds limit)
{
    const auto heard = source.LastAnswer(bike);
    // No stamp means not silent; the limit is inclusive, so a device last heard exactly 5 s ago
    // with a 5 s limit counts as silent.
    return heard && clock.Now() - *heard >= limit;
}

std::shared_ptr<BikeSource> MakeFactoryBikeSource()
{
    return std::make_shared<FactoryBikeSource>();
}

TestEnvironment TestEnvironment::Process()
{
    // A copy: a test keeps the collaborators it was given even if SetProcess runs later.
    return ProcessEnvironment().Completed();
}

void TestEnvironment::SetProcess(TestEnvironment environment)
{
    // Replaces every member, nulls included, so a null Bikes here later yields NoBikeSource, not
    // the factory source installed at start.
    ProcessEnvironment() = std::move(environment);
}

TestEnvironment TestEnvironment::Completed() const
{
    // Copies the shared pointers, so the collaborators themselves are shared, not duplicated.
    TestEnvironment result = *this;
    if (!result.Bikes)
        result.Bikes = std::make_shared<NoBikeSource>();
    if (!result.Prompt)
        result.Prompt = std::make_shared<CancelPrompt>();
    if (!result.ControlMode)
        result.ControlMode = std::make_shared<NoControlModeTool>();
    if (!result.Beep)
        result.Beep = std::make_shared<SilentBeeper>();
    if (!result.Clock)
        result.Clock = CKytTimer::SteadyClock();
    return result;
}
