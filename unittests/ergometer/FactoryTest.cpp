/*
 * Tests how TorvanFactory probes a simulated serial port. It should return the protocol object
 * that matches the device's personality, or null for silent, garbage, missing or busy ports. Each
 * test registers simulators under COM names through SimulatedErgometers::Add and calls
 * CreateInterface. It then checks the class and version it gets back, how long the probe took, and
 * the exact lines the simulator logged. Logs are read only after a short pause, because lines sent
 * just before may not be logged yet. Several tests open the port again with ComPortConnection
 * after the protocol object is gone, to prove the factory released it.
 */
#include "SimulatedErgometers.h"

#include "core/CKytConsoleLogger.h"
#include "ergometer/ComPortConnection.h"
#include "ergometer/TorvanFactory.h"
#include "ergometer/TorvanIntegerInterface.h"
#include "ergometer/TorvanInterfaceV10.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <thread>
#include <typeinfo>
#include <unistd.h>

using namespace std::chrono_literals;
using ergosim::Personality;
using Clock = std::chrono::steady_clock;

namespace {

// Lets the simulator take in what was sent last, then empties its log.
void ClearLogWhenSettled(ergosim::Simulator &sim)
{
    // Without this pause, lines still in flight could land in the log after ClearLog and turn up
    // in the next expectation.
    std::this_thread::sleep_for(50ms);
    sim.ClearLog();
}

// Uses the steady clock, so the timing bounds in the tests are not disturbed by changes to the
// wall clock.
double Seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// One row of the parameterised detection test; version and special are checked only when the
// factory returns an object.
struct DetectionCase
{
    const char *name;
    Personality personality;
    const char *model;
    // Compared with the label ClassOf produces, so it must use the same spelling.
    const char *protocolClass;  // "" when nothing is recognised
    int32_t version;
    bool special;
};

// googletest calls this overload to print a parameter in failure messages; printing just the name
// avoids a raw dump of the struct.
void PrintTo(const DetectionCase &c, std::ostream *os)
{
    *os << c.name;
}

class Detection : public ::testing::TestWithParam<DetectionCase>
{
};

// The casts run in this order and the first match wins, so a class derived from another listed one
// must be tested before its base. Null gives "" to match a case that expects nothing, and an
// unlisted class gives "?" so it can never match an expectation.
std::string ClassOf(const TorvanInterface *protocol)
{
    if (!protocol)
        return "";
    if (dynamic_cast<const TorvanInterfaceV3 *>(protocol))
        return "V3";
    if (dynamic_cast<const TorvanInterfaceV10 *>(protocol))
        return "V10";
    if (dynamic_cast<const TorvanKIRAInterface *>(protocol))
        return "KIRA";
    if (dynamic_cast<const TorvanInterfaceV11 *>(protocol))
        return "V11";
    return "?";
}

// The model name is set separately from the personality. The v3_model_naming_V10 case shows that a
// V10-like model name does not change the detected class, and the v12 case shows a V12 device
// handled by the V11 class at version 11.
TEST_P(Detection, PersonalityGivesItsProtocolClass)
{
    const DetectionCase &c = GetParam();
    SimulatedErgometers ergometers;
    ergosim::DeviceConfig config = SimulatedErgometers::Config(c.personality);
    config.model = c.model;
    ergometers.Add("COM3", config);

    std::unique_ptr<TorvanInterface> protocol = TorvanFactory::Instance().CreateInterface("COM3");
    EXPECT_EQ(ClassOf(protocol.get()), c.protocolClass);
    if (protocol) {
        EXPECT_EQ(protocol->GetVersion(), c.version);
        EXPECT_EQ(protocol->IsSpecialMode(), c.special);
    }
    // Whatever happened, the port is free again once the object is gone.
    protocol.reset();
    ComPortConnection again;
    EXPECT_TRUE(again.Open("COM3")) << again.LastError();
}

// The lambda names each instance after the case, so every name must be unique and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Simulator, Detection,
    ::testing::Values(
        DetectionCase{"v3", Personality::V3, "QX2", "V3", 3, false},
        DetectionCase{"v3_model_naming_V10", Personality::V3, "V10X", "V3", 3, false},
        DetectionCase{"v10", Personality::V10, "TPK100", "V10", 10, false},
        DetectionCase{"v11", Personality::V11, "QX9", "V11", 11, false},
        DetectionCase{"v12", Personality::V12, "316E", "V11", 11, false},
        DetectionCase{"v20", Personality::V20, "QX9000", "KIRA", 20, false},
        DetectionCase{"v11_cmdtype_4", Personality::V11Kira, "QX9", "KIRA", 20, false},
        DetectionCase{"v12_cmdtype_4", Personality::V12Kira, "QX9", "KIRA", 20, false},
        DetectionCase{"special", Personality::Special, "QX9", "V11", 11, true},
        DetectionCase{"garbage", Personality::Garbage, "QX9", "", 0, false}),
    [](const auto &info) { return std::string(info.param.name); });

// On a silent line the factory sends "id\r" five times and then "AT\r\n" once before giving up;
// the 2.5 to 6 s window brackets the waits of those six tries.
TEST(Factory, SilentPortGivesNullAfterTheFullProbe)
{
    SimulatedErgometers ergometers;
    ergosim::Simulator &sim = ergometers.Add("COM3", SimulatedErgometers::Config(Personality::Silent));
    const auto start = Clock::now();
    EXPECT_EQ(TorvanFactory::Instance().CreateInterface("COM3"), nullptr);
    const double took = Seconds(start);
    EXPECT_GT(took, 2.5);
    EXPECT_LT(took, 6.0);
    const std::vector<std::string> expected{"id\r", "id\r", "id\r", "id\r", "id\r", "AT\r\n"};
    EXPECT_EQ(sim.Commands(), expected);
}

// COM4 was never added, and "not a port" is not a COM name, so both must fail without any waiting.
TEST(Factory, MissingOrBusyPortGivesNullAtOnce)
{
    SimulatedErgometers ergometers;
    ergometers.Add("COM3");
    auto start = Clock::now();
    EXPECT_EQ(TorvanFactory::Instance().CreateInterface("COM4"), nullptr);
    EXPECT_EQ(TorvanFactory::Instance().CreateInterface("not a port"), nullptr);
    EXPECT_LT(Seconds(start), 0.5);

    // holder keeps COM3 open, so the next call finds it busy and must return null at once rather
    // than probe.
    std::unique_ptr<TorvanInterface> holder = TorvanFactory::Instance().CreateInterface("COM3");
    ASSERT_NE(holder, nullptr);
    start = Clock::now();
    EXPECT_EQ(TorvanFactory::Instance().CreateInterface("COM3"), nullptr);
    EXPECT_LT(Seconds(start), 0.5);
}

TEST(Factory, LateAnswerIsRecognisedAtTheThirdTry)
{
    SimulatedErgometers ergometers;
    ergosim::Simulator &sim = ergometers.Add("COM3", SimulatedErgometers::Config(Personality::Silent));
    // The helper thread turns the silent device into a V10 while the probe is running, so the
    // third identification query gets an answer.
    std::thread wakeUp([&] {
        // Switch on between the second "id" and the third.
        const auto until = Clock::now() + 3s;
        // The 3 s cap lets the thread finish even if the factory never sends two commands, so join
        // cannot hang.
        while (sim.Commands().size() < 2 && Clock::now() < until)
            std::this_thread::sleep_for(5ms);
        sim.SetPersonality(Personality::V10);
    });
    std::unique_ptr<TorvanInterface> protocol = TorvanFactory::Instance().CreateInterface("COM3");
    wakeUp.join();
    ASSERT_NE(protocol, nullptr);
    EXPECT_EQ(protocol->GetVersion(), 10);
    const std::vector<std::string> commands = sim.Commands();
    ASSERT_GE(commands.size(), 3u);
    EXPECT_EQ(commands[2], "id\r");
    // The V10 object sends "belbpm off" right after the identification that found it.
    EXPECT_EQ(commands[3], "belbpm off\r");
}

// Stop is requested after 300 ms, long before the full probe would end. The factory checks the
// token between tries, returns null, and must have closed the port for the later Open to succeed.
TEST(Factory, StopRequestEndsTheProbeBetweenTries)
{
    SimulatedErgometers ergometers;
    ergometers.Add("COM3", SimulatedErgometers::Config(Personality::Silent));
    std::stop_source stop;
    std::thread stopper([&] {
        std::this_thread::sleep_for(300ms);
        stop.request_stop();
    });
    const auto start = Clock::now();
    EXPECT_EQ(TorvanFactory::Instance().CreateInterface("COM3", stop.get_token()), nullptr);
    EXPECT_LT(Seconds(start), 1.5);
    stopper.join();
    ComPortConnection again;
    EXPECT_TRUE(again.Open("COM3"));
}

TEST(Factory, PortStaysUsableAcrossRepeatedOpenAndClose)
{
    SimulatedErgometers ergometers;
    ergosim::Simulator &sim = ergometers.Add("COM3", SimulatedErgometers::Config(Personality::V20));
    // Each iteration destroys its object at the closing brace, so three probes in a row check that
    // closing leaves the port ready for the next open.
    for (int i = 0; i < 3; ++i) {
        std::unique_ptr<TorvanInterface> protocol = TorvanFactory::Instance().CreateInterface("COM3");
        ASSERT_NE(protocol, nullptr) << i;
        EXPECT_EQ(protocol->GetVersion(), 20);
    }
    // Unplugged and plugged in again: a new line under the same name.
    // (The kernel may hand out the same pts number again.)
    sim.HangUp(100ms);
    // Gives the simulated line time to come back before the factory probes it again.
    std::this_thread::sleep_for(400ms);
    std::unique_ptr<TorvanInterface> protocol = TorvanFactory::Instance().CreateInterface("COM3");
    ASSERT_NE(protocol, nullptr);
    EXPECT_EQ(protocol->GetVersion(), 20);
}

// Command lines exactly as the device receives them.
class CommandBytes : public ::testing::Test
{
protected:
    // Starts every test after a completed detection and handshake on a V11 device that echoes.
    // ASSERT in SetUp stops the test before any use of a null protocol.
    void SetUp() override
    {
        ergosim::DeviceConfig config = SimulatedErgometers::Config(Personality::V11);
        config.echo = true;
        sim = &ergometers.Add("COM3", config);
        protocol = TorvanFactory::Instance().CreateInterface("COM3");
        ASSERT_NE(protocol, nullptr);
    }

    // Runs the action and returns the lines it sent.
    template <typename Action>
    std::vector<std::string> Sent(Action action)
    {
        // The log is cleared first and read only after a pause, so the result holds exactly the
        // lines this action sent.
        ClearLogWhenSettled(*sim);
        action(*protocol);
        std::this_thread::sleep_for(50ms);
        return sim->Commands();
    }

    // Members are destroyed in reverse order, so protocol goes first and closes the port while the
    // simulator still exists.
    SimulatedErgometers ergometers;
    ergosim::Simulator *sim = nullptr;
    std::unique_ptr<TorvanInterface> protocol;
};

// Detection sends id and cmdtype, then the handshake sends belbpm off and check. The three "
// check" lines follow, then DC4 switches the echo off, and a last belbpm off is sent.
TEST_F(CommandBytes, DetectionAndHandshake)
{
    // The device echoed "check", so the handshake switched its echo off.
    const std::vector<std::string> expected{
        "id\r", "cmdtype\r", "belbpm off\r", "check\r", " check\r", " check\r", " check\r",
        "\x14\r", "belbpm off\r"};
    // The handshake ran in SetUp and its last lines may still be in flight.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(sim->Commands(), expected);
    EXPECT_FALSE(sim->State().echo);

    ClearLogWhenSettled(*sim);
    protocol.reset();
    protocol = TorvanFactory::Instance().CreateInterface("COM3");
    std::this_thread::sleep_for(50ms);
    // Second run: no echo any more, so no DC4.
    std::vector<std::string> second = expected;
    // Index 7 is the DC4 line ("\x14\r"); the list counts id, cmdtype, belbpm off, check, three "
    // check" lines, then DC4.
    second.erase(second.begin() + 7);
    EXPECT_EQ(sim->Commands(), second);
}

TEST_F(CommandBytes, EverySetterAndRequest)
{
    using P = TorvanInterface;
    struct Case { const char *what; std::function<void(P &)> action; std::vector<std::string> lines; };
    // The cases share one device and run in order, so the state checks below depend on this order,
    // e.g. servo ends off because "servo off" comes after "servo on".
    const Case cases[] = {
        {"belbpm on", [](P &p) { p.SetBelbpm(true); }, {"belbpm on\r"}},
        {"belbpm off", [](P &p) { p.SetBelbpm(false); }, {"belbpm off\r"}},
        {"ledmet on", [](P &p) { p.SetLedMet(true); }, {"ledmet on\r"}},
        {"ledmet off", [](P &p) { p.SetLedMet(false); }, {"ledmet off\r"}},
        {"servo on", [](P &p) { p.SetServo(true); }, {"servo on\r"}},
        {"servo off", [](P &p) { p.SetServo(false); }, {"servo off\r"}},
        {"rpmref", [](P &p) { p.SetRpmReference(60); }, {"rpmref 60\r"}},
        {"power", [](P &p) { p.SetPower(100); }, {"power 100\r"}},
        {"power negative", [](P &p) { p.SetPower(-1); }, {"power 4294967295\r"}},
        {"pulse ref", [](P &p) { p.SetPulseReference(120); }, {"pulse ref 120\r"}},
        {"force", [](P &p) { p.SetForce(12.5f); }, {"force 12.50\r"}},
        {"force whole", [](P &p) { p.SetForce(15.0f); }, {"force 15.00\r"}},
        {"read all", [](P &p) { int32_t a, b, c, d; p.ReadAll(a, b, c, d); },
         {"pedal\r", "pulse\r", "power\r", "force\r"}},
        {"rpm", [](P &p) { p.GetRpm(); }, {"pedal\r"}},
        {"pulse", [](P &p) { p.GetPulse(); }, {"pulse\r"}},
        {"power reading", [](P &p) { p.GetPower(); }, {"power\r"}},
        {"force reading", [](P &p) { p.GetForce(); }, {"force\r"}},
        {"identity", [](P &p) { p.GetIdentity(); }, {"id\r"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Sent(c.action), c.lines) << c.what;

    // power stays 100 because the later 4294967295 was refused, and force is 15 because "force
    // whole" was the last force set.
    const ergosim::DeviceState state = sim->State();
    EXPECT_EQ(state.power, 100);  // the device ignores a number it cannot hold
    EXPECT_EQ(state.rpmReference, 60);
    EXPECT_EQ(state.pulseReference, 120);
    EXPECT_DOUBLE_EQ(state.force, 15.0);
    EXPECT_FALSE(state.servo);
    EXPECT_FALSE(state.ledMet);
}

TEST_F(CommandBytes, KiraIdentityAsksForTheModelName)
{
    sim->SetPersonality(Personality::V20);
    // The call runs while the fixture's object still holds COM3, so it sees a busy port; assigning
    // its null result then destroys the old object and frees the port.
    protocol = TorvanFactory::Instance().CreateInterface("COM3");  // the old one is still open
    EXPECT_EQ(protocol, nullptr);
    protocol.reset();
    protocol = TorvanFactory::Instance().CreateInterface("COM3");
    ASSERT_NE(protocol, nullptr);
    ASSERT_EQ(protocol->GetVersion(), 20);
    std::string identity;
    // A KIRA object asks for its identity with "modelname" rather than "id", and returns the model
    // name itself.
    EXPECT_EQ(Sent([&](TorvanInterface &p) { identity = p.GetIdentity(); }),
              std::vector<std::string>{"modelname\r"});
    EXPECT_EQ(identity, "QX9");
}

// A locale whose decimal separator is a comma, built on the fly (the machine may
// have none compiled).
class GermanLocale
{
public:
    // Builds de_DE.UTF-8 into the temporary folder and points LOCPATH at it. Ok is true only if
    // the C locale really switched and its decimal point is a comma.
    GermanLocale()
    {
        const std::string dir = m_dir.path().toStdString();
        const std::string command = "localedef -i de_DE -f UTF-8 " + dir + "/de_DE.UTF-8 >/dev/null 2>&1";
        // Goes on if either the command succeeded or the compiled locale exists anyway; otherwise
        // it returns with m_previous empty and m_ok false.
        if (std::system(command.c_str()) != 0 && !std::filesystem::exists(dir + "/de_DE.UTF-8"))
            return;
        m_oldLocpath = qgetenv("LOCPATH");
        qputenv("LOCPATH", dir.c_str());
        // The name is copied into a std::string because the pointer setlocale returns can be
        // overwritten by the next setlocale call.
        m_previous = std::setlocale(LC_ALL, nullptr);
        m_ok = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr
               && std::string(std::localeconv()->decimal_point) == ",";
    }
    ~GermanLocale()
    {
        // The locale is restored only if it was saved; LOCPATH is restored in either case.
        if (!m_previous.empty())
            std::setlocale(LC_ALL, m_previous.c_str());
        qputenv("LOCPATH", m_oldLocpath);
    }
    bool Ok() const { return m_ok; }

private:
    // Members are destroyed after the destructor body, so the locale is switched back before
    // QTemporaryDir removes the folder.
    QTemporaryDir m_dir;
    QByteArray m_oldLocpath;
    std::string m_previous;
    bool m_ok = false;
};

// snprintf giving "12,50" proves the comma locale is live. The protocol must still send "12.50"
// and still parse V10 replies written with points: 60.6 comes out as 61 and 30.5 as 30.
TEST_F(CommandBytes, NumbersUseAPointUnderAGermanLocale)
{
    GermanLocale german;
    if (!german.Ok())
        GTEST_SKIP() << "cannot build a German locale here";
    char check[16];
    std::snprintf(check, sizeof check, "%.2f", 12.5);
    ASSERT_STREQ(check, "12,50");

    EXPECT_EQ(Sent([](TorvanInterface &p) { p.SetForce(12.5f); }), std::vector<std::string>{"force 12.50\r"});

    sim->SetPersonality(Personality::V10);
    sim->SetReadings({60.6, 72.5, 120, 30.5});
    protocol.reset();
    protocol = TorvanFactory::Instance().CreateInterface("COM3");
    ASSERT_NE(protocol, nullptr);
    ASSERT_EQ(protocol->GetVersion(), 10);
    int32_t rpm = 0, pulse = 0, power = 0, force = 0;
    protocol->ReadAll(rpm, pulse, power, force);
    EXPECT_EQ(rpm, 61);
    EXPECT_EQ(power, 120);
    EXPECT_EQ(force, 30);
}

// Readings end to end: the simulator's values through each protocol class.
class ReadingsOnSimulator : public ::testing::Test
{
protected:
    // Uses EXPECT rather than ASSERT because googletest's fatal assertions work only in functions
    // returning void; callers check for null themselves.
    std::unique_ptr<TorvanInterface> Connect(Personality personality, ergosim::Readings values)
    {
        sim = &ergometers.Add("COM3", SimulatedErgometers::Config(personality));
        sim->SetReadings(values);
        auto protocol = TorvanFactory::Instance().CreateInterface("COM3");
        EXPECT_NE(protocol, nullptr);
        return protocol;
    }

    // Fields start at -9, so a value ReadAll never writes shows as -9 rather than as a plausible
    // reading.
    struct Four
    {
        int32_t rpm = -9, pulse = -9, power = -9, force = -9;
        bool operator==(const Four &) const = default;
        friend std::ostream &operator<<(std::ostream &os, const Four &f)
        {
            return os << "{" << f.rpm << ", " << f.pulse << ", " << f.power << ", " << f.force << "}";
        }
    };

    static Four Poll(TorvanInterface &p)
    {
        Four f;
        p.ReadAll(f.rpm, f.pulse, f.power, f.force);
        return f;
    }

    SimulatedErgometers ergometers;
    ergosim::Simulator *sim = nullptr;
};

TEST_F(ReadingsOnSimulator, EachVersionReadsTheSimulatorsValues)
{
    struct Case
    {
        Personality personality;
        ergosim::Readings values;
        int32_t rpm, pulse, power, force;
        // Only the WholeWithPoint case overrides the tenths form.
        ergosim::V10Numbers form = ergosim::V10Numbers::Tenths;
    };
    const Case cases[] = {
        {Personality::V3, {62, 0, 120, 30}, 62, 0, 120, 30},
        {Personality::V10, {60.5, 0.4, 119.6, 29.5}, 60, 0, 120, 29},
        // " 9.6", " 7.2", " 100", " 7.0": blank-padded fields.
        {Personality::V10, {9.6, 7.2, 100, 7}, 10, 7, 100, 7},
        // " 60.", "  7.", "100.", " 12.": whole numbers ending in a point.
        {Personality::V10, {60.4, 7.2, 99.6, 12}, 60, 7, 100, 12, ergosim::V10Numbers::WholeWithPoint},
        {Personality::V11, {62, 0, 120, 30}, 62, 0, 120, 30},
        {Personality::V20, {55, 0, 75, 12}, 55, 0, 75, 12},
    };
    for (const Case &c : cases) {
        // Each case gets its own SimulatedErgometers, so its COM3 is torn down before the next
        // case adds one. The protocol, declared later, is destroyed first.
        SimulatedErgometers local;
        ergosim::DeviceConfig config = SimulatedErgometers::Config(c.personality);
        config.v10Numbers = c.form;
        ergosim::Simulator &s = local.Add("COM3", config);
        s.SetReadings(c.values);
        auto protocol = TorvanFactory::Instance().CreateInterface("COM3");
        ASSERT_NE(protocol, nullptr);
        int32_t rpm = -9, pulse = -9, power = -9, force = -9;
        protocol->ReadAll(rpm, pulse, power, force);
        EXPECT_EQ(rpm, c.rpm) << int(c.personality);
        EXPECT_EQ(pulse, c.pulse) << int(c.personality);
        EXPECT_EQ(power, c.power) << int(c.personality);
        EXPECT_EQ(force, c.force) << int(c.personality);
        // The single readings agree.
        EXPECT_EQ(protocol->GetRpm(), c.rpm);
        EXPECT_EQ(protocol->GetPower(), c.power);
        EXPECT_EQ(protocol->GetForce(), c.force);
    }
}

TEST_F(ReadingsOnSimulator, FaultsKeepTheLastGoodValues)
{
    auto protocol = Connect(Personality::V11, {62, 0, 120, 30});
    ASSERT_NE(protocol, nullptr);
    EXPECT_EQ(Poll(*protocol), (Four{62, 0, 120, 30}));

    ergosim::PollScript late;
    late.delay = 400ms;  // arrives after the read has ended
    ergosim::PollScript splitShort;
    splitShort.rpm = 63;
    splitShort.power = 121;
    splitShort.splitGap = 50ms;  // well inside the 202 ms read time-out, even on a busy machine
    ergosim::PollScript splitLong = splitShort;
    splitLong.rpm = 64;
    splitLong.power = 122;
    splitLong.splitGap = 300ms;
    ergosim::PollScript zeros;
    zeros.rpm = zeros.power = zeros.force = 0;
    ergosim::PollScript overflow;
    overflow.raw = "99999999999\r\n0\r\n99999999999\r\n31\r\n";
    ergosim::PollScript silent;
    silent.silent = true;
    // Each queued script answers one poll, in this order, and each expectation below builds on the
    // values the previous poll left.
    sim->QueuePolls({late, splitShort, splitLong, zeros, zeros, overflow, silent});

    EXPECT_EQ(Poll(*protocol), (Four{62, 0, 120, 30}));   // late: nothing in time
    EXPECT_EQ(Poll(*protocol), (Four{63, 0, 121, 30}));   // a 50 ms gap is one reply
    // The 300 ms gap ends the read after the first field: rpm 64 is taken, while power keeps 121.
    EXPECT_EQ(Poll(*protocol), (Four{64, 0, 121, 30}));   // a 300 ms gap cuts it
    // A zero is taken only when the next poll repeats it; a single zero keeps the previous values.
    EXPECT_EQ(Poll(*protocol), (Four{64, 0, 121, 30}));   // first zeros: previous values
    EXPECT_EQ(Poll(*protocol), (Four{0, 0, 0, 0}));       // second zeros
    // The 11-digit rpm and power count as missing and keep 0, while pulse 0 and force 31 are
    // taken.
    EXPECT_EQ(Poll(*protocol), (Four{0, 0, 0, 31}));      // overflow counts as missing
    EXPECT_EQ(Poll(*protocol), (Four{0, 0, 0, 31}));      // silence
}

TEST_F(ReadingsOnSimulator, HangUpMidPollLeavesTheLastValuesAndPaces)
{
    auto protocol = Connect(Personality::V11, {62, 0, 120, 30});
    ASSERT_NE(protocol, nullptr);
    EXPECT_EQ(Poll(*protocol), (Four{62, 0, 120, 30}));
    ergosim::PollScript partial;
    partial.raw = "70\r\n";
    // The partial reply holds only the first field, and the helper thread hangs the line up once
    // the last query, "force", has gone out.
    sim->QueuePolls({partial});
    std::thread unplug([&] {
        sim->WaitForCommand([](const std::string &l) { return l == "force\r"; }, 3s);
        sim->HangUp(0ms);
    });
    // Even the 70 that did arrive is not taken; all four values stay.
    EXPECT_EQ(Poll(*protocol), (Four{62, 0, 120, 30}));
    unplug.join();
    const auto start = Clock::now();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Poll(*protocol), (Four{62, 0, 120, 30}));
    // Three polls on the dead line must take over half a second in total, so each one waits
    // instead of returning at once.
    EXPECT_GT(Seconds(start), 0.5);  // no spinning on a dead line
}

TEST_F(ReadingsOnSimulator, KiraIdentityOnASilentLineMakesFiveTries)
{
    // Connects as a KIRA device, then silences it, so GetIdentity's "modelname" queries go
    // unanswered.
    auto protocol = Connect(Personality::V20, {});
    ASSERT_NE(protocol, nullptr);
    sim->SetPersonality(Personality::Silent);
    ClearLogWhenSettled(*sim);
    const auto start = Clock::now();
    EXPECT_EQ(protocol->GetIdentity(), "");
    const double took = Seconds(start);
    EXPECT_GT(took, 1.9);
    EXPECT_LT(took, 5.0);
    EXPECT_EQ(sim->Commands(), std::vector<std::string>(5, "modelname\r"));
}

TEST_F(ReadingsOnSimulator, ConsoleTraceOfVersionThreeAndTheFactory)
{
    int fds[2];
    // The pipe is non-blocking, so the single read below returns at once even if nothing was
    // logged.
    ASSERT_EQ(::pipe2(fds, O_NONBLOCK | O_CLOEXEC), 0);
    CKytConsoleLogger::Instance().SetDescriptorForTesting(fds[1]);
    CKytConsoleLogger::Instance().Enable();

    ergosim::Simulator &v11 = ergometers.Add("COM5", SimulatedErgometers::Config(Personality::V11));
    v11.SetReadings({62, 0, 120, 30});
    // The COM5 object is discarded at once; only the trace of its detection is wanted. The V3
    // probe that follows adds no line of its own.
    TorvanFactory::Instance().CreateInterface("COM5").reset();
    auto protocol = Connect(Personality::V3, {62, 0, 120, 30});
    ASSERT_NE(protocol, nullptr);
    protocol->GetRpm();
    protocol->GetPulse();
    Poll(*protocol);
    protocol->SetForce(12.5f);

    // The logger is pointed away from the pipe before it is read and closed. One read of up to
    // 4096 bytes must hold the whole trace.
    CKytConsoleLogger::Instance().SetDescriptorForTesting(-1);
    std::string trace(4096, '\0');
    const ssize_t n = ::read(fds[0], trace.data(), trace.size());
    trace.resize(n > 0 ? size_t(n) : 0);
    ::close(fds[0]);
    ::close(fds[1]);
    EXPECT_EQ(trace,
              "RESPONSE: QX9\nV11R10\n"
              "CMDTYPE: 2\n"
              "Pedal Reading 62\n"
              "Pulse 0\n"
              "62 0 120 30\n"
              "force 12.50\n");
}

} // namespace
