/*
 * Exercises the Torvan protocol code: the substring and number-scanning helpers, version 11's
 * integer replies, version 10's labelled decimal replies, the pulse filter, command formatting and
 * the opening handshake. Nearly every test builds a device on a null port, so TakeReadings and
 * FilterPulse run on text alone. Only the device's remembered readings and filter state carry from
 * one call to the next, and SettleFilterAt puts that filter in a known state first. The handshake
 * test alone uses a serial connection, a pseudo-terminal whose far end a thread plays.
 */
#include "PtyPeer.h"

#include "ergometer/ComPortConnection.h"
#include "ergometer/TorvanIntegerInterface.h"
#include "ergometer/TorvanInterfaceV10.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

// No port: every command does nothing, so only the parsing is exercised.
TorvanInterfaceV11 PortlessV11()
{
    return TorvanInterfaceV11(nullptr);
}

// The FilterPulse cases expect ten equal values in a row to be taken from any state, so afterwards
// the filter holds pulse; a failing ASSERT here returns only from this helper, not from the
// calling test.
void SettleFilterAt(TorvanInterface &device, int32_t pulse)
{
    for (int i = 0; i < 10; ++i)
        device.FilterPulse(pulse);
    ASSERT_EQ(device.FilterPulse(pulse), pulse);
}

// The start is 1-based and raised to 1 when lower (0 and -5 act as 1), and the count is cut at the
// text's end ("abcdef", 4, 100 gives "def"). A start past the end, or a count of 0 or less, gives
// "".
TEST(AnsiSubString, PositionsAndCounts)
{
    struct Case { const char *text; int32_t start; int32_t count; const char *result; };
    const Case cases[] = {
        {"cmdtype=2", 9, 1, "2"},  {"cmdtype=", 9, 1, ""},   {"abcdef", 1, 3, "abc"},
        {"abcdef", 0, 2, "ab"},    {"abcdef", -5, 2, "ab"},  {"abcdef", 4, 100, "def"},
        {"abcdef", 6, 1, "f"},     {"abcdef", 7, 1, ""},     {"abcdef", 2, 0, ""},
        {"abcdef", 2, -1, ""},     {"", 1, 1, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AnsiSubString(c.text, c.start, c.count), c.result)
            << c.text << " " << c.start << " " << c.count;
}

// Signs and points act as separators ("-7" gives 7, "1.5" gives 1 then 5). A run too big for
// int32_t gives -1 but is still consumed, so "99999999999\r5" yields -1, 5, -1.
TEST(NextNumber, ScansRunsOfDigits)
{
    struct Case { const char *text; std::vector<int32_t> numbers; };
    const Case cases[] = {
        {"62\r\n75\r\n120\r\n30", {62, 75, 120, 30, -1}},
        {"1.5", {1, 5, -1}},
        {"-7", {7, -1}},
        {"rpm 60 bpm 72", {60, 72, -1}},
        {"", {-1}},
        {"\r\n", {-1}},
        {"99999999999\r5", {-1, 5, -1}},
        {"2147483647 2147483648", {2147483647, -1, -1}},
        {"007", {7, -1}},
    };
    for (const Case &c : cases) {
        std::string text = c.text;
        std::vector<int32_t> got;
        for (size_t i = 0; i < c.numbers.size(); ++i)
            got.push_back(TorvanInterface::NextNumber(text));
        EXPECT_EQ(got, c.numbers) << c.text;
        EXPECT_TRUE(text.empty()) << c.text;
    }
}

// Of "\r\n" only the "\r" goes with the run; the next call skips the "\n" while scanning.
TEST(NextNumber, RemovesTheRunAndOneCharacterAfterIt)
{
    std::string text = "12\r\n34";
    EXPECT_EQ(TorvanInterface::NextNumber(text), 12);
    EXPECT_EQ(text, "\n34");
}

// Unlike NextNumber, the whole reply must be one number: at most one sign, then digits only,
// within int32_t; a line break, space or point anywhere gives nullopt.
TEST(IntegerReadings, ParseWholeReplyOnly)
{
    struct Case { const char *text; std::optional<int32_t> value; };
    const Case cases[] = {
        {"0", 0}, {"72", 72}, {"-5", -5}, {"+5", 5}, {"2147483647", 2147483647},
        {"2147483648", std::nullopt}, {"", std::nullopt}, {"7 2", std::nullopt},
        {"72\r\n75", std::nullopt}, {"1.5", std::nullopt}, {"+", std::nullopt},
        {"++5", std::nullopt}, {"x1", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TorvanIntegerInterface::ParseInteger(c.text), c.value) << c.text;
}

// The cases bound the accepted step: from 70, both 72 and 84 are taken but 100 is not, and from 84
// the drop to 56 is refused. A rejected value reports the last accepted one.
TEST(FilterPulse, RejectsJumpsUntilTheTenthInARow)
{
    struct Case { int32_t settledAt; std::vector<int32_t> in; std::vector<int32_t> out; };
    const Case cases[] = {
        {70, {100, 100, 100, 100, 100, 100, 100, 100, 100, 100},
             {70, 70, 70, 70, 70, 70, 70, 70, 70, 100}},
        {70, {100, 72, 100}, {70, 72, 72}},
        {70, {84, 56, 85}, {84, 84, 85}},
        // From construction: nine come out as 0, the tenth is taken.
        {0, {80, 80, 80, 80, 80, 80, 80, 80, 80, 80, 81}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 80, 81}},
        // A run interrupted by an accepted value starts over.
        {70, {100, 100, 100, 100, 100, 71, 100, 100, 100, 100, 100},
             {70, 70, 70, 70, 70, 71, 71, 71, 71, 71, 71}},
    };
    for (const Case &c : cases) {
        TorvanInterfaceV11 device = PortlessV11();
        // settledAt 0 marks the case that needs the filter as constructed, with 0 as its accepted
        // value.
        if (c.settledAt != 0)
            SettleFilterAt(device, c.settledAt);
        std::vector<int32_t> got;
        for (const int32_t v : c.in)
            got.push_back(device.FilterPulse(v));
        EXPECT_EQ(got, c.out);
    }
}

struct Readings
{
    int32_t rpm = 0, pulse = 0, power = 0, force = 0;
    bool operator==(const Readings &) const = default;
};

std::ostream &operator<<(std::ostream &os, const Readings &r)
{
    return os << "{" << r.rpm << ", " << r.pulse << ", " << r.power << ", " << r.force << "}";
}

template <typename Device>
Readings Take(Device &device, const std::string &reply)
{
    // Starting at -9 would show any output TakeReadings left unwritten; no expectation holds -9,
    // so every call writes all four, from remembered values where the reply lacks one.
    Readings r{-9, -9, -9, -9};
    device.TakeReadings(reply, r.rpm, r.pulse, r.power, r.force);
    return r;
}

TEST(IntegerReadings, ReadAllRepliesWithTheZeroRule)
{
    TorvanInterfaceV11 device = PortlessV11();
    SettleFilterAt(device, 75);
    EXPECT_EQ(Take(device, "62\r\n75\r\n120\r\n30"), (Readings{62, 75, 120, 30}));
    // Two numbers only: power and force keep their last values.
    EXPECT_EQ(Take(device, "64\r\n76"), (Readings{64, 76, 120, 30}));
    // A single zero reports the previous value, the second one 0.
    EXPECT_EQ(Take(device, "0\r\n76\r\n0\r\n0"), (Readings{64, 76, 120, 30}));
    // A second zero in a row is reported as 0 for rpm, power and force alike, while pulse 76 is
    // not under the rule.
    EXPECT_EQ(Take(device, "0\r\n76\r\n0\r\n0"), (Readings{0, 76, 0, 0}));
    EXPECT_EQ(Take(device, "60\r\n76\r\n100\r\n25"), (Readings{60, 76, 100, 25}));
    // An empty reply keeps everything.
    EXPECT_EQ(Take(device, ""), (Readings{60, 76, 100, 25}));
    // Overflowing numbers count as missing.
    EXPECT_EQ(Take(device, "99999999999\r\n77\r\n99999999999\r\n26"), (Readings{60, 77, 100, 26}));
    // A spike is held back by the filter.
    EXPECT_EQ(Take(device, "61\r\n180\r\n101\r\n27"), (Readings{61, 77, 101, 27}));
}

// Here the reported pulse and the filter's accepted value part: after ten missing rates the filter
// has taken -1, so 80 is a jump from -1 and needs its own ten in a row.
TEST(IntegerReadings, MissingHeartRatesFeedMinusOneToTheFilter)
{
    TorvanInterfaceV11 device = PortlessV11();
    SettleFilterAt(device, 75);
    // Ten polls without a heart rate: the reported value stays 75 ...
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(Take(device, "60").pulse, 75);
    // ... but the filter now holds -1, so the next nine are rejected too.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(Take(device, "60\r\n80").pulse, 75) << i;
    EXPECT_EQ(Take(device, "60\r\n80").pulse, 80);
}

// Leading blanks, a trailing line break, a bare point and an exponent are accepted; a decimal
// comma, inf, nan, hex and inner spaces are not.
TEST(DecimalReadings, ParseDecimalIgnoresTheLocale)
{
    struct Case { const char *text; std::optional<float> value; };
    const Case cases[] = {
        {"60.5", 60.5f}, {" 120", 120.0f}, {"120.", 120.0f}, {".5", 0.5f}, {"-3.25", -3.25f},
        {"+7", 7.0f}, {"60\r\n", 60.0f}, {"1e2", 100.0f}, {"60,5", std::nullopt},
        {"", std::nullopt}, {"abcd", std::nullopt}, {"inf", std::nullopt}, {"nan", std::nullopt},
        {"--5", std::nullopt}, {"6 0", std::nullopt}, {"0x10", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TorvanInterfaceV10::ParseDecimal(c.text), c.value) << c.text;
}

// 60.5 and 0.5 go down, but 60.6 and 0.51 go up, and -60.6 gives -60. 2147483520 is the largest
// float below 2^31 and still fits, while 1e10 does not.
TEST(DecimalReadings, RoundingUpOnlyAboveOneHalf)
{
    struct Case { float value; std::optional<int32_t> result; };
    const Case cases[] = {
        {60.5f, 60}, {60.6f, 61}, {60.4f, 60}, {60.0f, 60}, {0.5f, 0}, {0.51f, 1},
        {-60.6f, -60}, {1e10f, std::nullopt}, {2147483520.0f, 2147483520},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TorvanInterfaceV10::RoundReading(c.value), c.result) << c.value;
}

TEST(DecimalReadings, SingleAndLabelledReplies)
{
    // ParseReply needs a label before the number ("60" alone fails) and reports failure as
    // nullopt, whereas ParseLabelled throws EBadArgs.
    EXPECT_EQ(TorvanInterfaceV10::ParseReply("rpmres=60.6"), 61);
    EXPECT_EQ(TorvanInterfaceV10::ParseReply("bpmres: 72"), 72);
    EXPECT_EQ(TorvanInterfaceV10::ParseReply("rpmres="), std::nullopt);
    EXPECT_EQ(TorvanInterfaceV10::ParseReply("60"), std::nullopt);
    EXPECT_EQ(TorvanInterfaceV10::ParseReply("rpmres=sixty"), std::nullopt);

    const std::string reply = "rpmres=60.5\r\nbpmres=72.6\r\npwrres= 120\r\nfrcres=30.0";
    EXPECT_EQ(TorvanInterfaceV10::ParseLabelled(reply, "rpmres"), 60);
    EXPECT_EQ(TorvanInterfaceV10::ParseLabelled(reply, "bpmres"), 73);
    EXPECT_EQ(TorvanInterfaceV10::ParseLabelled(reply, "pwrres"), 120);
    EXPECT_EQ(TorvanInterfaceV10::ParseLabelled(reply, "frcres"), 30);
    // The window is four characters one past the label, cut at the text's end.
    EXPECT_EQ(TorvanInterfaceV10::ParseLabelled("frcres=7", "frcres"), 7);
    // Labels match case-sensitively; a window holding a line break, no window at all, or a comma
    // all throw.
    EXPECT_THROW(TorvanInterfaceV10::ParseLabelled(reply, "RPMRES"), TorvanInterfaceV10::EBadArgs);
    EXPECT_THROW(TorvanInterfaceV10::ParseLabelled("rpmres=6\r\nbpm", "rpmres"),
                 TorvanInterfaceV10::EBadArgs);
    EXPECT_THROW(TorvanInterfaceV10::ParseLabelled("rpmres", "rpmres"), TorvanInterfaceV10::EBadArgs);
    EXPECT_THROW(TorvanInterfaceV10::ParseLabelled("rpmres=60,5", "rpmres"),
                 TorvanInterfaceV10::EBadArgs);
}

// Version 10 reads each label on its own: a zero is a reading, a missing label keeps that
// reading's last value, and a reply with no label changes nothing.
TEST(DecimalReadings, EachLabelOnItsOwnWithoutTheZeroRule)
{
    TorvanInterfaceV10 device(nullptr);
    SettleFilterAt(device, 70);
    EXPECT_EQ(Take(device, "rpmres=60.6\r\nbpmres=70.0\r\npwrres= 120\r\nfrcres=30.5"),
              (Readings{61, 70, 120, 30}));
    // Zeros are ordinary values here.
    EXPECT_EQ(Take(device, "rpmres= 0.0\r\nbpmres=70.0\r\npwrres=   0\r\nfrcres= 0.0"),
              (Readings{0, 70, 0, 0}));
    EXPECT_EQ(Take(device, "rpmres=62.0\r\npwrres= 100\r\nfrcres=20.0"), (Readings{62, 70, 100, 20}));
    EXPECT_EQ(Take(device, "garbage"), (Readings{62, 70, 100, 20}));
}

TEST(DecimalReadings, MissingHeartRateLeavesTheFilterAlone)
{
    TorvanInterfaceV10 device(nullptr);
    SettleFilterAt(device, 70);
    const std::string spike = "rpmres=60.0\r\nbpmres= 100\r\npwrres= 100\r\nfrcres=20.0";
    const std::string noPulse = "rpmres=60.0\r\npwrres= 100\r\nfrcres=20.0";
    EXPECT_EQ(Take(device, spike).pulse, 70);  // jump 1
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Take(device, noPulse).pulse, 70);
    // The spike count runs one, then five polls without bpmres, then eight more (i = 2 to 9), and
    // the tenth is taken; a missing rate neither counts in the run nor ends it.
    for (int i = 2; i < 10; ++i)
        EXPECT_EQ(Take(device, spike).pulse, 70) << "jump " << i;
    EXPECT_EQ(Take(device, spike).pulse, 100);  // jump 10
}

TEST(CommandTexts, NumbersAreUnsignedAndForceHasTwoDecimals)
{
    struct Case { int32_t value; const char *text; };
    // FormatUnsigned prints the int32_t bits as unsigned, so -1 gives 4294967295. FormatForce
    // always shows two decimals; 99.999 carries to "100.00", and 7.125 is expected as "7.12".
    const Case numbers[] = {{0, "0"}, {100, "100"}, {-1, "4294967295"}, {2147483647, "2147483647"}};
    for (const Case &c : numbers)
        EXPECT_EQ(TorvanInterface::FormatUnsigned(c.value), c.text);

    struct ForceCase { float value; const char *text; };
    const ForceCase forces[] = {
        {12.5f, "12.50"}, {15.0f, "15.00"}, {0.0f, "0.00"}, {7.125f, "7.12"}, {99.999f, "100.00"},
    };
    for (const ForceCase &c : forces)
        EXPECT_EQ(TorvanInterface::FormatForce(c.value), c.text) << c.value;
}

// The thread acts as the device: it waits for the opening commands, sends the case's reply
// (nothing when empty) and records what follows for 700 ms. A reply holding lower-case "check"
// anywhere is answered with DC4 and a carriage return before belbpm off is sent again.
TEST(Handshake, EchoedCheckIsAnsweredWithDc4)
{
    struct Case { const char *reply; bool answered; };
    const Case cases[] = {{"check\r\n", true}, {"xcheckx", true}, {"CHECK", false}, {"", false}};
    for (const Case &c : cases) {
        ScopedPortDir ports;
        PtyPeer peer;
        ports.Link("COM3", peer.SlavePath());
        auto port = std::make_unique<ComPortConnection>();
        ASSERT_TRUE(port->Open("COM3"));
        ASSERT_TRUE(port->Configure(4800, 8, 1));

        std::string seen;
        std::thread device([&] {
            const std::string expected = "belbpm off\rcheck\r check\r check\r check\r";
            // Receive returns whatever arrives in 20 ms, so the loop keeps reading until at least
            // the whole opening has come.
            while (seen.size() < expected.size())
                seen += peer.Receive(20ms);
            if (*c.reply)
                peer.Send(c.reply);
            seen += peer.Receive(700ms);
        });
        // The constructor runs the handshake against a thread that is already waiting, so the
        // thread must start first; the join then orders the thread's writes to seen before the
        // checks.
        TorvanInterfaceV11 protocol(std::move(port));
        device.join();
        const std::string tail = c.answered ? "\x14\rbelbpm off\r" : "belbpm off\r";
        EXPECT_EQ(seen, "belbpm off\rcheck\r check\r check\r check\r" + tail) << c.reply;
        EXPECT_FALSE(protocol.IsSpecialMode());
    }
}

} // namespace
