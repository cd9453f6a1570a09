/*
 * Runs TorvanCmdThread against a pseudo-terminal whose peer plays the ergometer console. The test
 * checks that the thread opens "COM7", which ScopedPortDir links to the pty slave, and puts the
 * line in raw mode while keeping its speed and framing. It also checks that the thread answers the
 * console dialogue and that its reports reach RecordingReports on the main thread, queued through
 * the context QObject. KeyTexts returns "context/key", so status texts can be matched without
 * translations. In each test the thread is stopped with Terminate and then WaitFor, and ClosePort
 * comes after both.
 */
#include "ergometer/ComPortConnection.h"
#include "ergometer/TorvanCmdTexts.h"
#include "ergometer/TorvanCmdThread.h"

#include "PtyPeer.h"
#include "SimulatedErgometers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <termios.h>
#include <vector>

using namespace std::chrono_literals;

namespace {

class KeyTexts final : public TorvanCmdTexts
{
public:
    // Joins context and key with a slash; the found status therefore reads
    // "TorvanControls/_ErgometerFound".
    QString GetText(const QString &context, const QString &key) const override { return context + '/' + key; }
};

// Records the reports in the order they arrive, and that they arrive on this thread.
class RecordingReports final : public TorvanCmdReports
{
public:
    void SetProgress(int32_t position) override { Add("progress " + std::to_string(position)); }
    void SetStatusText(const QString &text) override { Add("status " + text.toStdString()); }
    void EnablePointTimer(bool on) override { Add(on ? "dots on" : "dots off"); }
    void ErgometerFound(TorvanCmdThread *thread) override
    {
        // Keeps the pointer so a test can check that the report names the thread that found the
        // ergometer.
        found = thread;
        Add("found");
    }
    void CommandTypeRead(int32_t type) override { Add("type " + std::to_string(type)); }

    bool Has(const std::string &event) const
    {
        return std::find(events.begin(), events.end(), event) != events.end();
    }

    std::vector<std::string> events;
    TorvanCmdThread *found = nullptr;
    // Set by Add whenever a report runs on a thread other than the application's main thread; the
    // tests expect it to stay false.
    bool offThread = false;

private:
    void Add(std::string event)
    {
        if (QThread::currentThread() != QCoreApplication::instance()->thread())
            offThread = true;
        events.push_back(std::move(event));
    }
};

// The console's line as the system finds it: cooked (line editing, echo), and with a
// speed and framing that the console port must keep.
class CmdThreadOnPty : public ::testing::Test
{
protected:
    void SetUp() override
    {
        termios tio{};
        ASSERT_EQ(::tcgetattr(peer.HeldSlave(), &tio), 0);
        // These cooked-line flags are set here so that the raw-mode test can see them cleared by
        // the thread, while CSTOPB and 4800 baud are set so it can see them kept.
        tio.c_lflag |= ICANON | ECHO | ECHOE | ISIG;
        tio.c_iflag |= ICRNL | IXON;
        tio.c_oflag |= OPOST | ONLCR;
        // Two stop bits: a pseudo-terminal forces 8 bits without parity, but keeps these.
        tio.c_cflag |= CSTOPB;
        ::cfsetispeed(&tio, B4800);
        ::cfsetospeed(&tio, B4800);
        ASSERT_EQ(::tcsetattr(peer.HeldSlave(), TCSANOW, &tio), 0);
        // Links the name COM7 to the slave, which Start's default port number 7 opens; Start(9) in
        // a later test names a port that has no link.
        ports.Link("COM7", peer.SlavePath());
    }

    std::unique_ptr<TorvanCmdThread> Start(int32_t comPort = 7)
    {
        return std::make_unique<TorvanCmdThread>(reports, &context, texts, comPort);
    }

    PtyPeer peer;
    ScopedPortDir ports;
    KeyTexts texts;
    RecordingReports reports;
    QObject context;
};

TEST_F(CmdThreadOnPty, RunsTheDialogueAndReportsOnTheUserInterfaceThread)
{
    auto thread = Start();
    // Right after construction, only the initial progress and the dot timer have been reported,
    // and nothing from the line yet.
    EXPECT_EQ(reports.events, (std::vector<std::string>{"progress 0", "dots on"}));
    ASSERT_TRUE(thread->IsPortOpen()) << thread->PortError();

    // No line end after the request: a cooked line would hold it back.
    peer.Send("\x1b[c");
    // ReceiveUntil returns what the peer read up to the answer, so equality also shows that no
    // echo of the request came before it.
    EXPECT_EQ(ReceiveUntil(peer, "\x1b[?1;"), "\x1b[?1;") << "answered, and nothing echoed";
    ASSERT_TRUE(ProcessUntil([&] { return reports.Has("found"); }));
    EXPECT_EQ(reports.found, thread.get());

    // A prompt after the request makes the thread send the query, and the bytes arrive unchanged.
    peer.Send("\r\n>");
    EXPECT_EQ(ReceiveUntil(peer, "env cmdtype\n\r"), "env cmdtype\n\r") << "no CR/LF translation either way";

    // The mark arrives without its digit and reports -1; the digit in the next send then reports
    // 1.
    peer.Send("env cmdtype\r\ncmdtype=");
    ASSERT_TRUE(ProcessUntil([&] { return reports.Has("type -1"); }));
    peer.Send("1\r\n>");
    ASSERT_TRUE(ProcessUntil([&] { return reports.Has("type 1"); }));

    // The first five reports in order: the status text is set and progress moves to 1 before
    // "found" is reported.
    const std::vector<std::string> expected{"progress 0", "dots on", "status TorvanControls/_ErgometerFound",
                                            "progress 1", "found"};
    ASSERT_GE(reports.events.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(reports.events.begin(), reports.events.begin() + 5), expected);
    EXPECT_FALSE(reports.offThread);

    // The controller's writes from this thread go out as they are.
    EXPECT_TRUE(thread->Write("save\n\r"));
    EXPECT_EQ(ReceiveUntil(peer, "save\n\r"), "save\n\r");

    // After Terminate and WaitFor, ClosePort releases the line: Write then fails, and a fresh
    // connection can open COM7.
    thread->Terminate();
    thread->WaitFor();
    thread->ClosePort();
    EXPECT_FALSE(thread->Write("x"));
    ComPortConnection again;
    EXPECT_TRUE(again.Open("COM7")) << "the port is free once closed: " << again.LastError();
}

TEST_F(CmdThreadOnPty, PutsTheLineInRawModeKeepingSpeedAndFraming)
{
    auto thread = Start();
    ASSERT_TRUE(thread->IsPortOpen());
    termios tio{};
    ASSERT_EQ(::tcgetattr(peer.HeldSlave(), &tio), 0);
    // ICANON, ECHO, ISIG, ICRNL and OPOST are cleared, while CSTOPB, IXON and the 4800 baud speed
    // from SetUp survive.
    EXPECT_EQ(tio.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(tio.c_iflag & ICRNL, 0u);
    EXPECT_EQ(tio.c_oflag & OPOST, 0u);
    EXPECT_NE(tio.c_cflag & CSTOPB, 0u);
    EXPECT_NE(tio.c_iflag & IXON, 0u);
    EXPECT_EQ(::cfgetospeed(&tio), speed_t(B4800));
    EXPECT_EQ(::cfgetispeed(&tio), speed_t(B4800));
}

TEST_F(CmdThreadOnPty, ReportsStillQueuedWhenTheContextGoesAreDropped)
{
    // A context the test can destroy while the thread's report is still queued.
    auto ownContext = std::make_unique<QObject>();
    auto thread = std::make_unique<TorvanCmdThread>(reports, ownContext.get(), texts, 7);
    peer.Send("\x1b[c");
    // The answer goes out in the same pass that posts the report.
    ASSERT_EQ(ReceiveUntil(peer, "\x1b[?1;"), "\x1b[?1;");
    thread->Terminate();
    thread->WaitFor();
    // The context is destroyed before any events are processed, so the queued "found" report is
    // never delivered.
    ownContext.reset();
    QCoreApplication::processEvents();
    EXPECT_FALSE(reports.Has("found"));
}

TEST_F(CmdThreadOnPty, APortThatDoesNotExistLeavesAQuietLoop)
{
    // COM9 has no link: the thread starts and makes its two initial reports, but never opens a
    // port.
    auto thread = Start(9);
    EXPECT_FALSE(thread->IsPortOpen());
    EXPECT_FALSE(thread->Write("save\n\r"));
    // With a predicate that is never true, ProcessUntil just processes events for 300 ms, giving
    // any stray report time to arrive.
    ProcessUntil([] { return false; }, 300ms);
    EXPECT_EQ(reports.events, (std::vector<std::string>{"progress 0", "dots on"}));
    thread->Terminate();
    thread->WaitFor();
}

TEST_F(CmdThreadOnPty, AHungUpLineIsReadAsNothing)
{
    auto thread = Start();
    // After the hang-up, reads return nothing, so no report follows the two initial ones, and
    // WaitFor returning shows that the loop ends.
    peer.HangUp();
    ProcessUntil([] { return false; }, 300ms);
    EXPECT_EQ(reports.events, (std::vector<std::string>{"progress 0", "dots on"}));
    thread->Terminate();
    thread->WaitFor(); // the loop is not stuck on the dead line
}

} // namespace
