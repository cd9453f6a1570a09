/*
 * Tests ComPortConnection on a pseudo-terminal. Before each test, "COM3" is linked to the slave,
 * opened, and configured for 4800 baud, 8 data bits and 1 stop bit. PtyPeer plays the device: Send
 * writes toward the port, Receive reads what the port wrote, and HangUp drops the line. The tests
 * pin ReadReply's rules: a reply ends at 200 ms of silence, is trimmed at both ends, is capped at
 * 1024 bytes, and ends after about 2 s of unbroken input. Write purges pending input first and is
 * bounded by Timing under XOFF, and opening is exclusive across objects.
 */
#include "PtyPeer.h"

#include "ergometer/ComPortConnection.h"

#include <gtest/gtest.h>

#include <atomic>
#include <termios.h>
#include <thread>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

class ComPortTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ports.Link("COM3", peer.SlavePath());
        ASSERT_TRUE(port.Open("COM3")) << port.LastError();
        ASSERT_TRUE(port.Configure(4800, 8, 1)) << port.LastError();
    }

    static auto Elapsed(Clock::time_point since)
    {
        // Elapsed time in whole milliseconds, so it can be compared with the ms bounds used below.
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since);
    }

    ScopedPortDir ports;
    PtyPeer peer;
    ComPortConnection port;
};

TEST_F(ComPortTest, ConfigureSetsRawLineWithSoftwareFlowControl)
{
    termios tio{};
    ASSERT_EQ(::tcgetattr(peer.HeldSlave(), &tio), 0);
    EXPECT_EQ(::cfgetospeed(&tio), speed_t(B4800));
    EXPECT_EQ(tio.c_cflag & CSIZE, tcflag_t(CS8));
    EXPECT_EQ(tio.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    EXPECT_EQ(tio.c_iflag & (IXON | IXOFF), tcflag_t(IXON | IXOFF));
    EXPECT_EQ(tio.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(tio.c_oflag & OPOST, 0u);
    // VSTART and VSTOP hold the ASCII XON (0x11) and XOFF (0x13) characters used for the software
    // flow control set above.
    EXPECT_EQ(tio.c_cc[VSTART], 0x11);
    EXPECT_EQ(tio.c_cc[VSTOP], 0x13);

    // Stop bits: 1 gives one, any other value two.
    for (const uint16_t stopBits : {uint16_t(2), uint16_t(3), uint16_t(1)}) {
        ASSERT_TRUE(port.Configure(4800, 8, stopBits));
        ASSERT_EQ(::tcgetattr(peer.HeldSlave(), &tio), 0);
        EXPECT_EQ((tio.c_cflag & CSTOPB) != 0, stopBits != 1) << stopBits;
    }
    // Configure returns false for a speed with no matching baud rate, such as 4801, and for 9 data
    // bits.
    EXPECT_FALSE(port.Configure(4801, 8, 1));
    EXPECT_FALSE(port.Configure(4800, 9, 1));
}

TEST_F(ComPortTest, ReplyEndsAtTwoHundredMillisecondsOfSilence)
{
    // 150 ms between two parts: one reply.
    std::thread device([&] {
        // The 150 ms pause is shorter than the 200 ms silence that ends a reply, so both parts
        // join into "1234".
        peer.Send("12");
        std::this_thread::sleep_for(150ms);
        peer.Send("34");
    });
    EXPECT_EQ(port.ReadReply(), "1234");
    device.join();

    // 250 ms: two replies.
    device = std::thread([&] {
        // The 250 ms pause is longer than the silence limit, so "56" and "78" come back as two
        // separate replies.
        peer.Send("56");
        std::this_thread::sleep_for(250ms);
        peer.Send("78");
    });
    EXPECT_EQ(port.ReadReply(), "56");
    EXPECT_EQ(port.ReadReply(), "78");
    device.join();
}

TEST_F(ComPortTest, SilentLineGivesEmptyReplyAfterTheSilence)
{
    const auto start = Clock::now();
    // Nothing arrives, so ReadReply waits out the 200 ms silence (195 ms allows for timer slack)
    // and returns empty.
    EXPECT_EQ(port.ReadReply(), "");
    EXPECT_GE(Elapsed(start), 195ms);
    EXPECT_LT(Elapsed(start), 1500ms);
}

TEST_F(ComPortTest, ReplyIsTrimmedAtBothEndsOnly)
{
    struct Case { const char *sent; const char *reply; };
    // The 0x01 byte is trimmed along with the blanks, but 0x7f and 0x80 at the end are kept, the
    // inner CR LF stays, and a reply made only of line ends becomes empty.
    const Case cases[] = {
        {"\r\n12\r\n", "12"},
        {"62\r\n75\r\n", "62\r\n75"},
        {" \t\x01V11\x7f\x80 ", "V11\x7f\x80"},
        {"\r\n\r\n", ""},
    };
    for (const Case &c : cases) {
        peer.Send(c.sent);
        EXPECT_EQ(port.ReadReply(), c.reply);
    }
}

TEST_F(ComPortTest, WritePurgesPendingInputFirst)
{
    // The stale text is already waiting in the input when Write is called; Write purges it, so the
    // next reply is only "fresh".
    peer.Send("stale answer\r\n");
    std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(port.Write("id\r"));
    EXPECT_EQ(peer.Receive(100ms), "id\r");
    peer.Send("fresh");
    EXPECT_EQ(port.ReadReply(), "fresh");

    // An empty write succeeds on an open port, and WriteChar sends its single byte.
    EXPECT_TRUE(port.Write(""));
    EXPECT_TRUE(port.WriteChar('\x14'));
    EXPECT_EQ(peer.Receive(100ms), "\x14");
}

TEST_F(ComPortTest, PortIsExclusiveUntilClosed)
{
    ComPortConnection second;
    // While port holds COM3, a second object fails both by name and by device path, stays closed,
    // and records an error.
    EXPECT_FALSE(second.Open("COM3"));
    EXPECT_FALSE(second.OpenDevice(peer.SlavePath()));
    EXPECT_FALSE(second.IsOpen());
    EXPECT_FALSE(second.LastError().empty());

    // Opening again on the same object closes the first handle, so it succeeds.
    EXPECT_TRUE(port.Open("COM3")) << port.LastError();

    port.Close();
    EXPECT_TRUE(second.Open("COM3")) << second.LastError();
}

TEST_F(ComPortTest, ClosedPortFailsSoftly)
{
    // On a closed port every call returns false or empty at once; ReadReply takes under 50 ms
    // instead of waiting for 200 ms of silence, and Purge and a second Close are accepted.
    port.Close();
    EXPECT_FALSE(port.IsOpen());
    EXPECT_FALSE(port.Write(""));
    EXPECT_FALSE(port.WriteChar('x'));
    EXPECT_FALSE(port.Configure(4800, 8, 1));
    const auto start = Clock::now();
    EXPECT_EQ(port.ReadReply(), "");
    EXPECT_LT(Elapsed(start), 50ms);
    port.Purge();
    port.Close();
}

TEST_F(ComPortTest, WriteUnderXoffFailsWithinItsBound)
{
    ComPortConnection::Timing timing;
    // writeBase is shortened to 300 ms, so the blocked write below fails no sooner than about 250
    // ms and well within 3 s.
    timing.writeBase = 300ms;
    port.SetTiming(timing);

    // The device sends XOFF, which stops the port's output while IXON is set.
    peer.Send("\x13");
    std::this_thread::sleep_for(50ms);
    const auto start = Clock::now();
    EXPECT_FALSE(port.Write("force 12.50\r"));
    EXPECT_LT(Elapsed(start), 3s);
    EXPECT_GE(Elapsed(start), 250ms);
    EXPECT_NE(port.LastError().find("timed out"), std::string::npos) << port.LastError();

    // The write reported that it did not go out, and left no part of it to
    // follow on XON; sent again, the command reaches the device whole and once.
    peer.Send("\x11");
    std::this_thread::sleep_for(50ms);
    // After XON nothing left over from the failed write arrives, and the retried command is
    // received exactly once.
    EXPECT_EQ(peer.Receive(200ms), "");
    ASSERT_TRUE(port.Write("force 12.50\r")) << port.LastError();
    EXPECT_EQ(peer.Receive(200ms), "force 12.50\r");
}

TEST_F(ComPortTest, CloseKeepsWhatWasWrittenButClosesAtOnceUnderXoff)
{
    // The last setting before a close reaches the device, even when the device
    // reads it only after the close.
    ASSERT_TRUE(port.Write("power 50\r")) << port.LastError();
    // Closing right after a write does not discard the output still queued for the device.
    port.Close();
    EXPECT_EQ(peer.Receive(200ms), "power 50\r");

    ASSERT_TRUE(port.Open("COM3")) << port.LastError();
    ASSERT_TRUE(port.Configure(4800, 8, 1)) << port.LastError();
    ComPortConnection::Timing timing;
    timing.writeBase = 200ms;
    port.SetTiming(timing);
    // The line is held by XOFF, and Close must not wait for the queued "power 60" to drain; it
    // returns in under 2 s.
    peer.Send("\x13");
    std::this_thread::sleep_for(50ms);
    port.Write("power 60\r");
    const auto start = Clock::now();
    port.Close();
    EXPECT_LT(Elapsed(start), 2s);
}

TEST_F(ComPortTest, ChatteringDeviceCannotKeepAReadGoing)
{
    std::atomic<bool> stop{false};
    // One byte every 20 ms never leaves 200 ms of silence, yet ReadReply still returns after about
    // 2 s, with a reply that is not empty and at most 1024 bytes long.
    std::thread chatter([&] {
        while (!stop) {
            peer.Send("x");
            std::this_thread::sleep_for(20ms);
        }
    });
    const auto start = Clock::now();
    const std::string reply = port.ReadReply();
    const auto took = Elapsed(start);
    stop = true;
    chatter.join();
    EXPECT_GE(took, 1900ms);
    EXPECT_LT(took, 4s);
    EXPECT_FALSE(reply.empty());
    EXPECT_LE(reply.size(), 1024u);
}

TEST_F(ComPortTest, ReplyIsCutAtItsByteCap)
{
    // Of the 3000 bytes sent, exactly the first 1024 come back as the reply.
    peer.Send(std::string(3000, '7'));
    const std::string reply = port.ReadReply();
    EXPECT_EQ(reply, std::string(1024, '7'));
}

TEST_F(ComPortTest, HangUpMidReadFailsAndDoesNotSpin)
{
    // The line hangs up after the partial reply "12". The read returns empty instead of "12" and
    // sets LastError.
    std::thread device([&] {
        peer.Send("12");
        std::this_thread::sleep_for(50ms);
        peer.HangUp();
    });
    EXPECT_EQ(port.ReadReply(), "");
    device.join();
    EXPECT_FALSE(port.LastError().empty());

    // The line is gone: every further read fails, but only after a pause.
    const auto start = Clock::now();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(port.ReadReply(), "");
    EXPECT_GE(Elapsed(start), 500ms);
    EXPECT_FALSE(port.Write("id\r"));
    port.Close();
}

} // namespace
