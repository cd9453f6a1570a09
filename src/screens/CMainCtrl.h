#pragma once

#include "screens/ScreenControllers.h"

#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CKytTouchCtrl;
class QObject;
class QWidget;
class TMainMenuForm;
class TSplashForm;

// The spine of the application: reads the settings and the language at start, runs the
// splash and the main menu, opens the database, owns every screen controller and moves
// between the screens. User-interface thread only.
class CMainCtrl
{
public:
    static constexpr const char *kSettingsFile = "Settings.ini";
    static constexpr const char *kLanguageNotice =
        "Error: Reading language file failed. Check the Settings.ini and the Languages folder";

    // Reads "Settings.ini" (through the settings controller the factory makes) and the
    // language file it names. A language file without its root name throws
    // TextCtrl::EInvalidFile: the program cannot start with it.
    CMainCtrl(QWidget *mainWindow, std::unique_ptr<ScreenFactory> factory);
    // Writes "Settings.ini" (the window system's close).
    ~CMainCtrl();

    CMainCtrl(const CMainCtrl &) = delete;
    CMainCtrl &operator=(const CMainCtrl &) = delete;

    // The close picture's way out: every page, timer and thread is stopped and every
    // screen deleted as in the destructor, but "Settings.ini" is not written.
    void EndWithoutSaving();

    // 0 the splash, 1 the main menu (once); other pages do nothing.
    void ShowScreen(int32_t page);
    // The start-up database opening; shows the result on the splash.
    bool OpenDatabase();
    void TranslateMainMenu();

    void StartAerobicTest();
    void NextStep();
    void BackToSelection();
    void StartTraining();
    void EndTraining();
    void ShowSettings();
    void SaveSettings();
    void GoHome();
    void OnConnectionTimer();
    void ShowBikeModel(bool found, const QString &model, const QString &portName);

    // Asks the program to end (the close picture, a refused folder, a wrong password).
    void RequestQuit();
    // How the program is asked to end (the message loop's quit by default); tests record it.
    void SetQuitRequest(std::function<void()> quit) { m_quit = std::move(quit); }

    TMainMenuForm *MenuPage() const;
    TSplashForm *SplashPage() const;
    QWidget *LastShownPage() const;
    QWidget *MainWindow() const { return m_mainWindow; }
    int32_t WizardStep() const { return m_wizardStep; }
    SelectionScreen *Selection() const { return m_selection.get(); }
    TestScreen *Test() const { return m_test.get(); }
    AnalysisScreen *Analysis() const { return m_analysis.get(); }
    TrainingScreen *Trainer() const { return m_trainer.get(); }
    SettingsScreen *Settings() const { return m_settings.get(); }
    bool IsTearingDown() const { return m_tearingDown; }
    // True while one of its operations waits in a modal dialog (the folder question, the
    // password, the settings dialog): deleting the controller then would pull it from
    // under that operation.
    bool IsBusy() const { return m_busy > 0; }

    // Held by an operation that waits in a nested event loop (a dialog, a polled prompt,
    // START's connection to the ergometer): a close request that comes meanwhile waits
    // for the scope to end instead of deleting the screen under the waiting operation.
    class BusyScope
    {
    public:
        explicit BusyScope(CMainCtrl *main) : m_main(main)
        {
            if (m_main)
                ++m_main->m_busy;
        }
        ~BusyScope()
        {
            if (m_main)
                --m_main->m_busy;
        }
        BusyScope(const BusyScope &) = delete;
        BusyScope &operator=(const BusyScope &) = delete;

    private:
        CMainCtrl *m_main;
    };

    // The model text for the menu's head line from an ergometer's identity text (see
    // ShowBikeModel).
    static QString ModelHeadline(const QString &identity);
    // The database path when the setting is empty.
    static QString DefaultDatabasePath();

private:
    void LoadLanguage();
    // Screens leave through here: a screen that ends itself from its own click handler
    // is deleted once that handler has returned.
    template <class Screen>
    void Retire(std::unique_ptr<Screen> &screen)
    {
        if (screen)
            RetireLater(std::shared_ptr<Screen>(std::move(screen)));
    }
    void RetireLater(std::shared_ptr<void> screen);
    void DeleteRetired();
    void DeleteTestRoad();
    void TearDown(bool writeSettings);
    QString Text(const char *context, const char *key) const;

    QWidget *m_mainWindow;
    std::unique_ptr<ScreenFactory> m_factory;
    // Pages are children of the main window; these become null should the window go first.
    QPointer<TMainMenuForm> m_menu;
    QPointer<TSplashForm> m_splash;
    QPointer<QWidget> m_lastShown;
    std::unique_ptr<SettingsScreen> m_settings;
    int32_t m_wizardStep = 0;
    std::unique_ptr<SelectionScreen> m_selection;
    std::unique_ptr<TestScreen> m_test;
    std::unique_ptr<AnalysisScreen> m_analysis;
    std::unique_ptr<CKytTouchCtrl> m_touch;
    std::unique_ptr<TrainingScreen> m_trainer;
    std::function<void()> m_quit;
    std::vector<std::shared_ptr<void>> m_retired;
    std::unique_ptr<QObject> m_retireContext;
    int m_busy = 0;
    bool m_languageNoticePending = false;
    bool m_tearingDown = false;
    bool m_tornDown = false;
};
