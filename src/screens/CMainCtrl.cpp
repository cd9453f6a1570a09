/*
 * Drives the application's screens from one place. The constructor builds the touch controller and
 * the settings screen through the factory, then loads the language file. ShowScreen brings up the
 * splash and then the main menu, and OpenDatabase opens or creates the database at start. The
 * aerobic test is a wizard whose counter m_wizardStep moves from selection to test to analysis and
 * then out, while training runs on its own. Screens that end go through Retire, which parks them
 * and deletes them on a queued call, and TearDown sets m_tearingDown, which makes most public
 * operations return early.
 */
#include "screens/CMainCtrl.h"

#include "core/CKytConsoleLogger.h"
#include "core/CKytSettings.h"
#include "core/CKytSettingsCtrl.h"
#include "core/CKytTouchCtrl.h"
#include "core/SafeFormat.h"
#include "core/TextCtrl.h"
#include "database/CKytDatabase_SQLite.h"
#include "database/DatabaseKeySequence.h"
#include "datamanager/CKytBDataManager.h"
#include "ergometer/AdvancedComSearchThread.h"
#include "screens/TMainMenuForm.h"
#include "screens/TSplashForm.h"
#include "widgets/MessageBoxes.h"
#include "widgets/PageGeometry.h"
#include "widgets/StartupNotice.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>

#include <cstdio>

namespace {


} // namespace

CMainCtrl::CMainCtrl(QWidget *mainWindow, std::unique_ptr<ScreenFactory> factory)
    : m_mainWindow(mainWindow)
    , m_factory(std::move(factory))
    // exit, not quit: quit would close the windows first, and the main window's close
    // handler writes Settings.ini, which ending the program this way must not do.
    , m_quit([] { QCoreApplication::exit(0); })
{
    m_touch = std::make_unique<CKytTouchCtrl>();
    // The settings screen is made before LoadLanguage, which takes the language file's name from
    // the settings.
    m_settings = m_factory->CreateSettings(QString::fromLatin1(kSettingsFile));
    LoadLanguage();
}

CMainCtrl::~CMainCtrl()
{
    // TearDown(true) leaves the settings controller's own write at destruction in place, so the
    // file is written.
    TearDown(true);
}

TMainMenuForm *CMainCtrl::MenuPage() const
{
    return m_menu.data();
}

TSplashForm *CMainCtrl::SplashPage() const
{
    return m_splash.data();
}

QWidget *CMainCtrl::LastShownPage() const
{
    return m_lastShown.data();
}

void CMainCtrl::EndWithoutSaving()
{
    // The same teardown as the destructor, but the settings controller is told to drop its write
    // at destruction.
    TearDown(false);
}

void CMainCtrl::LoadLanguage()
{
    // A relative path: the Languages folder is looked up from the working directory.
    const QString file = QStringLiteral("Languages/") + CKytSettings::Instance().Language;
    // A file without the root name throws: start-up cannot go on with it.
    if (TextCtrl::Instance().LoadFile(file))
        return;
    // Shown with the first page, so that it lies above the main window.
    m_languageNoticePending = true;
}

QString CMainCtrl::Text(const char *context, const char *key) const
{
    return TextCtrl::Instance().GetText(QString::fromLatin1(context), QString::fromLatin1(key));
}

void CMainCtrl::RequestQuit()
{
    // With no quit request set, nothing happens.
    if (m_quit)
        m_quit();
}

void CMainCtrl::ShowScreen(int32_t page)
{
    // Once teardown has begun, no page is built.
    if (m_tearingDown)
        return;
    if (page == 0) {
        // The splash is made once; a repeated request while it exists is ignored.
        if (m_splash)
            return;
        m_splash = new TSplashForm(m_mainWindow, this);
        FillParent(m_splash);
        m_splash->show();
        m_lastShown = m_splash.data();
        if (m_languageNoticePending) {
            // Cleared before showing, so the language notice appears at most once.
            m_languageNoticePending = false;
            if (QWidget *notice = ShowStartupNotice(QString::fromLatin1(kLanguageNotice)))
                CKytTouchCtrl::Instance().RegisterWindow(notice, 0);
        }
    } else if (page == 1) {
        // A tap queued during the hand-over must not make a second menu.
        if (m_menu)
            return;
        m_menu = new TMainMenuForm(m_mainWindow, this);
        FillParent(m_menu);
        m_menu->show();
        // lower keeps the menu beneath sibling pages already shown, such as the splash until it is
        // hidden just below.
        m_menu->lower();
        CKytTouchCtrl::Instance().RegisterWindow(m_menu, 0);
        if (m_splash)
            m_splash->hide();
        m_lastShown = m_menu.data();
        // Gives the menu the current language's texts; ShowSettings repeats this after its dialog.
        TranslateMainMenu();
        CKytConsoleLogger::Instance().WriteLine(QStringLiteral("Main menu shown"));
    }
}

QString CMainCtrl::DefaultDatabasePath()
{
    // The same stand-in for the Windows folders as the settings file's default.
    return CKytSettingsCtrl::DefaultDatabasePath();
}

bool CMainCtrl::OpenDatabase()
{
    // Counts the controller busy while the dialogs below wait, so a close request waits for the
    // scope to end.
    const BusyScope busy(this);
    bool result = false;
    try {
        CKytSettings &settings = CKytSettings::Instance();
        // Made before the path is known; it only moves to the data manager once it has opened.
        auto db = std::make_unique<CKytDatabase_SQLite>("Kyt Database v.3.0");
        // An empty setting is replaced, and stored, with the default path before it is resolved.
        if (settings.DatabasePath.isEmpty())
            settings.SetDatabasePath(DefaultDatabasePath());
        const std::string path = CKytDatabase_SQLite::ResolvePath(settings.DatabasePath.toStdString());
        // The folder is the resolved file's parent, e.g. a/b/c.db gives a/b.
        const QString folder = QFileInfo(QString::fromStdString(path)).absolutePath();
        if (!QDir(folder).exists()) {
            const QString question =
                SafeFormat::Format(Text("MainCtrl", "_DirectoryDoesntExist"), {QDir::toNativeSeparators(folder)});
            const auto answer = MessageBoxes::Current().Show(m_mainWindow, MessageBoxes::Icon::Question,
                                                             Text("MainCtrl", "_CreateFolder"), question,
                                                             QMessageBox::Yes | QMessageBox::No);
            // Refusing the folder ends the program, and the splash is then not told any result.
            if (answer != QMessageBox::Yes) {
                RequestQuit();
                return false;
            }
            // The whole path: on a fresh machine the parents of the default folder are
            // missing too.
            if (!QDir().mkpath(folder))
                throw std::runtime_error(Text("MainCtrl", "_CreateDirectoryFailed").toStdString());
        }
        // The factory's password prompt is handed over as a callback for DatabaseKeySequence to
        // call.
        const DatabaseKeySequence::Result opened =
            DatabaseKeySequence::Open(*db, path, [this] { return m_factory->AskPassword(); });
        switch (opened.Status) {
        case DatabaseKeySequence::Outcome::Opened:
            // The encryption found is stored in the settings only when the database opened.
            settings.SetEncryption(opened.Encryption);
            try {
                // Ownership moves to the data manager; if attaching throws, the result stays false
                // and the program goes on without a database.
                CKytBDataManager::Instance()->AttachDatabase(std::move(db));
                result = true;
            } catch (const std::exception &) {
                result = false;
            }
            break;
        // A wrong or cancelled password ends the program rather than going on without the
        // database.
        case DatabaseKeySequence::Outcome::WrongPassword:
        case DatabaseKeySequence::Outcome::Cancelled:
            MessageBoxes::Current().Show(m_mainWindow, MessageBoxes::Icon::Critical,
                                         QApplication::applicationDisplayName(), Text("MainCtrl", "_WrongPassword"),
                                         QMessageBox::Ok);
            RequestQuit();
            return false;
        case DatabaseKeySequence::Outcome::OpenFailed:
        case DatabaseKeySequence::Outcome::Unreadable:
            // Locked, damaged or not a database: say why, and go on without a database.
            MessageBoxes::Current().Show(m_mainWindow, MessageBoxes::Icon::Critical,
                                         QApplication::applicationDisplayName(),
                                         QString::fromStdString(path) + QStringLiteral("\n\n")
                                             + QString::fromStdString(opened.Error),
                                         QMessageBox::Ok);
            result = false;
            break;
        }
    } catch (const std::exception &) {
        // Any exception, such as the folder that could not be made, counts as no database; the
        // splash still shows the result.
        result = false;
    }
    if (m_splash)
        m_splash->ShowDatabaseResult(result);
    return result;
}

void CMainCtrl::TranslateMainMenu()
{
    if (!m_menu)
        return;
    const TextCtrl &texts = TextCtrl::Instance();
    const QString context = QStringLiteral("MainMenuForm");
    // Only these seven controls are translated, each found by object name under the menu.
    for (const char *name : {"FunctionLabel", "AerobicTestBitBtn", "TrainingBitBtn", "SettingsBitBtn",
                             "AerobicTestInfoLabel", "QuickTestInfoLabel", "SettingsInfoLabel"}) {
        texts.TranslateControl(context, m_menu->findChild<QWidget *>(QString::fromLatin1(name)));
    }
}

void CMainCtrl::RetireLater(std::shared_ptr<void> screen)
{
    // Each retirement queues its own DeleteRetired call; calls that find the list already empty do
    // nothing.
    m_retired.push_back(std::move(screen));
    // Made on first use; resetting it in TearDown drops calls still queued on it, as Qt does for a
    // deleted context object.
    if (!m_retireContext)
        m_retireContext = std::make_unique<QObject>();
    // Queued, so a screen that retired itself from its own click handler lives until that handler
    // has returned.
    QMetaObject::invokeMethod(m_retireContext.get(), [this] { DeleteRetired(); }, Qt::QueuedConnection);
}

void CMainCtrl::DeleteRetired()
{
    // A screen's destructor may retire another one.
    while (!m_retired.empty()) {
        std::vector<std::shared_ptr<void>> retired;
        // Swapped out before clearing, so a screen a destructor retires lands in the empty
        // m_retired and is deleted on the next turn of the loop.
        retired.swap(m_retired);
        retired.clear();
    }
}

void CMainCtrl::DeleteTestRoad()
{
    // All three leave through Retire, so one still inside its own handler is deleted only
    // afterwards.
    Retire(m_analysis);
    Retire(m_test);
    Retire(m_selection);
}

void CMainCtrl::StartAerobicTest()
{
    if (m_tearingDown)
        return;
    // Any earlier wizard is retired first, so a fresh selection starts at step 0.
    DeleteTestRoad();
    m_selection = m_factory->CreateSelection(*this);
    m_wizardStep = 0;
    // If the factory builds no selection, the menu is shown again instead.
    if (m_selection)
        m_selection->Show();
    else
        GoHome();
}

void CMainCtrl::NextStep()
{
    if (m_tearingDown)
        return;
    // Each call moves one step: 0 selection, 1 test, 2 analysis, 3 or more ends the wizard.
    ++m_wizardStep;
    if (m_wizardStep == 1) {
        // The test is built from the selection's choices only when none exists yet.
        if (!m_test && m_selection) {
            m_test = m_factory->CreateTest(*this, m_selection->ChosenPerson(), m_selection->ChosenTestKind(),
                                           m_selection->ChosenTestSettings());
        }
        if (!m_test) {
            // No test page could be made (an invalid protocol): the wizard stays.
            m_wizardStep = 0;
            return;
        }
        m_test->Show();
        // The selection is hidden, not deleted, so BackToSelection can show it again.
        if (m_selection)
            m_selection->Hide();
    } else if (m_wizardStep == 2) {
        if (!m_analysis)
            m_analysis = m_factory->CreateAnalysis(*this);
        if (m_analysis)
            m_analysis->Show();
        if (m_test)
            m_test->Hide();
    } else if (m_wizardStep >= 3) {
        if (m_analysis)
            m_analysis->Hide();
        // All wizard screens are retired; m_wizardStep stays at 3 until StartAerobicTest or
        // BackToSelection resets it.
        DeleteTestRoad();
    }
}

void CMainCtrl::BackToSelection()
{
    if (m_tearingDown)
        return;
    m_wizardStep = 0;
    // Only the test is retired; the selection object is kept and shown again.
    if (m_test) {
        m_test->Hide();
        Retire(m_test);
    }
    if (!m_selection)
        m_selection = m_factory->CreateSelection(*this);
    if (m_selection) {
        m_selection->Show();
        m_selection->ShowProceedHideSkip();
    }
}

void CMainCtrl::StartTraining()
{
    if (m_tearingDown)
        return;
    // A training screen still alive is retired before the new one is made.
    Retire(m_trainer);
    m_trainer = m_factory->CreateTraining(*this);
    if (m_trainer)
        m_trainer->Show();
    else
        GoHome();
}

void CMainCtrl::EndTraining()
{
    // Retired rather than deleted here, so the trainer can call this from its own handler and be
    // deleted after it returns.
    Retire(m_trainer);
    GoHome();
}

void CMainCtrl::ShowSettings()
{
    // Nothing happens after teardown began or without a settings screen.
    if (m_tearingDown || !m_settings)
        return;
    const BusyScope busy(this);
    // Blocks until the dialog closes; the busy count keeps a close request from deleting the
    // controller meanwhile.
    m_settings->ShowSettingsDialog();
    CKytConsoleLogger::Instance().WriteLine(QStringLiteral("Settings dialog closed"));
    // The language may have changed.
    TranslateMainMenu();
}

void CMainCtrl::SaveSettings()
{
    if (m_settings)
        m_settings->Save();
}

void CMainCtrl::GoHome()
{
    // Going home means the menu again, which resumes its connection polling.
    if (m_menu && !m_tearingDown)
        m_menu->StartConnectionPolling();
}

void CMainCtrl::OnConnectionTimer()
{
    if (!m_menu || !m_menu->SearchThread() || m_tearingDown)
        return;
    // Only the first model and port found are shown; either list being empty counts as no
    // ergometer.
    const AdvancedComSearchThread::Results found = m_menu->SearchThread()->GetResults();
    if (!found.Models.empty() && !found.PortNames.empty())
        ShowBikeModel(true, found.Models.front(), found.PortNames.front());
    else
        ShowBikeModel(false, QString(), QString());
}

QString CMainCtrl::ModelHeadline(const QString &identity)
{
    // Carriage returns of lines ended by "\r\n" (or "\n\r") would show in the head line
    // and break the parse, which expects the model name right at the start.
    QString prepared = identity;
    prepared.remove(QLatin1Char('\r'));
    // At most the first four characters of the first line are kept; the whole text stays only when
    // that line is exactly TPK, e.g. "TPK\r\n12" gives "TPK\n12" while "ERGO-5\r\n12" gives
    // "ERGO".
    const QString name = prepared.section(QLatin1Char('\n'), 0, 0).left(4);
    if (name == QLatin1String("TPK"))
        return prepared;
    return name;
}

void CMainCtrl::ShowBikeModel(bool found, const QString &model, const QString &portName)
{
    if (!m_menu)
        return;
    QLabel *head = m_menu->HeadLabel();
    // With nothing found the head line says the search goes on, and the stored port is left as it
    // was.
    if (!found) {
        head->setText(Text("MainCtrl", "_LookingConnection"));
        return;
    }
    const QString headline = ModelHeadline(model);
    // Logged only when the head line changes, so repeated timer ticks with the same find are not
    // logged again.
    if (head->text() != headline)
        CKytConsoleLogger::Instance().WriteLine(QStringLiteral("Ergometer ") + headline + QStringLiteral(" on ") + portName);
    head->setText(headline);
    // Each find stores its port in the settings.
    CKytSettings::Instance().SetSerialPort(portName);
}

void CMainCtrl::TearDown(bool writeSettings)
{
    // Runs once: the destructor after EndWithoutSaving does nothing more.
    if (m_tornDown)
        return;
    // Set first, so calls that arrive during the teardown return early.
    m_tearingDown = true;
    // Timers and threads first, so that nothing ticks into half-deleted screens.
    if (m_menu)
        m_menu->Shutdown();
    if (m_splash)
        m_splash->Shutdown();
    // The wizard screens are deleted at once, analysis before the test whose outcome it was made
    // from.
    m_analysis.reset();
    m_test.reset();
    m_selection.reset();
    // Retired screens go before the context, whose reset drops any DeleteRetired call still
    // queued.
    DeleteRetired();
    m_retireContext.reset();
    // A page the main window already deleted leaves a null QPointer, and deleting null does
    // nothing.
    delete m_splash.data();
    delete m_menu.data();
    if (m_settings) {
        // The settings controller's end writes the file: a write here as well would
        // tell a failure twice.
        if (!writeSettings)
            m_settings->DiscardWithoutSaving();
        m_settings.reset();
    }
    if (m_touch) {
        m_touch->UnloadLibrary();
        m_touch.reset();
    }
    m_trainer.reset();
    // A second pass deletes whatever the screens' destructors retired during teardown.
    DeleteRetired();
    m_lastShown = nullptr;
    m_tornDown = true;
}
