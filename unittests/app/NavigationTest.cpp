/*
 * Tests how CMainCtrl creates, shows, hides and deletes screens along the aerobic-test wizard, in
 * training and for settings, using the FakeScreens log. The fixture builds the controller on a
 * bare window, shows the menu and then clears the log, so each test starts from the menu with an
 * empty log. Screens are deleted only once the event loop runs, so Take processes pending events
 * before it hands over the log.
 */
#include "FakeScreens.h"
#include "StartupFixture.h"

#include "screens/CMainCtrl.h"
#include "screens/TMainMenuForm.h"

#include <QCoreApplication>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// The main controller on a bare window, with fake screens; the menu exists.
class Navigation : public ::testing::Test
{
protected:
    Navigation()
    {
        auto screens = std::make_unique<FakeScreens>(log);
        m_screens = screens.get();
        window.resize(1280, 800);
        ctrl = std::make_unique<CMainCtrl>(&window, std::move(screens));
        // Shows the menu first, as the fixture's comment requires, before anything is logged for
        // the test.
        ctrl->ShowScreen(1);
        log->clear();
    }

    // What happened since the last look, deleted screens included (they go once the
    // event loop has run).
    ScreenLog Take()
    {
        // Runs deferred deletions first so their deleted entries are included in this batch.
        QCoreApplication::processEvents();
        ScreenLog taken;
        taken.swap(*log);
        return taken;
    }

    std::shared_ptr<ScreenLog> log = std::make_shared<ScreenLog>();
    QWidget window;
    std::unique_ptr<CMainCtrl> ctrl;
    FakeScreens *m_screens = nullptr;
};

} // namespace

TEST_F(Navigation, TheAerobicTestRoadForwardAndAgain)
{
    ctrl->StartAerobicTest();
    EXPECT_EQ(Take(), (ScreenLog{"selection.create", "selection.show"}));
    EXPECT_EQ(ctrl->WizardStep(), 0);
    ctrl->NextStep();
    EXPECT_EQ(Take(), (ScreenLog{"test.create kind=2 rpm=60", "test.show", "selection.hide"}));
    ctrl->NextStep();
    EXPECT_EQ(Take(), (ScreenLog{"analysis.create", "analysis.show", "test.hide"}));
    EXPECT_EQ(ctrl->WizardStep(), 2);
    ctrl->NextStep();
    // The step after the analysis hides it and deletes all three screens, newest first.
    EXPECT_EQ(Take(),
              (ScreenLog{"analysis.hide", "analysis.deleted", "test.deleted", "selection.deleted"}));
    EXPECT_EQ(ctrl->Selection(), nullptr);
    EXPECT_EQ(ctrl->Test(), nullptr);
    EXPECT_EQ(ctrl->Analysis(), nullptr);
    // The analysis page's "new test": fresh controllers from step 0.
    ctrl->StartAerobicTest();
    EXPECT_EQ(Take(), (ScreenLog{"selection.create", "selection.show"}));
    EXPECT_EQ(ctrl->WizardStep(), 0);
}

TEST_F(Navigation, StartingAgainMidRoadDeletesEverythingFirst)
{
    ctrl->StartAerobicTest();
    ctrl->NextStep();
    Take();
    ctrl->StartAerobicTest();
    // The new selection is created and shown before the old screens go, because their deletion
    // waits for the event loop.
    EXPECT_EQ(Take(), (ScreenLog{"selection.create", "selection.show", "test.deleted", "selection.deleted"}));
    EXPECT_NE(ctrl->Selection(), nullptr);
}

TEST_F(Navigation, BackToSelectionDropsTheTestOnly)
{
    ctrl->StartAerobicTest();
    ctrl->NextStep();
    Take();
    ctrl->BackToSelection();
    // Only the test screen is deleted; the selection is shown again with its proceed state.
    EXPECT_EQ(Take(), (ScreenLog{"test.hide", "selection.show", "selection.proceed", "test.deleted"}));
    EXPECT_EQ(ctrl->WizardStep(), 0);
    // Forward again makes a new test screen.
    ctrl->NextStep();
    EXPECT_EQ(Take(), (ScreenLog{"test.create kind=2 rpm=60", "test.show", "selection.hide"}));
}

TEST_F(Navigation, TrainingAndSettings)
{
    ctrl->MenuPage()->StopConnectionPolling();
    ctrl->StartTraining();
    EXPECT_EQ(Take(), (ScreenLog{"training.create", "training.show"}));
    ctrl->StartTraining();
    // A second StartTraining builds the new screen before the old one is deleted.
    EXPECT_EQ(Take(), (ScreenLog{"training.create", "training.show", "training.deleted"}));
    // Polling stays stopped while training is open and restarts after EndTraining.
    EXPECT_FALSE(ctrl->MenuPage()->IsPolling());
    ctrl->EndTraining();
    EXPECT_EQ(Take(), (ScreenLog{"training.deleted"}));
    EXPECT_TRUE(ctrl->MenuPage()->IsPolling());
    ctrl->ShowSettings();
    ctrl->SaveSettings();
    EXPECT_EQ(Take(), (ScreenLog{"settings.dialog", "settings.save"}));
}

TEST_F(Navigation, ScreensThatDoNotExistYetLeaveTheMenuPolling)
{
    m_screens->BuildScreens = false;
    ctrl->MenuPage()->AerobicTestBitBtnClick();
    EXPECT_EQ(ctrl->Selection(), nullptr);
    EXPECT_TRUE(ctrl->MenuPage()->IsPolling());
    ctrl->MenuPage()->TrainingBitBtnClick();
    EXPECT_TRUE(ctrl->MenuPage()->IsPolling());
    ctrl->NextStep();
    ctrl->NextStep();
    ctrl->BackToSelection();
    // With no screens built, the wizard steps and BackToSelection do nothing and log nothing.
    EXPECT_TRUE(Take().empty());
}

TEST_F(Navigation, TeardownDeletesEveryScreenAndWritesTheSettingsLast)
{
    ctrl->StartAerobicTest();
    ctrl->NextStep();
    ctrl->NextStep();
    ctrl->StartTraining();
    Take();
    // Destroying the controller deletes the screens at once, without the event loop: the wizard
    // screens newest first, then settings, whose destructor saves, then training.
    ctrl.reset();
    EXPECT_EQ(*log, (ScreenLog{"analysis.deleted", "test.deleted", "selection.deleted", "settings.save",
                               "settings.deleted", "training.deleted"}));
}

TEST_F(Navigation, ScreenRetiredInsideItsOwnHandlerLivesUntilTheHandlerReturns)
{
    ctrl->StartTraining();
    Take();
    // The training page's home button: EndTraining runs inside the training screen's
    // own handler, which must not lose its object under it.
    ctrl->EndTraining();
    // Deletion is deferred, so nothing has been logged yet while the handler that asked for it
    // would still be running.
    EXPECT_TRUE(log->empty());
    EXPECT_EQ(Take(), (ScreenLog{"training.deleted"}));
}
