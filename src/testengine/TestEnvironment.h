#pragma once

#include "core/CKytTimer.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class Bike;

// Where a test gets its device from. The application's source builds the device object
// through the device factory; unit tests hand out fakes.
class BikeSource
{
public:
    virtual ~BikeSource() = default;

    // Probes the port and returns the device, or null when none could be made. With
    // mustConnect the device is only returned when an ergometer answered.
    virtual std::unique_ptr<Bike> CreateBike(bool mustConnect, const std::string &portName) = 0;
    // The device's own flags, read right after CreateBike.
    virtual bool IsConnected(const Bike &bike) const = 0;
    virtual bool IsSpecialMode(const Bike &bike) const = 0;
    // When the device last heard its ergometer, on the steady clock; none when it does
    // not tell (it is then never taken for silent).
    virtual std::optional<std::chrono::steady_clock::time_point> LastAnswer(const Bike &) const
    {
        return std::nullopt;
    }
};

// A device that missed a reply or two holds its last readings; one that has heard nothing
// for this long is taken to be gone (unplugged, switched off).
constexpr std::chrono::seconds kBikeSilenceLimit{5};
// A STOP that comes after this long without a reply ends the test at its last answer: a
// live ergometer answers several times a second, so this is a line gone, not a missed reply.
constexpr std::chrono::seconds kStopSilenceLimit{2};
// The device has heard nothing from its ergometer for the limit, by the clock its answers
// are stamped on. Reads a stamp only: never waits for the device or its port.
bool IsBikeSilent(const BikeSource &source, const Bike &bike, CKytTimer::Clock &clock,
                  std::chrono::seconds limit = kBikeSilenceLimit);

// The ergometer on the port, made through the device factory (on the calling thread).
std::shared_ptr<BikeSource> MakeFactoryBikeSource();

// The OK/Cancel prompt: shows the translated text of (context, key) and waits for the
// answer while the application keeps processing its messages.
class TestPrompt
{
public:
    enum Answer : int32_t { Ok = 1, Cancel = 2 };

    virtual ~TestPrompt() = default;
    virtual int32_t Ask(const std::string &context, const std::string &key) = 0;
};

// The control-mode tool on the ergometer's service console; modal, returns when closed.
class ControlModeTool
{
public:
    virtual ~ControlModeTool() = default;
    virtual void Run(int32_t portNumber) = 0;
};

// 1000 Hz for 200 ms; never blocks the caller.
class Beeper
{
public:
    virtual ~Beeper() = default;
    virtual void Beep() = 0;
};

// The collaborators a test reaches outside the test engine. A member left null is
// replaced by a harmless stand-in: no device, Cancel, no tool, silence.
struct TestEnvironment
{
    std::shared_ptr<BikeSource> Bikes;
    std::shared_ptr<TestPrompt> Prompt;
    std::shared_ptr<ControlModeTool> ControlMode;
    std::shared_ptr<Beeper> Beep;
    // What a device's silence is measured on: the clock its answers are stamped on.
    std::shared_ptr<CKytTimer::Clock> Clock;

    // What tests get when their maker passes nothing: the application installs the real
    // collaborators at start; until then devices come from the device factory, the prompt
    // answers Cancel, the terminal bell beeps and time is the steady clock's.
    static TestEnvironment Process();
    static void SetProcess(TestEnvironment environment);

    // This environment with every null member replaced by its stand-in.
    TestEnvironment Completed() const;
};
