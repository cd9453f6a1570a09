/*
 * Checks the simulator's CommandInterpreter and its ValueModel. Feed takes bytes and a time and
 * returns Outputs, each with bytes and a due time. Every completed line goes into the shared
 * CommandLog, and State shows the settings taken. The cases cover the identity answers of each
 * personality, logging and settings, echo until DC4, plain and labelled readings, one-off poll
 * scripts, garbage answers and how the heart rate and cadence follow the settings.
 */
#include "CommandInterpreter.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace std::chrono_literals;
using namespace ergosim;

namespace {

class Interpreter : public ::testing::Test
{
protected:
    CommandInterpreter &Make(DeviceConfig config = {})
    {
        // Each Make replaces the interpreter, while the log built on t0 stays the same one.
        interpreter = std::make_unique<CommandInterpreter>(config, log);
        return *interpreter;
    }

    // Everything the device answers to the bytes, in order.
    std::string Answer(std::string_view bytes, Clock::time_point at = {})
    {
        std::string text;
        // A default time point stands for t0, so feeding at the clock's epoch itself cannot be
        // asked for. Due times are dropped here.
        for (const Output &o : interpreter->Feed(bytes, at == Clock::time_point{} ? t0 : at))
            text += o.bytes;
        return text;
    }

    std::vector<std::string> Logged() const
    {
        std::vector<std::string> lines;
        for (const LogEntry &e : log.Entries())
            lines.push_back(e.bytes);
        return lines;
    }

    Clock::time_point t0 = Clock::now();
    CommandLog log{t0};
    std::unique_ptr<CommandInterpreter> interpreter;
};

TEST_F(Interpreter, AnswersByPersonality)
{
    struct Case
    {
        Personality personality;
        const char *id, *cmdtype, *at, *modelname;
    };
    // Silent answers nothing at all. Special gives the identity without a version line and is the
    // only one that answers AT.
    const Case cases[] = {
        {Personality::V3, "QX9\nV3R10\r\n", "", "", ""},
        {Personality::V10, "QX9\nV10R10\r\n", "", "", ""},
        {Personality::V11, "QX9\nV11R10\r\n", "2\r\n", "", ""},
        {Personality::V12, "QX9\nV12R10\r\n", "2\r\n", "", ""},
        {Personality::V20, "QX9\nV20R10\r\n", "", "", "QX9\r\n"},
        {Personality::V11Kira, "QX9\nV11R10\r\n", "4\r\n", "", "QX9\r\n"},
        {Personality::V12Kira, "QX9\nV12R10\r\n", "4\r\n", "", "QX9\r\n"},
        {Personality::Special, "QX9\r\n", "", "OK\r\n", ""},
        {Personality::Silent, "", "", "", ""},
    };
    for (const Case &c : cases) {
        DeviceConfig config;
        config.personality = c.personality;
        Make(config);
        const std::string name = PersonalityName(c.personality);
        EXPECT_EQ(Answer("id\r"), c.id) << name;
        EXPECT_EQ(Answer("cmdtype\r"), c.cmdtype) << name;
        EXPECT_EQ(Answer("AT\r\n"), c.at) << name;
        EXPECT_EQ(Answer("modelname\r"), c.modelname) << name;
    }
}

TEST_F(Interpreter, IdentityFitsBothParsesOfTheStartScreens)
{
    DeviceConfig config;
    config.model = "316E";
    config.revision = 7;
    config.identityLineEnd = "\r\n";
    Make(config);
    const std::string reply = Answer("id\r");
    EXPECT_EQ(reply, "316E\r\nV11R7\r\n");
    char model[8] = {};
    int version = 0, revision = 0;
    // The main menu reads only the model name with this one.
    ASSERT_GE(std::sscanf(reply.c_str(), "%4[^\n]%dV%dR%d", model, &version, &version, &revision), 1);
    EXPECT_STREQ(model, "316E");
    config.identityLineEnd = "\n";
    config.model = "QX9";
    config.revision = 10;
    Make(config);
    // %*c skips the single "\n", so all three fields parse when that is the line end.
    ASSERT_EQ(std::sscanf(Answer("id\r").c_str(), "%3[^\n]%*cV%dR%d", model, &version, &revision), 3);
    EXPECT_STREQ(model, "QX9");
    EXPECT_EQ(version, 11);
    EXPECT_EQ(revision, 10);
}

TEST_F(Interpreter, LogsLinesExactlyAndTakesSettings)
{
    Make();
    // Lines end at "\r", except AT, which ends at "\r\n". A line split over two feeds ("pow", "er
    // 90\r") is logged once and whole.
    EXPECT_EQ(Answer("AT\r\nrpmref 70\rpower 100\rforce 12.50\rpulse ref 120\r"), "");
    EXPECT_EQ(Answer("ledmet on\rservo on\rbelbpm on\rpower x\rpow"), "");
    EXPECT_EQ(Answer("er 90\r"), "");
    const std::vector<std::string> expected{
        "AT\r\n", "rpmref 70\r", "power 100\r", "force 12.50\r", "pulse ref 120\r", "ledmet on\r",
        "servo on\r", "belbpm on\r", "power x\r", "power 90\r"};
    EXPECT_EQ(Logged(), expected);
    const DeviceState s = interpreter->State();
    EXPECT_EQ(s.rpmReference, 70);
    EXPECT_EQ(s.power, 90);
    EXPECT_DOUBLE_EQ(s.force, 12.5);
    EXPECT_EQ(s.pulseReference, 120);
    EXPECT_TRUE(s.ledMet && s.servo && s.belbpm);
}

TEST_F(Interpreter, EchoUntilDc4)
{
    DeviceConfig config;
    config.echo = true;
    Make(config);
    EXPECT_EQ(Answer("check\r check\r"), "check\r check\r");
    // DC4 ends echo and is not itself logged as a line. Reset counts a power cycle and turns echo
    // back on.
    EXPECT_EQ(Answer("\x14\r"), "");
    EXPECT_FALSE(interpreter->State().echo);
    EXPECT_EQ(Answer("check\r"), "");
    interpreter->Reset();  // switched off and on: echo again
    EXPECT_TRUE(interpreter->State().echo);
    EXPECT_EQ(interpreter->State().powerCycles, 1);
}

TEST_F(Interpreter, ReadingsPlainOrLabelled)
{
    Make();
    interpreter->SetReadings({62, 75.4, 120, 30});
    // The plain form rounds to whole numbers: 75.4 gives 75.
    EXPECT_EQ(Answer("pedal\rpulse\rpower\rforce\r"), "62\r\n75\r\n120\r\n30\r\n");
    interpreter->SetPersonality(Personality::V10);
    interpreter->SetReadings({60.5, 7, 120, 1234.4});
    EXPECT_EQ(Answer("pedal\rpulse\rpower\rforce\r"),
              "rpmres=60.5\r\nbpmres= 7.0\r\npwrres= 120\r\nfrcres=1234\r\n");
    EXPECT_EQ(Answer("pulse\r"), "bpmres= 7.0\r\n");

    struct Case { double value; const char *text; };
    // Four characters with tenths while they fit: 99.96 rounds to 100.0, which is too wide, so it
    // becomes " 100". 12345 is wider than four and is not cut.
    const Case cases[] = {{60.5, "60.5"}, {0, " 0.0"}, {7.2, " 7.2"}, {99.96, " 100"}, {12345, "12345"}, {-5, "-5.0"}};
    for (const Case &c : cases)
        EXPECT_EQ(CommandInterpreter::FormatLabelled(c.value), c.text);
    // The point form rounds to a whole number, right-aligns it in three places and adds a point.
    // 1234 needs four.
    const Case pointCases[] = {{100, "100."}, {99.6, "100."}, {72.4, " 72."}, {7.2, "  7."}, {0, "  0."}, {1234, "1234."}};
    for (const Case &c : pointCases)
        EXPECT_EQ(CommandInterpreter::FormatLabelled(c.value, V10Numbers::WholeWithPoint), c.text);

    // A device set to the point form answers in it.
    DeviceConfig point;
    point.personality = Personality::V10;
    point.v10Numbers = V10Numbers::WholeWithPoint;
    Make(point);
    interpreter->SetReadings({60.5, 7.2, 100, 12.4});
    EXPECT_EQ(Answer("pedal\rpulse\rpower\rforce\r"), "rpmres= 61.\r\nbpmres=  7.\r\npwrres=100.\r\nfrcres= 12.\r\n");
    EXPECT_EQ(ParseV10Numbers("point"), V10Numbers::WholeWithPoint);
    EXPECT_EQ(ParseV10Numbers("tenths"), V10Numbers::Tenths);
    EXPECT_EQ(ParseV10Numbers("dots"), std::nullopt);
}

TEST_F(Interpreter, PollScriptsApplyToOnePollEach)
{
    Make();
    interpreter->SetReadings({60, 70, 100, 20});
    PollScript late;
    late.delay = 300ms;
    late.pulse = 180;
    PollScript split;
    split.splitGap = 250ms;
    PollScript raw;
    raw.raw = "rpmres=61.0\r\n";
    PollScript silent;
    silent.silent = true;
    // Each script applies to exactly one poll, in queue order. After the last, polls answer from
    // the readings again.
    interpreter->QueuePolls({late, split, raw, silent});
    const std::string poll = "pedal\rpulse\rpower\rforce\r";

    std::vector<Output> out = interpreter->Feed(poll, t0);
    ASSERT_EQ(out.size(), 4u);
    // late delays its first output by 300 ms and replaces the pulse with 180. split sends the
    // first two answers at once and the rest 250 ms later.
    EXPECT_EQ(out[0].due, t0 + 300ms);
    EXPECT_EQ(out[1].bytes, "180\r\n");

    const Clock::time_point t1 = t0 + 1s;
    out = interpreter->Feed(poll, t1);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[1].due, t1);
    EXPECT_EQ(out[2].due, t1 + 250ms);
    EXPECT_EQ(out[3].due, t1 + 250ms);

    // raw replaces the whole answer. silent gives nothing, yet the poll still counts: five polls
    // in all.
    EXPECT_EQ(Answer(poll, t0 + 2s), "rpmres=61.0\r\n");
    EXPECT_EQ(Answer(poll, t0 + 3s), "");
    EXPECT_EQ(Answer(poll, t0 + 4s), "60\r\n70\r\n100\r\n20\r\n");
    EXPECT_EQ(interpreter->State().polls, 5);
}

TEST_F(Interpreter, GarbageNamesNothing)
{
    DeviceConfig config;
    config.personality = Personality::Garbage;
    Make(config);
    // Alternating id and AT, 300 answers must all be non-empty and free of every marker that a
    // real identity or handshake would contain.
    for (int i = 0; i < 300; ++i) {
        const std::string reply = Answer(i % 2 ? "id\r" : "AT\r\n");
        EXPECT_FALSE(reply.empty());
        for (const char *marker : {"V3", "V10", "V11", "V12", "V20", "OK", "check", "\x11", "\x13"})
            EXPECT_EQ(reply.find(marker), std::string::npos) << reply;
    }
}

TEST(ValueModelTest, HeartRateFollowsTheWorkloadInThirtySeconds)
{
    ValueModel model;
    model.SetPower(100);
    const double target = ValueModel::RestingHeartRate + 100 * ValueModel::BeatsPerWatt;
    for (int i = 0; i < 30; ++i)
        model.Advance(1.0);
    // The heart rate approaches its target with a 30 s time constant, so after 30 s it has covered
    // 1 - e^-1 of the step.
    const double expected = target - (target - ValueModel::RestingHeartRate) * std::exp(-1.0);
    EXPECT_NEAR(model.Pulse(), expected, 1e-9);
    // A pulse reference overrides the workload target, and 600 s brings it within 0.01. A cadence
    // reference shows within 1 rpm at once.
    model.SetPulseReference(130);
    model.Advance(600);
    EXPECT_NEAR(model.Pulse(), 130, 0.01);
    model.SetRpmReference(70);
    EXPECT_NEAR(model.Rpm(), 70, 1.0);
    EXPECT_EQ(model.PowerReading(), 100);
}

} // namespace
