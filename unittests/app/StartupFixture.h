#pragma once

#include "support/EventLoopWait.h"

#include "FakeScreens.h"

#include "support/RecordingMessageBoxes.h"
#include "support/TempDir.h"

#include <QString>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

class CMainCtrl;
class TMainForm;
class TMainMenuForm;
class TSplashForm;

// The application in this process, offscreen, with fake screens: a program folder of its
// own (the current folder while the test runs, with the language file), the settings
// record reset, a seeded plain database configured, and message boxes recorded.
class StartupFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Makes the main window (this reads the language) and shows it: the splash starts.
    void Start();
    // Waits until the main menu is shown.
    bool WaitForMenu(std::chrono::milliseconds within = std::chrono::seconds(15));
    CMainCtrl *Ctrl() const;
    TSplashForm *Splash() const;
    TMainMenuForm *Menu() const;
    // Closes the window as the window system does.
    void SystemClose();

    QString FolderPath(const QString &name) const { return m_folder.File(name); }
    // A file of the shared schema with the demo rows (two groups, twelve persons).
    void SeedDatabase(const QString &path, const std::optional<QByteArray> &key = std::nullopt) const;
    static int PersonsLoaded();
    static int ThreadCount();

    std::shared_ptr<ScreenLog> m_log = std::make_shared<ScreenLog>();
    FakeScreens *m_screens = nullptr; // owned by the main controller once started
    std::unique_ptr<FakeScreens> m_pendingScreens;
    RecordingMessageBoxes m_boxes;
    std::unique_ptr<TMainForm> m_form;
    int m_quitRequests = 0;
    QString m_databasePath;

private:
    TempDir m_folder;
    QString m_previousFolder;
};

