// The control-mode tool against the simulated ergometer: switched on in special mode,
// its service console is found, its control mode changed, saved and rebooted into.
#include "ergometer/ComPortConnection.h"
#include "ergometer/Torvan447E.h"
#include "ergometer/TorvanCmdTexts.h"
#include "ergometer/TorvanFactory.h"
#include "ergometer/TorvanInterface.h"
#include "screens/TorvanCmdCtrl.h"
#include "screens/TResetCmdForm.h"
#include "widgets/TFadeThread.h"

#include "SimulatedErgometers.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>

using namespace std::chrono_literals;
using ergosim::FirmwarePhase;
using ergosim::Personality;

namespace {

// Every lookup returns its key, so the status label can be compared with keys such as
// "_SetNewCommand" instead of translated texts.
class KeyTexts final : public TorvanCmdTexts
{
public:
    QString GetText(const QString &, const QString &key) const override { return key; }
};

// One instantiation of the suite: name becomes the test-name suffix, and splitCommandType is
// passed to Start so the simulator sends its mode reply in two parts.
struct SimulatorRun
{
    const char *name;
    bool splitCommandType;
};

// Lets gtest print a parameter by its name instead of dumping the struct's bytes.
void PrintTo(const SimulatorRun &r, std::ostream *os)
{
    *os << r.name;
}

class ControlModeOnSimulator : public ::testing::TestWithParam<SimulatorRun>
{
protected:
    // TFadeThread keeps the main window as static state; TearDown clears it so the pointer does
    // not outlive this fixture's widget.
    void SetUp() override { TFadeThread::SetMainWindow(&mainWindow); }
    void TearDown() override { TFadeThread::SetMainWindow(nullptr); }

    // Adds a simulated V11 ergometer on COM3 that starts in control mode 1, which the first test
    // expects to be reported as special mode. The reference stays valid while ergometers owns the
    // simulator.
    ergosim::Simulator &Start(bool splitIdentify = false, bool splitCommandType = false)
    {
        ergosim::DeviceConfig config = SimulatedErgometers::Config(Personality::V11);
        config.controlMode = 1;
        config.splitIdentify = splitIdentify;
        config.splitCommandType = splitCommandType;
        // Wide apart, so that even a slow pass of the console thread reads them apart.
        config.splitGap = 600ms;
        return ergometers.Add("COM3", config);
    }

    void Make()
    {
        // Port number 3 makes the tool open the simulator registered as "COM3".
        ctrl = std::make_unique<TorvanCmdCtrl>(3, &texts);
        ctrl->SetPause([](std::chrono::milliseconds) {}); // the countdown runs at once
    }

    // The single-shot timer fires only once ShowDialog's modal loop is running, so the script
    // drives the live dialog. A failed ASSERT returns only from script, so the check after it
    // still runs and ends the dialog with Abort instead of leaving the loop blocked.
    int ShowWith(std::function<void()> script)
    {
        QTimer::singleShot(0, qApp, [this, script] {
            script();
            if (ctrl->Dialog()->isVisible() && ::testing::Test::HasFailure())
                ctrl->Dialog()->done(TResetCmdForm::ResultAbort);
        });
        return ctrl->ShowDialog();
    }

    QString Status() { return ctrl->Dialog()->findChild<QLabel *>(QStringLiteral("MainLabel"))->text(); }
    QAbstractButton *Button(const char *name)
    {
        return ctrl->Dialog()->findChild<QAbstractButton *>(QLatin1String(name));
    }

    QWidget mainWindow;
    SimulatedErgometers ergometers;
    KeyTexts texts;
    std::unique_ptr<TorvanCmdCtrl> ctrl;
};

TEST_P(ControlModeOnSimulator, SpecialModeIsChangedToPcTerminalAndTheDeviceRebootsIntoIt)
{
    ergosim::Simulator &sim = Start(false, GetParam().splitCommandType);
    {
        // The block ends this interface's lifetime before the tool is created, so the two do not
        // hold COM3 together.
        std::unique_ptr<TorvanInterface> before = TorvanFactory::Instance().CreateInterface("COM3");
        ASSERT_NE(before, nullptr);
        EXPECT_TRUE(before->IsSpecialMode()) << "control mode 1 answers as special mode";
    }
    // Clears the log so that Commands below holds only what the tool sent.
    sim.ClearLog();

    Make();
    const int result = ShowWith([&] {
        // The simulated device boots again and runs the identification the tool has to answer.
        sim.PowerCycle();
        // With the digit sent late, "cmdtype=" alone is reported first (-1, no button).
        ASSERT_TRUE(ProcessUntil([&] { return Button("SiemensSpeedButton")->isChecked(); }));
        EXPECT_EQ(Status(), QStringLiteral("_SetNewCommand"));
        EXPECT_TRUE(Button("SaveButton")->isEnabled());
        QTest::mouseClick(Button("PCTerminalSpeedButton"), Qt::LeftButton);
        QTest::mouseClick(Button("SaveButton"), Qt::LeftButton);
    });
    // 1 is the dialog's result after Save; Abort gives 3.
    EXPECT_EQ(result, 1);
    // Destroying the tool gives COM3 back for the bike created below.
    ctrl.reset();

    ASSERT_TRUE(sim.WaitForCommand([](const std::string &line) { return line == "reboot\n\r"; }, 5s));
    const std::vector<std::string> commands = sim.Commands();
    // The change is searched for only after the query, so the query must come first, and "env
    // cmdtype=0", "save" and "reboot" must follow one another with nothing in between.
    const auto query = std::find(commands.begin(), commands.end(), "env cmdtype\n\r");
    ASSERT_NE(query, commands.end()) << "the control mode was asked for";
    const std::vector<std::string> change{"env cmdtype=0\n\r", "save\n\r", "reboot\n\r"};
    EXPECT_NE(std::search(query, commands.end(), change.begin(), change.end()), commands.end())
        << "then the change, saved, then the reboot";

    // Nobody answers the reboot's request: the device comes up in the kept mode 0.
    ASSERT_TRUE(ProcessUntil([&] { return sim.State().phase == FirmwarePhase::Interpreter; }, 10s));
    EXPECT_EQ(sim.State().controlMode, 0);
    std::unique_ptr<Torvan447E> bike = TorvanFactory::Instance().CreateBike(true, "COM3");
    ASSERT_NE(bike, nullptr);
    EXPECT_TRUE(bike->connected);
    EXPECT_FALSE(bike->specialMode);
    EXPECT_TRUE(bike->HasWorker()) << "a normal device is polled by its worker";
    ASSERT_NE(bike->GetInterface(), nullptr);
    // 11 matches the V11 personality chosen in Start.
    EXPECT_EQ(bike->GetInterface()->GetVersion(), 11);
}

INSTANTIATE_TEST_SUITE_P(Runs, ControlModeOnSimulator,
                         ::testing::Values(SimulatorRun{"plain", false}, SimulatorRun{"split_cmdtype", true}),
                         [](const auto &info) { return std::string(info.param.name); });

using ControlModeOnSimulatorAbort = ControlModeOnSimulator;

TEST_F(ControlModeOnSimulatorAbort, AbortSendsNothingAndFreesThePort)
{
    ergosim::Simulator &sim = Start();
    Make();
    const int result = ShowWith([&] {
        sim.PowerCycle();
        ASSERT_TRUE(ProcessUntil([&] { return Status() == QLatin1String("_SetNewCommand"); }));
        QTest::mouseClick(Button("AbortBitBtn"), Qt::LeftButton);
    });
    // 3 is the Abort result.
    EXPECT_EQ(result, 3);
    ctrl.reset();
    ComPortConnection again;
    EXPECT_TRUE(again.Open("COM3")) << again.LastError();
    // Only the mode query was sent before the abort, so the device keeps mode 1.
    EXPECT_EQ(sim.Commands(), (std::vector<std::string>{"env cmdtype\n\r"}));
    EXPECT_EQ(sim.State().controlMode, 1);
}

// With a split identification request, the tool never recognises the ergometer: no answering
// thread is started, the dots keep running, Save stays disabled and nothing is sent.
TEST_F(ControlModeOnSimulatorAbort, ASplitIdentificationRequestIsNotAnswered)
{
    ergosim::Simulator &sim = Start(true, false);
    Make();
    const int result = ShowWith([&] {
        sim.PowerCycle();
        // Past the request and the boot window: the device gave up on a terminal.
        ASSERT_TRUE(ProcessUntil([&] { return sim.State().phase == FirmwarePhase::Interpreter; }, 10s));
        EXPECT_EQ(ctrl->AnsweringThread(), nullptr);
        EXPECT_TRUE(ctrl->Dialog()->IsPointTimerActive()) << "still asking to switch off and on";
        EXPECT_FALSE(Button("SaveButton")->isEnabled());
        QTest::mouseClick(Button("AbortBitBtn"), Qt::LeftButton);
    });
    EXPECT_EQ(result, 3);
    EXPECT_TRUE(sim.Commands().empty());
}

} // namespace
