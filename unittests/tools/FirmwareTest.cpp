/*
 * Exercises a simulated device firmware through timed byte exchanges. The fixture builds a
 * Firmware with a 300 ms boot delay and a 1500 ms boot window, feeds it bytes stamped relative to
 * a fixed start time t0, and joins the returned outputs into one string. Power cycling yields an
 * identification request for the terminal: an answer opens the console, and silence lets the
 * interpreter run. A CommandLog owned by the fixture records the console lines.
 */
#include "Firmware.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace ergosim;

namespace {

class FirmwareFixture : public ::testing::Test
{
protected:
    // Replaces any earlier firmware, so a test may call it several times; the log is not recreated
    // and keeps its entries across calls.
    Firmware &Make(int controlMode, Personality personality = Personality::V11)
    {
        DeviceConfig config;
        config.personality = personality;
        config.controlMode = controlMode;
        config.bootDelay = 300ms;
        config.bootWindow = 1500ms;
        firmware = std::make_unique<Firmware>(config, log);
        return *firmware;
    }

    // Joins the bytes of every output in order and drops their due times, so a reply split into
    // several timed outputs compares equal to the joined text.
    static std::string Text(const std::vector<Output> &outputs)
    {
        std::string text;
        for (const Output &o : outputs)
            text += o.bytes;
        return text;
    }

    // Times are offsets from t0: Answer("x", 400ms) feeds at t0 + 400 ms and returns all the bytes
    // produced for that read.
    std::string Answer(std::string_view bytes, Clock::duration at)
    {
        return Text(firmware->Feed(bytes, t0 + at));
    }

    std::vector<std::string> Logged() const
    {
        std::vector<std::string> lines;
        for (const LogEntry &e : log.Entries())
            lines.push_back(e.bytes);
        return lines;
    }

    // Boots at t0 and answers the identification request at 400 ms.
    void BootIntoConsole()
    {
        const std::vector<Output> boot = firmware->PowerCycle(t0);
        ASSERT_EQ(boot.size(), 1u);
        EXPECT_EQ(boot[0].bytes, "\x1b[c");
        EXPECT_EQ(boot[0].due, t0 + 300ms);
        EXPECT_EQ(firmware->Phase(t0 + 100ms), FirmwarePhase::Rebooting);
        EXPECT_EQ(Answer("id\r", 100ms), "") << "not listening while it boots";
        EXPECT_EQ(Answer("\x1b[?1;", 400ms), "\r\n>");
        EXPECT_EQ(firmware->Phase(t0 + 400ms), FirmwarePhase::Console);
    }

    Clock::time_point t0 = Clock::now();
    // Declared after t0 because members are initialised in declaration order, so t0 is already set
    // when the log is built from it.
    CommandLog log{t0};
    std::unique_ptr<Firmware> firmware;
};

TEST_F(FirmwareFixture, ControlModesOneToThreeAnswerAsSpecialMode)
{
    // Mode 0 gives the two-line identity with the personality, while modes 1 to 3 give the short
    // identity and also answer AT with OK.
    for (int mode : {0, 1, 2, 3}) {
        Make(mode);
        const bool special = mode != 0;
        EXPECT_EQ(Answer("id\r", 0ms), special ? "QX9\r\n" : "QX9\nV11R10\r\n") << mode;
        EXPECT_EQ(Answer("AT\r\n", 0ms), special ? "OK\r\n" : "") << mode;
        EXPECT_EQ(firmware->State(t0).controlMode, mode);
    }
}

TEST_F(FirmwareFixture, ConsoleReadsChangesSavesAndReboots)
{
    Make(1);
    BootIntoConsole();
    EXPECT_EQ(Answer("env cmdtype\n\r", 500ms), "env cmdtype\n\rcmdtype=1\r\n>") << "echo, then the reply";
    EXPECT_EQ(Answer("env cmdtype=0\n\r", 600ms), "env cmdtype=0\n\r\r\n>");
    EXPECT_EQ(Answer("save\n\r", 700ms), "save\n\rsaved\r\n>");
    EXPECT_EQ(firmware->State(t0 + 700ms).controlMode, 0);

    // A reboot at 800 ms schedules the new request at 1100 ms, the same 300 ms delay as at
    // power-up.
    const std::vector<Output> reboot = firmware->Feed("reboot\n\r", t0 + 800ms);
    ASSERT_FALSE(reboot.empty());
    EXPECT_EQ(reboot.back().bytes, "\x1b[c");
    EXPECT_EQ(reboot.back().due, t0 + 1100ms);
    EXPECT_EQ(Logged(), (std::vector<std::string>{"env cmdtype\n\r", "env cmdtype=0\n\r", "save\n\r", "reboot\n\r"}));

    // Nobody answers this time: after the window the interpreter runs, as saved.
    EXPECT_EQ(Answer("id\r", 2000ms), "") << "still waiting for the terminal";
    // Mode 0 was saved before the reboot, so once nothing answers the request the interpreter
    // replies with the full identity.
    EXPECT_EQ(firmware->Phase(t0 + 2700ms), FirmwarePhase::Interpreter);
    EXPECT_EQ(Answer("id\r", 2700ms), "QX9\nV11R10\r\n");
}

TEST_F(FirmwareFixture, AnUnsavedChangeIsLostOnReboot)
{
    Make(2);
    BootIntoConsole();
    // The change shows at once but is not saved, so after the reboot the console reports the
    // configured mode 2 again.
    Answer("env cmdtype=0\n\r", 500ms);
    EXPECT_EQ(Answer("env cmdtype\n\r", 600ms), "env cmdtype\n\rcmdtype=0\r\n>");
    Answer("reboot\n\r", 700ms);
    EXPECT_EQ(Answer("\x1b[?1;", 1100ms), "\r\n>");
    EXPECT_EQ(Answer("env cmdtype\n\r", 1200ms), "env cmdtype\n\rcmdtype=2\r\n>");
}

TEST_F(FirmwareFixture, ConsoleRefusesWhatItDoesNotKnow)
{
    Make(1);
    BootIntoConsole();
    EXPECT_EQ(Answer("env cmdtype=7\n\r", 500ms), "env cmdtype=7\n\rbad value\r\n>");
    EXPECT_EQ(Answer("id\n\r", 600ms), "id\n\runknown command\r\n>");
    EXPECT_EQ(Answer("\n\r", 700ms), "\n\r\r\n>");
    EXPECT_EQ(firmware->State(t0 + 700ms).controlMode, 1);
}

TEST_F(FirmwareFixture, AnAnswerSplitOverReadsStillCounts)
{
    Make(1);
    firmware->PowerCycle(t0);
    // The answer arrives across two reads, and the first part alone produces no output.
    EXPECT_EQ(Answer("\x1b[?", 400ms), "");
    EXPECT_EQ(Answer("1;", 450ms), "\r\n>");
}

TEST_F(FirmwareFixture, FaultsSplitTheRequestAndTheCommandType)
{
    Make(3);
    // With both faults on, the request and the cmdtype reply each come as two outputs 250 ms
    // apart.
    firmware->SetFaults(true, true);
    const std::vector<Output> boot = firmware->PowerCycle(t0);
    ASSERT_EQ(boot.size(), 2u);
    EXPECT_EQ(boot[0].bytes, "\x1b[");
    EXPECT_EQ(boot[1].bytes, "c");
    EXPECT_EQ(boot[1].due - boot[0].due, Clock::duration(250ms));

    EXPECT_EQ(Answer("\x1b[?1;", 600ms), "\r\n>");
    const std::vector<Output> reply = firmware->Feed("env cmdtype\n\r", t0 + 700ms);
    ASSERT_GE(reply.size(), 2u);
    EXPECT_EQ(reply[reply.size() - 2].bytes, "cmdtype=");
    EXPECT_EQ(reply.back().bytes, "3\r\n>");
    EXPECT_EQ(reply.back().due - reply[reply.size() - 2].due, Clock::duration(250ms));
}

TEST_F(FirmwareFixture, PersonalityChangesApplyOnlyInControlModeZero)
{
    Make(1, Personality::V20);
    firmware->SetPersonality(Personality::V3);
    EXPECT_EQ(Answer("id\r", 0ms), "QX9\r\n") << "still special";
    firmware->SetControlMode(0);
    EXPECT_EQ(Answer("id\r", 0ms), "QX9\nV3R10\r\n");
}

} // namespace
