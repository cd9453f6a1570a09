/*
 * These tests drive the control-mode dialog against a pseudo-terminal whose far end plays the
 * ergometer console step by step. SetUp maps COM5 to the pty's slave device, so a controller made
 * for port 5 talks to peer, while port 9 has no device behind it. Make replaces the controller's
 * pauses with a recorder that logs each duration and can call a hook by count, so a test can act
 * in the middle of the countdown. ShowWith runs a script inside the dialog's modal loop, and
 * ConsoleReadsMode plays the handshake from identification to the mode reply. The checks cover
 * labels, progress, checked buttons, bytes sent, pause durations, closing paths and failing text
 * lookups.
 */
#include "ergometer/ComPortConnection.h"
#include "ergometer/TorvanCmdTexts.h"
#include "screens/TorvanCmdCtrl.h"
#include "screens/TResetCmdForm.h"
#include "widgets/TFadeThread.h"

#include "PtyPeer.h"
#include "SimulatedErgometers.h"
#include "support/RecordingMessageBoxes.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Every text is its key; or every lookup fails as with a language file lacking the context.
class KeyTexts final : public TorvanCmdTexts
{
public:
    // When failing is set, every lookup throws, like a language file without the context, which
    // exercises the dialog's error message while it updates the label.
    QString GetText(const QString &, const QString &key) const override
    {
        if (failing)
            throw std::runtime_error("Context TorvanControls not found");
        return key;
    }
    bool failing = false;
};

class ControlModeTool : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ports.Link("COM5", peer.SlavePath());
        TFadeThread::SetMainWindow(&mainWindow);
    }
    void TearDown() override { TFadeThread::SetMainWindow(nullptr); }

    // The default 5 opens COM5, the pty. Port 9 is not linked, so nothing answers there.
    void Make(int32_t comPort = 5)
    {
        ctrl = std::make_unique<TorvanCmdCtrl>(comPort, &texts);
        // The hook receives the 1-based count of pauses so far: the first pause calls onPause(1).
        ctrl->SetPause([this](std::chrono::milliseconds d) {
            pauses.push_back(int(d.count()));
            if (onPause)
                onPause(pauses.size());
        });
    }

    TResetCmdForm &Dialog() { return *ctrl->Dialog(); }
    QString Status() { return Dialog().findChild<QLabel *>(QStringLiteral("MainLabel"))->text(); }
    int Progress() { return Dialog().findChild<QProgressBar *>(QStringLiteral("ProgressBar"))->value(); }
    QPushButton *Widget(const char *name) { return Dialog().findChild<QPushButton *>(QLatin1String(name)); }
    bool SaveEnabled() { return Widget("SaveButton")->isEnabled(); }
    bool TypesEnabled() { return Dialog().findChild<QGroupBox *>(QStringLiteral("TypeGroupBox"))->isEnabled(); }
    // Concatenates the names of every checked button, so two checked buttons would not match an
    // expected single name.
    QString Pressed()
    {
        QString names;
        for (QAbstractButton *b : Dialog().findChild<QGroupBox *>(QStringLiteral("TypeGroupBox"))
                                      ->findChildren<QAbstractButton *>())
            if (b->isChecked())
                names += b->objectName();
        return names;
    }

    // The ergometer switched on: identification, prompt, then its control mode.
    void ConsoleReadsMode(const std::string &modeReply)
    {
        // The peer sends the identification request. The tool's answer must begin with the checked
        // bytes before the label reports the ergometer as found.
        peer.Send("\x1b[c");
        ASSERT_EQ(ReceiveUntil(peer, "\x1b[?1;"), "\x1b[?1;");
        ASSERT_TRUE(ProcessUntil([&] { return Status() == QLatin1String("_ErgometerFound"); }));
        // Only after the prompt does the tool ask for the mode.
        peer.Send("\r\n>");
        ASSERT_EQ(ReceiveUntil(peer, "env cmdtype\n\r"), "env cmdtype\n\r");
        // The console echoes the command, then gives the value and a new prompt; the tool sends
        // "\n\r" but receives "\r\n".
        peer.Send("env cmdtype\r\n" + modeReply + "\r\n>");
        ASSERT_TRUE(ProcessUntil([&] { return SaveEnabled(); }));
    }

    // Runs the script inside the dialog's modal loop and returns the dialog's result.
    int ShowWith(std::function<void()> script)
    {
        QTimer::singleShot(0, qApp, [this, script] {
            script();
            // A failed step must not leave the modal loop running for ever.
            if (Dialog().isVisible() && ::testing::Test::HasFailure())
                Dialog().done(TResetCmdForm::ResultAbort);
        });
        return ctrl->ShowDialog();
    }

    QWidget mainWindow;
    PtyPeer peer;
    ScopedPortDir ports;
    KeyTexts texts;
    RecordingMessageBoxes boxes;
    std::unique_ptr<TorvanCmdCtrl> ctrl;
    std::vector<int> pauses;
    std::function<void(size_t)> onPause;
};

// modeReply is the console's answer, readButton the button expected checked after reading it,
// chosenButton the one clicked, and sent the exact mode command expected before "save" and
// "reboot".
struct ChangeCase
{
    const char *name;
    const char *modeReply;
    const char *readButton;
    const char *chosenButton;
    const char *sent;
};

void PrintTo(const ChangeCase &c, std::ostream *os)
{
    *os << c.name;
}

class ControlModeChange : public ControlModeTool, public ::testing::WithParamInterface<ChangeCase>
{
};

TEST_P(ControlModeChange, ReadsTheModeSendsTheChoiceAndReboots)
{
    const ChangeCase &c = GetParam();
    Make();
    // This first text is compared literally, not as a key, unlike the later statuses.
    EXPECT_EQ(Status(), QStringLiteral("Initializing serial port..."));
    EXPECT_EQ(Progress(), 0);
    EXPECT_TRUE(Dialog().IsPointTimerActive());
    EXPECT_FALSE(SaveEnabled());

    std::string sent;
    // The ergometer reads the commands during the countdown, long before the port closes.
    onPause = [&](size_t count) {
        if (count == 1)
            sent = ReceiveUntil(peer, "reboot\n\r");
    };
    const int result = ShowWith([&] {
        ConsoleReadsMode(c.modeReply);
        EXPECT_EQ(Progress(), 1);
        EXPECT_FALSE(Dialog().IsPointTimerActive()) << "the dots stop once the ergometer answered";
        EXPECT_EQ(Status(), QStringLiteral("_SetNewCommand"));
        EXPECT_EQ(Pressed(), QLatin1String(c.readButton));
        EXPECT_TRUE(TypesEnabled());

        QTest::mouseClick(Widget(c.chosenButton), Qt::LeftButton);
        QTest::mouseClick(Widget("SaveButton"), Qt::LeftButton); // returns once the dialog closed
    });

    EXPECT_EQ(result, 1);
    EXPECT_EQ(sent, std::string(c.sent) + "save\n\rreboot\n\r");
    // The 100 ms pause is followed by ten one-second countdown steps. The no-port test below
    // expects ten pauses in total.
    EXPECT_EQ(pauses, (std::vector<int>{100, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000}));
    EXPECT_EQ(Progress(), 9);
    EXPECT_EQ(Status(), QStringLiteral("_RebootErgometer"));
    EXPECT_FALSE(SaveEnabled());
    EXPECT_FALSE(TypesEnabled());
    ASSERT_NE(ctrl->AnsweringThread(), nullptr);
    EXPECT_FALSE(ctrl->AnsweringThread()->IsPortOpen()) << "the port is closed before the dialog closes";
    EXPECT_EQ(Dialog().FadeThread(), nullptr) << "faded out";
}

// Reading 1 checks Siemens, 0 checks PC terminal and 3 checks Other. Choosing PC terminal sends 0,
// choosing EKG sends 2, and keeping Other sends back the value that was read.
const ChangeCase ChangeCases[] = {
    {"SiemensToPcTerminal", "cmdtype=1", "SiemensSpeedButton", "PCTerminalSpeedButton", "env cmdtype=0\n\r"},
    {"PcTerminalToEkg", "cmdtype=0", "PCTerminalSpeedButton", "EKGSpeedButton", "env cmdtype=2\n\r"},
    {"OtherKept", "cmdtype=3", "OtherSpeedButton", "OtherSpeedButton", "env cmdtype=3\n\r"},
};

INSTANTIATE_TEST_SUITE_P(Modes, ControlModeChange, ::testing::ValuesIn(ChangeCases),
                         [](const ::testing::TestParamInfo<ChangeCase> &info) { return std::string(info.param.name); });

TEST_F(ControlModeTool, LateConsoleReportsAfterSaveChangeNothing)
{
    Make();
    onPause = [&](size_t count) {
        if (count == 1) {
            // Within the 100 ms before the thread is stopped the console echoes our
            // change and asks for identification again; the thread reads both (its
            // answer shows it) and queues its reports.
            ASSERT_EQ(ReceiveUntil(peer, "reboot\n\r"), "env cmdtype=0\n\rsave\n\rreboot\n\r");
            // The console echoes the change, gives a prompt and sends the identification request
            // again, which the thread answers before the next query.
            peer.Send("env cmdtype=0\r\n>\x1b[c");
            ASSERT_EQ(ReceiveUntil(peer, "env cmdtype\n\r"), "\x1b[?1;env cmdtype\n\r");
        } else if (count == 5) {
            // Mid-countdown the queued reports arrive, and a few more made by hand.
            ProcessUntil([] { return false; }, 300ms);
            // At the fifth pause the countdown is running; these manual reports must not change
            // the finished state checked after the dialog closes.
            ctrl->CommandTypeRead(2);
            ctrl->SetStatusText(QStringLiteral("late"));
            ctrl->EnablePointTimer(true);
        }
    };
    const int result = ShowWith([&] {
        ConsoleReadsMode("cmdtype=1");
        QTest::mouseClick(Widget("PCTerminalSpeedButton"), Qt::LeftButton);
        QTest::mouseClick(Widget("SaveButton"), Qt::LeftButton);
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(Pressed(), QStringLiteral("PCTerminalSpeedButton"));
    EXPECT_FALSE(SaveEnabled());
    EXPECT_EQ(Status(), QStringLiteral("_RebootErgometer"));
    EXPECT_EQ(Progress(), 9);
    EXPECT_FALSE(Dialog().IsPointTimerActive());
}

TEST_F(ControlModeTool, AnUnreadableModeEnablesSaveAndKeepsThePressedButton)
{
    Make();
    const int result = ShowWith([&] {
        // The button is pressed before the mode is read; an unreadable value must leave it checked
        // while still enabling Save.
        QTest::mouseClick(Widget("EKGSpeedButton"), Qt::LeftButton);
        ConsoleReadsMode("cmdtype=?");
        EXPECT_EQ(Pressed(), QStringLiteral("EKGSpeedButton"));
        EXPECT_EQ(Status(), QStringLiteral("_SetNewCommand"));
        QTest::mouseClick(Widget("AbortBitBtn"), Qt::LeftButton);
    });
    EXPECT_EQ(result, 3);
}

TEST_F(ControlModeTool, AbortGivesThreeAndFreesThePort)
{
    Make();
    EXPECT_EQ(ShowWith([&] { QTest::mouseClick(Widget("AbortBitBtn"), Qt::LeftButton); }), 3);
    ctrl.reset();
    ComPortConnection again;
    EXPECT_TRUE(again.Open("COM5")) << again.LastError();
}

TEST_F(ControlModeTool, EscapeAndTheWindowSystemsCloseAbort)
{
    Make();
    // The second Make replaces, and so destroys, the first controller before a new dialog is
    // shown.
    EXPECT_EQ(ShowWith([&] { QTest::keyClick(&Dialog(), Qt::Key_Escape); }), 3);
    Make();
    EXPECT_EQ(ShowWith([&] { Dialog().close(); }), 3);
}

TEST_F(ControlModeTool, WithoutAnAnsweringErgometerSaveOnlyCountsDown)
{
    Make(9); // no such port: nothing answers, nothing can be sent
    // Calling the send directly, without an open port, still counts down and returns the Save
    // result, but nothing reaches the pty.
    const int result = ShowWith([&] { ctrl->SendNewCommandType(2); });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(pauses.size(), 10u);
    EXPECT_EQ(peer.Receive(100ms), "");
}

TEST_F(ControlModeTool, DotsCycleFromNoneToSix)
{
    Make(9);
    std::vector<QString> seen;
    // Eight ticks show no dots, then one to six dots, then no dots again: a cycle of seven states.
    for (int i = 0; i < 8; ++i) {
        Dialog().PointTimerTimer();
        seen.push_back(Status());
    }
    const QString s = QStringLiteral("_SwitchOnOff");
    EXPECT_EQ(seen, (std::vector<QString>{s, s + ".", s + "..", s + "...", s + "....", s + ".....",
                                          s + "......", s}));
}

TEST_F(ControlModeTool, AMissingTextShowsOneMessageAndTheDotsGoOn)
{
    Make(9);
    texts.failing = true;
    Dialog().PointTimerTimer();
    ASSERT_EQ(boxes.shown.size(), 1u);
    // The error text is the fixed prefix followed by the exception's message.
    EXPECT_EQ(boxes.shown[0].text,
              QStringLiteral("En error occured while updating label...\nContext TorvanControls not found"));
    EXPECT_TRUE(Dialog().IsPointTimerActive());

    // A tick while the box is open does not stack a second one.
    boxes.onShow = [&] { Dialog().PointTimerTimer(); };
    Dialog().PointTimerTimer();
    EXPECT_EQ(boxes.shown.size(), 2u);
}

} // namespace
