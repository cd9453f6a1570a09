/*
 * Runs TorvanCmdDialogue, which is fed raw reads from the ergometer console, through scripted read
 * sequences. Each run checks what the dialogue sends and reports through its Output callbacks,
 * plus its final state and command type. A Script lists the reads to feed in order, the event
 * lines that Recorder should collect, and the expected end values; the parameterised suite runs
 * each script under its own name. Two further tests check that the dialogue's buffer stays bounded
 * on long input and that the fixed console lines are spelled exactly.
 */
#include "ergometer/TorvanCmdDialogue.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// Records the dialogue's reactions as one line each: "send <bytes>", "found", "type <n>".
class Recorder final : public TorvanCmdDialogue::Output
{
public:
    void Send(std::string_view bytes) override { events.push_back("send " + std::string(bytes)); }
    void ErgometerFound() override { events.push_back("found"); }
    void CommandTypeRead(int32_t type) override { events.push_back("type " + std::to_string(type)); }

    std::vector<std::string> events;
};

// The answer the dialogue must send to a request, as Recorder logs it with its "send " prefix;
// these are the same five bytes as IdentifyAnswer.
const std::string Answer = "send \x1b[?1;";
// The query that goes out once a prompt follows a request; note that it ends in LF then CR, not CR
// LF.
const std::string Query = "send env cmdtype\n\r";

// One scripted run. The reads are fed in order, the events are the Recorder lines expected, and
// state and commandType are the dialogue's values afterwards, with -1 meaning no type has been
// read.
struct Script
{
    const char *name;
    std::vector<std::string> reads;
    std::vector<std::string> events;
    TorvanCmdDialogue::State state;
    int32_t commandType;
};

// gtest prints a parameter through PrintTo, so a failing script is shown by its name instead of a
// dump of its byte vectors.
void PrintTo(const Script &s, std::ostream *os)
{
    *os << s.name;
}

class CmdDialogueScript : public ::testing::TestWithParam<Script>
{
};

TEST_P(CmdDialogueScript, ReactsAsScripted)
{
    const Script &s = GetParam();
    Recorder out;
    TorvanCmdDialogue dialogue(out);
    for (const std::string &read : s.reads)
        dialogue.Feed(read);
    EXPECT_EQ(out.events, s.events);
    EXPECT_EQ(dialogue.GetState(), s.state);
    EXPECT_EQ(dialogue.GetCommandType(), s.commandType);
}

using S = TorvanCmdDialogue::State;

// FullDialogue shows that empty reads and the echoed query add no events; only "cmdtype=2" in the
// last read reports a type. The other scripts pin single rules: a request is matched within one
// read, with or without its escape byte; a prompt counts only after a request and only once; a
// mark with no digit yet reports -1.
const Script Scripts[] = {
    {"FullDialogue",
     {"", "\x1b[c", "", "\r\n>", "env cmdtype\r\n", "cmdtype=2\r\n>"},
     {"found", Answer, Query, "type 2"},
     S::CommandTypeRead, 2},
    {"RequestSplitOverTwoReadsIsNotRecognised", {"\x1b[", "c"}, {}, S::Waiting, -1},
    {"RequestWithoutEscapeCounts", {"noise [c noise"}, {"found", Answer}, S::Found, -1},
    {"PromptBeforeTheRequestIsIgnored", {">", "\r\n> "}, {}, S::Waiting, -1},
    {"RequestAndPromptInOneRead", {"\x1b[c\r\n>"}, {"found", Answer, Query}, S::QuerySent, -1},
    {"MarkAndDigitSplitReportMinusOneThenTheDigit",
     {"\x1b[c", ">", "env cmdtype\r\ncmdtype=", "2\r\n"},
     {"found", Answer, Query, "type -1", "type 2"},
     S::CommandTypeRead, 2},
    {"MarkWithoutDigitReportsMinusOneOnEveryPass",
     {"\x1b[c", ">", "cmdtype=", "", ""},
     {"found", Answer, Query, "type -1", "type -1", "type -1"},
     S::QuerySent, -1},
    {"NotADigitAfterTheMark", {"\x1b[c", ">", "cmdtype=x"}, {"found", Answer, Query, "type -1"}, S::QuerySent, -1},
    {"EchoOfTheQueryIsNoCommandType", {"\x1b[c", ">", "env cmdtype\n\r"}, {"found", Answer, Query}, S::QuerySent, -1},
    {"ASecondRequestIsAnsweredAgain",
     {"\x1b[c", ">", "cmdtype=1", "\x1b[c", ">", "cmdtype=0"},
     {"found", Answer, Query, "type 1", "found", Answer, Query, "type 0"},
     S::CommandTypeRead, 0},
    {"PromptIsOnlyAnsweredOnceAfterARequest",
     {"\x1b[c", ">", ">", "> >"},
     {"found", Answer, Query},
     S::QuerySent, -1},
    {"CommandTypeBeforeAnyRequestIsStillReported", {"cmdtype=3"}, {"type 3"}, S::CommandTypeRead, 3},
};

// Test names must be valid identifiers, which is why every script name is written without spaces.
INSTANTIATE_TEST_SUITE_P(Scripts, CmdDialogueScript, ::testing::ValuesIn(Scripts),
                         [](const ::testing::TestParamInfo<Script> &info) { return std::string(info.param.name); });

// After the request and the prompt there are 3 events. The 1000 reads of 100 noise bytes would be
// 100000 bytes if all were kept, but the buffer must stay within BufferLimit and the noise must
// add no event.
TEST(CmdDialogue, BufferKeepsABoundedTailYetFindsTheMarkAnywhereInALongRead)
{
    Recorder out;
    TorvanCmdDialogue dialogue(out);
    dialogue.Feed("\x1b[c");
    dialogue.Feed(">");
    for (int i = 0; i < 1000; ++i)
        dialogue.Feed(std::string(100, 'x'));
    EXPECT_LE(dialogue.Buffer().size(), TorvanCmdDialogue::BufferLimit);
    EXPECT_EQ(out.events.size(), 3u) << "noise reports nothing";

    // The mark at the very end of a long read survives the cut, and its digit follows.
    dialogue.Feed(std::string(500, 'y') + "cmdtype=");
    dialogue.Feed("1");
    ASSERT_EQ(out.events.size(), 5u);
    EXPECT_EQ(out.events[3], "type -1");
    EXPECT_EQ(out.events[4], "type 1");

    // A mark early in a long read is found before the tail is cut.
    dialogue.Feed("\x1b[c");
    dialogue.Feed(">");
    // Here the mark and its digit come first and 500 bytes follow, so the type has to be found in
    // the read before the tail is cut.
    dialogue.Feed("cmdtype=3" + std::string(500, 'z'));
    EXPECT_EQ(out.events.back(), "type 3");
    EXPECT_EQ(dialogue.GetState(), S::CommandTypeRead);
}

TEST(CmdDialogue, ChangeCommandsAreTheConsoleLines)
{
    EXPECT_EQ(TorvanCmdDialogue::SetCommandTypeLine(0), "env cmdtype=0\n\r");
    EXPECT_EQ(TorvanCmdDialogue::SetCommandTypeLine(2), "env cmdtype=2\n\r");
    EXPECT_EQ(TorvanCmdDialogue::SaveLine, "save\n\r");
    EXPECT_EQ(TorvanCmdDialogue::RebootLine, "reboot\n\r");
    // IdentifyAnswer is compared as exactly five bytes, the same bytes the scripts expect to be
    // sent.
    EXPECT_EQ(TorvanCmdDialogue::IdentifyAnswer, std::string_view("\x1b[?1;", 5));
}

} // namespace
