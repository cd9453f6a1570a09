/*
 * Tests of the main menu page: the headline derived from an ergometer's identity text, finding a
 * simulated ergometer and storing its port, stopping and restarting polling when a screen opens
 * and closes, the window size and button layout for each Resolution setting, and exact matching of
 * the -debug switch. StartupFixture supplies the form, Start, WaitForMenu, Menu and Ctrl.
 */
#include "StartupFixture.h"

#include "SimulatedErgometers.h"
#include "core/CKytConsoleLogger.h"
#include "core/CKytSettings.h"
#include "ergometer/AdvancedComSearchThread.h"
#include "screens/CMainCtrl.h"
#include "screens/TMainForm.h"
#include "screens/TMainMenuForm.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QToolButton>

namespace {

// Returns an empty rectangle for a missing child, so a missing widget fails the geometry checks
// instead of crashing.
QRect Geometry(QWidget *page, const char *name)
{
    QWidget *w = page->findChild<QWidget *>(QLatin1String(name));
    return w ? w->geometry() : QRect();
}

} // namespace

using MainMenu = StartupFixture;

TEST_F(MainMenu, ModelHeadlineTable)
{
    // The headline is the first line without its carriage return, cut to four characters, except
    // for TPK, which keeps the whole text with "\r\n" turned into "\n"; for example
    // "QX9XY\nV11R10" gives "QX9X".
    struct Case
    {
        const char *identity;
        const char *headline;
    } cases[] = {
        {"QX9\nV11R10", "QX9"},
        {"QX9\r\nV11R10", "QX9"},          // no carriage return in the head line
        {"QX2\nV11R10", "QX2"},
        {"TPK\nV11R10", "TPK\nV11R10"},    // the whole text
        {"TPK\r\nV11R10", "TPK\nV11R10"},
        {"316E\nV20R1", "316E"},
        {"QX9XY\nV11R10", "QX9X"},         // four characters at most
        {"QX9", "QX9"},
        {"\nV11R10", ""},
        {"", ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(CMainCtrl::ModelHeadline(QString::fromLatin1(c.identity)), QString::fromLatin1(c.headline))
            << c.identity;
    }
}

// One simulated device: the model it reports, the line end after its identity, and the headline
// the menu should show.
struct SimulatedModel
{
    const char *model;
    const char *lineEnd;
    const char *headline;
};

class MainMenuModels : public StartupFixture, public ::testing::WithParamInterface<SimulatedModel>
{
};

TEST_P(MainMenuModels, TheErgometerOnCom3IsShownAndBecomesTheSerialPort)
{
    const SimulatedModel &c = GetParam();
    SimulatedErgometers ergometers;
    ergosim::DeviceConfig config;
    config.model = c.model;
    config.identityLineEnd = c.lineEnd;
    // The ergometer is added before Start so the search finds it on COM3.
    ergometers.Add("COM3", config);
    Start();
    ASSERT_TRUE(WaitForMenu());
    // The search may need several rounds over the ports, so the wait allows up to 20 seconds.
    ASSERT_TRUE(ProcessUntil([&] { return Menu()->HeadLabel()->text() == QString::fromLatin1(c.headline); },
                                   std::chrono::seconds(20)))
        << "head line: " << Menu()->HeadLabel()->text().toStdString();
    EXPECT_FALSE(Menu()->HeadLabel()->text().contains(QLatin1Char('\r')));
    EXPECT_EQ(CKytSettings::Instance().SerialPort, QStringLiteral("COM3"));
    // Each button stops the polling and pauses the search before another screen opens.
    Menu()->AerobicTestBitBtnClick();
    EXPECT_FALSE(Menu()->IsPolling());
    EXPECT_TRUE(Menu()->SearchThread()->IsPaused());
    Ctrl()->GoHome();
    EXPECT_TRUE(Menu()->IsPolling());
    // Resuming the search happens asynchronously, so the test waits for it instead of checking at
    // once.
    ASSERT_TRUE(ProcessUntil([&] { return !Menu()->SearchThread()->IsPaused(); }));
}

INSTANTIATE_TEST_SUITE_P(Models, MainMenuModels,
                         ::testing::Values(SimulatedModel{"QX9", "\n", "QX9"}, SimulatedModel{"QX9", "\r\n", "QX9"},
                                           SimulatedModel{"QX2", "\n", "QX2"},
                                           SimulatedModel{"TPK", "\n", "TPK\nV11R10"},
                                           SimulatedModel{"316E", "\n", "316E"},
                                           SimulatedModel{"QX9XY", "\n", "QX9X"}),
                         [](const auto &info) {
                             // Names are the model plus "Crlf" for "\r\n" line ends, which keeps
                             // the two QX9 cases apart.
                             return std::string(info.param.model)
                                 + (std::string(info.param.lineEnd) == "\n" ? "" : "Crlf");
                         });

// One Resolution value with its expected window size, the left x of the three button columns, and
// the button width.
struct ResolutionCase
{
    int resolution;
    int width;   // 0: the screen's available area
    int height;
    int lefts[3];
    int buttonWidth;
};

class MainMenuResolution : public StartupFixture, public ::testing::WithParamInterface<ResolutionCase>
{
};

TEST_P(MainMenuResolution, WindowSizeAndButtonPlaces)
{
    const ResolutionCase &c = GetParam();
    CKytSettings::Instance().Resolution = c.resolution;
    // The setting is written before the form is built, and the form's size is checked straight
    // after construction.
    m_form = std::make_unique<TMainForm>(std::move(m_pendingScreens));
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const QSize expected = c.width ? QSize(c.width, c.height) : available.size();
    EXPECT_EQ(m_form->size(), expected);
    // Resolution 2 fills the available screen area and maximizes the window.
    if (c.resolution == 2) {
        EXPECT_TRUE(m_form->windowState() & Qt::WindowMaximized);
    }
    // Shown, so the pages get their sizes; the menu comes straight away.
    m_form->show();
    Ctrl()->ShowScreen(1);
    ASSERT_NE(Menu(), nullptr);
    EXPECT_EQ(Menu()->size(), expected);
    // The full-screen size depends on the screen the test runs on, so the layout is checked only
    // for fixed sizes.
    if (c.width == 0)
        return;
    const char *buttons[3] = {"AerobicTestBitBtn", "TrainingBitBtn", "SettingsBitBtn"};
    const char *infos[3] = {"AerobicTestInfoLabel", "QuickTestInfoLabel", "SettingsInfoLabel"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Geometry(Menu(), buttons[i]).left(), c.lefts[i]) << buttons[i];
        EXPECT_EQ(Geometry(Menu(), buttons[i]).width(), c.buttonWidth) << buttons[i];
        EXPECT_EQ(Geometry(Menu(), infos[i]).left(), c.lefts[i]) << infos[i];
        EXPECT_EQ(Geometry(Menu(), infos[i]).width(), c.buttonWidth) << infos[i];
        EXPECT_LE(Geometry(Menu(), infos[i]).bottom(), c.height) << infos[i];
    }
    const QRect logo = Geometry(Menu(), "MainLogo");
    // The logo is centred: a logo of width w in a 1024-wide window starts at (1024 − w) / 2.
    EXPECT_EQ(logo.left(), (c.width - logo.width()) / 2);
    const QRect close = Geometry(Menu(), "CloseImage");
    EXPECT_EQ(close.size(), QSize(65, 65));
    EXPECT_LE(close.right(), c.width);
    EXPECT_GE(close.left(), c.width - 120);
}

// The columns are one button width plus 50 px apart: 12 + 300 + 50 = 362 at 1024×768, and 108 +
// 321 + 50 = 479 at 1280×800; the unknown value 7 gets the same layout as 1.
INSTANTIATE_TEST_SUITE_P(Resolutions, MainMenuResolution,
                         ::testing::Values(ResolutionCase{0, 1024, 768, {12, 362, 712}, 300},
                                           ResolutionCase{1, 1280, 800, {108, 479, 850}, 321},
                                           ResolutionCase{2, 0, 0, {0, 0, 0}, 321},
                                           ResolutionCase{7, 1280, 800, {108, 479, 850}, 321}),
                         [](const auto &info) { return "Resolution" + std::to_string(info.param.resolution); });

TEST(MainMenuSwitches, DebugIsExactAndCaseSensitive)
{
    // The switch matches anywhere in the list, including after the program path, but only as the
    // exact lower-case "-debug".
    EXPECT_TRUE(TMainMenuForm::HasDebugSwitch({QStringLiteral("-debug")}));
    EXPECT_TRUE(TMainMenuForm::HasDebugSwitch({QStringLiteral("/opt/torvan-touch"), QStringLiteral("x"),
                                               QStringLiteral("-debug")}));
    EXPECT_FALSE(TMainMenuForm::HasDebugSwitch({QStringLiteral("-DEBUG")}));
    EXPECT_FALSE(TMainMenuForm::HasDebugSwitch({QStringLiteral("--debug")}));
    EXPECT_FALSE(TMainMenuForm::HasDebugSwitch({QStringLiteral("-debugx")}));
    EXPECT_FALSE(TMainMenuForm::HasDebugSwitch({}));
}
