/*
 * Drives the application's startup in this process through StartupFixture and checks what each
 * path leaves behind. Covered are database files that are plain, keyed or unreadable, a database
 * folder that is missing and then refused or accepted, and language files that are missing or
 * broken. Also covered are the single hand-over from splash to menu and close requests that arrive
 * during nested loops, fades and dialogs. Results are read from page labels, the fake screens'
 * log, the recorded message boxes, the quit counter, and the database file read directly through
 * sqlite3.
 */
#include "StartupFixture.h"

#include "core/CKytSettings.h"
#include "core/TextCtrl.h"
#include "database/CaKytDatabase.h"
#include "datamanager/CKytBDataManager.h"
#include "screens/CMainCtrl.h"
#include "screens/TDirectorySelectionForm.h"
#include "screens/TEnterPasswordForm.h"
#include "screens/TMainForm.h"
#include "screens/TMainMenuForm.h"
#include "screens/TPWCApplicabilityForm.h"
#include "screens/TResetCmdForm.h"
#include "screens/TSettingsForm.h"
#include "screens/TSplashForm.h"
#include "screens/TTrainingModeForm.h"
#include "widgets/TFadeThread.h"
#include "widgets/TImageButton.h"
#include "widgets/TNotificationForm.h"
#include "widgets/TNumPadForm.h"
#include "widgets/TPromptForm.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <thread>

namespace {

// The caption of a label or button of the page.
std::string LabelText(QWidget *page, const char *name)
{
    // A null page or an unknown name yields the sentinel text, so a failed EXPECT_EQ prints
    // something readable instead of crashing.
    QWidget *w = page ? page->findChild<QWidget *>(QLatin1String(name)) : nullptr;
    if (auto *label = qobject_cast<QLabel *>(w))
        return label->text().toStdString();
    if (auto *button = qobject_cast<QAbstractButton *>(w))
        return button->text().toStdString();
    return "<no such control>";
}

bool Logged(const ScreenLog &log, const std::string &entry)
{
    return std::find(log.begin(), log.end(), entry) != log.end();
}

bool HasTable(const QString &path, const char *table)
{
    sqlite3 *db = nullptr;
    // Read-only, so the check cannot create or change the file. If the open fails, prepare fails
    // too and the result stays false; finalize accepts the null statement.
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *st = nullptr;
    bool found = false;
    if (sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE type='table' AND name=?", -1, &st, nullptr)
        == SQLITE_OK) {
        sqlite3_bind_text(st, 1, table, -1, SQLITE_STATIC);
        // A returned row means a table with exactly this name exists.
        found = sqlite3_step(st) == SQLITE_ROW;
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return found;
}

} // namespace

using Startup = StartupFixture;

TEST_F(Startup, PlainFileReachesTheMenuWhichLooksForAnErgometer)
{
    Start();
    ASSERT_TRUE(WaitForMenu());
    EXPECT_EQ(CKytSettings::Instance().GetEncryption(), 0);
    EXPECT_EQ(PersonsLoaded(), 12);
    EXPECT_EQ(LabelText(Splash(), "DatabaseLabel"), "Database connection... OK");
    EXPECT_TRUE(Splash()->isHidden());
    EXPECT_TRUE(Splash()->IsReady());
    EXPECT_EQ(Splash()->SearchThread(), nullptr); // ended at the hand-over
    EXPECT_EQ(Ctrl()->LastShownPage(), Menu());
    EXPECT_TRUE(Menu()->IsPolling());
    EXPECT_EQ(LabelText(Menu(), "AerobicTestBitBtn"), "AEROBIC TEST");
    // No ergometer on this machine's (empty) port folder.
    ASSERT_TRUE(ProcessUntil(
        [&] { return Menu()->HeadLabel()->text() == QStringLiteral("Looking for ergometer..."); }));
    // The failed search leaves the configured port as SetUp set it.
    EXPECT_EQ(CKytSettings::Instance().SerialPort, QStringLiteral("COM1"));
    EXPECT_TRUE(m_boxes.shown.empty());

    // The window system's close ends the controller, which writes Settings.ini.
    SystemClose();
    EXPECT_EQ(Ctrl(), nullptr);
    // Exactly one save, so the close handler wrote the settings once.
    EXPECT_EQ(std::count(m_log->begin(), m_log->end(), "settings.save"), 1);
    EXPECT_FALSE(Logged(*m_log, "settings.discard"));
    // The settings object is deleted last, after it has been written.
    EXPECT_EQ(m_log->back(), "settings.deleted");
}

// One parameter row: the key the file is encrypted with (none means plain), the password the fake
// screens type (none means no answer), and the expected encryption step and prompt count.
struct KeyCase
{
    const char *name;
    std::optional<QByteArray> key;
    std::optional<QString> typed;
    int encryption;
    int passwordRequests;
};

class StartupKeys : public StartupFixture, public ::testing::WithParamInterface<KeyCase>
{
};

TEST_P(StartupKeys, EncryptionTellsWhichStepOpenedTheFile)
{
    const KeyCase &c = GetParam();
    // The plain file from SetUp is removed so the file can be written again with this case's key.
    QFile::remove(m_databasePath);
    SeedDatabase(m_databasePath, c.key);
    m_screens->Password = c.typed;
    // The counter handle is taken before Start, so the count can be read through it once the
    // screens belong to the controller.
    const auto requests = m_screens->PasswordRequests;
    Start();
    ASSERT_TRUE(WaitForMenu());
    EXPECT_EQ(CKytSettings::Instance().GetEncryption(), c.encryption);
    EXPECT_EQ(*requests, c.passwordRequests);
    EXPECT_EQ(PersonsLoaded(), 12);
    EXPECT_EQ(m_quitRequests, 0);
}

// Plain opens with encryption 0 and no prompt. The built-in 16-byte key opens with encryption 1
// and no prompt. A typed password opens with encryption 2 after exactly one prompt.
INSTANTIATE_TEST_SUITE_P(
    Files, StartupKeys,
    ::testing::Values(
        KeyCase{"Plain", std::nullopt, std::nullopt, 0, 0},
        KeyCase{"BuiltInKey",
                QByteArray(reinterpret_cast<const char *>(CKytSettings::kBuiltInKey.data()), 16), std::nullopt, 1,
                0},
        KeyCase{"TypedPassword", QByteArray("s3cret"), QStringLiteral("s3cret"), 2, 1}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Startup, WrongOrCancelledPasswordEndsTheProgramBeforeAnyResult)
{
    // Two passes, a wrong password and none at all, each starting from a state like SetUp's.
    for (const std::optional<QString> &typed : {std::optional<QString>(QStringLiteral("wrong")),
                                                std::optional<QString>()}) {
        SCOPED_TRACE(typed ? "wrong" : "cancelled");
        // The previous pass's window is destroyed before new screens and a new file are made.
        m_form.reset();
        m_log->clear();
        m_boxes.shown.clear();
        m_quitRequests = 0;
        QFile::remove(m_databasePath);
        SeedDatabase(m_databasePath, QByteArray("s3cret"));
        m_pendingScreens = std::make_unique<FakeScreens>(m_log);
        m_pendingScreens->Password = typed;
        Start();
        // The wait is on the quit request, which is counted only and does not end the process.
        ASSERT_TRUE(ProcessUntil([&] { return m_quitRequests > 0; }));
        ASSERT_EQ(m_boxes.shown.size(), 1u);
        EXPECT_EQ(m_boxes.shown[0].icon, MessageBoxes::Icon::Critical);
        EXPECT_EQ(m_boxes.shown[0].text,
                  TextCtrl::Instance().GetText(QStringLiteral("MainCtrl"), QStringLiteral("_WrongPassword")));
        EXPECT_EQ(m_boxes.shown[0].title, QApplication::applicationDisplayName());
        // No result on the splash and no menu: the program ends from here.
        ProcessUntil([] { return false; }, std::chrono::milliseconds(800));
        // The label keeps its bare caption, with neither the OK nor the failed suffix.
        EXPECT_EQ(LabelText(Splash(), "DatabaseLabel"), "Database connection...");
        EXPECT_EQ(Menu(), nullptr);
    }
}

TEST_F(Startup, MissingFolderRefusedEndsTheProgram)
{
    const QString path = FolderPath(QStringLiteral("new/deeper/kyt.s3db"));
    CKytSettings::Instance().SetDatabasePath(path);
    // The recorder answers No to the folder question.
    m_boxes.answer = QMessageBox::No;
    Start();
    ASSERT_TRUE(ProcessUntil([&] { return m_quitRequests > 0; }));
    ASSERT_EQ(m_boxes.shown.size(), 1u);
    EXPECT_EQ(m_boxes.shown[0].icon, MessageBoxes::Icon::Question);
    EXPECT_EQ(m_boxes.shown[0].title, QStringLiteral("Create folder"));
    EXPECT_EQ(m_boxes.shown[0].text, QStringLiteral("The database folder %1 does not exist. Create it?")
                                         .arg(QFileInfo(path).absolutePath()));
    ProcessUntil([] { return false; }, std::chrono::milliseconds(800));
    EXPECT_EQ(Menu(), nullptr);
    // After the refusal, not even the first missing level was created.
    EXPECT_FALSE(QDir(FolderPath(QStringLiteral("new"))).exists());
}

TEST_F(Startup, CloseRequestDuringTheFolderQuestionWaitsForItsAnswer)
{
    CKytSettings::Instance().SetDatabasePath(FolderPath(QStringLiteral("new/kyt.s3db")));
    m_boxes.answer = QMessageBox::Yes;
    bool closedMeanwhile = false;
    // Runs while the question box is up, inside the controller's opening step.
    m_boxes.onShow = [&] {
        // SIGTERM arrives while the question is open.
        SystemClose();
        // True only if the close destroyed the controller while the question was still open.
        closedMeanwhile = Ctrl() == nullptr;
    };
    Start();
    ASSERT_TRUE(ProcessUntil([&] { return Ctrl() == nullptr; }));
    // The close took effect only after the answer, once the opening had finished.
    EXPECT_FALSE(closedMeanwhile);
    // The opening finished before the controller went, and the file was written.
    EXPECT_TRUE(QFile::exists(FolderPath(QStringLiteral("new/kyt.s3db"))));
    EXPECT_TRUE(Logged(*m_log, "settings.save"));
}

TEST_F(Startup, MissingFolderAcceptedIsCreatedWholeWithTheTables)
{
    // Three folder levels are missing, so an accepted question must create them all at once.
    const QString path = FolderPath(QStringLiteral("new/deeper/still/kyt.s3db"));
    CKytSettings::Instance().SetDatabasePath(path);
    m_boxes.answer = QMessageBox::Yes;
    Start();
    ASSERT_TRUE(WaitForMenu());
    EXPECT_EQ(m_quitRequests, 0);
    EXPECT_EQ(LabelText(Splash(), "DatabaseLabel"), "Database connection... OK");
    ASSERT_TRUE(QFile::exists(path));
    // The tables are checked through sqlite3 directly, independent of the application's database
    // objects.
    for (const char *table : {"Groups", "Persons", "Torvan551AstrandTests", "Torvan551TestSettings", "SoftwareVersion"})
        EXPECT_TRUE(HasTable(path, table)) << table;
}

TEST_F(Startup, EmptyPathTakesTheDefaultAndKeepsIt)
{
    const QString data = FolderPath(QStringLiteral("common"));
    // The default database location is derived from this variable, so it is pointed into the
    // temporary folder.
    qputenv("COMMONPROGRAMFILES", data.toUtf8());
    CKytSettings::Instance().SetDatabasePath(QString());
    Start();
    ASSERT_TRUE(WaitForMenu());
    qunsetenv("COMMONPROGRAMFILES");
    // The default path is written back into the settings, so it is kept for later.
    EXPECT_EQ(CKytSettings::Instance().DatabasePath, data + QStringLiteral("/KytDB30/kyt.s3db"));
    EXPECT_TRUE(QFile::exists(data + QStringLiteral("/KytDB30/kyt.s3db")));
}

TEST_F(Startup, UnreadableFileSaysWhyAndTheMenuWorksWithoutADatabase)
{
    QFile file(m_databasePath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Plainly no encrypted file either (not whole pages): nobody is asked for a password.
    file.write("a text file, not a database\n");
    file.close();
    const auto requests = m_screens->PasswordRequests;
    Start();
    ASSERT_TRUE(WaitForMenu()) << (m_boxes.shown.empty() ? std::string("no box")
                                                          : m_boxes.shown[0].text.toStdString());
    EXPECT_EQ(m_quitRequests, 0);
    // The text file was never taken for an encrypted one, so no password was asked for.
    EXPECT_EQ(*requests, 0);
    EXPECT_EQ(LabelText(Splash(), "DatabaseLabel"), "Database connection... failed");
    ASSERT_EQ(m_boxes.shown.size(), 1u);
    EXPECT_EQ(m_boxes.shown[0].icon, MessageBoxes::Icon::Critical);
    EXPECT_TRUE(m_boxes.shown[0].text.contains(QStringLiteral("not a database"))) << m_boxes.shown[0].text.toStdString();
    // After the failure the data manager holds no database.
    EXPECT_EQ(CKytBDataManager::Instance()->GetDatabase(), nullptr);
    // The menu's functions still run.
    Menu()->AerobicTestBitBtnClick();
    Menu()->SettingsBitBtnClick();
    Menu()->TrainingBitBtnClick();
    EXPECT_TRUE(Logged(*m_log, "selection.show"));
    EXPECT_TRUE(Logged(*m_log, "settings.dialog"));
    EXPECT_TRUE(Logged(*m_log, "training.show"));
}

TEST_F(Startup, MissingLanguageFileGivesANoticeAndStartsAllTheSame)
{
    CKytSettings::Instance().SetLanguage(QStringLiteral("Nowhere.xml"));
    Start();
    // The search runs right after Start, before any events are processed, so the notice must
    // already be visible by then.
    QWidget *notice = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("NotificationForm") && w->isVisible())
            notice = w;
    }
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->findChildren<QLabel *>().size() > 0);
    bool textShown = false;
    for (QLabel *label : notice->findChildren<QLabel *>())
        textShown = textShown || label->text() == QLatin1String(CMainCtrl::kLanguageNotice);
    EXPECT_TRUE(textShown);
    // Its front panel takes touches.
    bool touch = false;
    for (QWidget *child : notice->findChildren<QWidget *>())
        touch = touch || child->testAttribute(Qt::WA_AcceptTouchEvents);
    EXPECT_TRUE(touch);
    ASSERT_TRUE(WaitForMenu());
    // The test closes the notice itself, since the startup does not.
    notice->close();
}

TEST_F(Startup, LanguageFileWithoutItsRootEndsTheStart)
{
    QFile broken(FolderPath(QStringLiteral("Languages/Broken.xml")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // Well-formed XML whose root element has another name.
    broken.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Other><Control name=\"SplashForm\"/></Other>\n");
    broken.close();
    CKytSettings::Instance().SetLanguage(QStringLiteral("Broken.xml"));
    // The constructor is expected to throw before any window exists, so FAIL is reached only if it
    // does not.
    try {
        TMainForm form(std::move(m_pendingScreens));
        FAIL() << "started with a language file without its root name";
    } catch (const TextCtrl::EInvalidFile &e) {
        EXPECT_STREQ(e.what(), "Not a proper KYT xml file!");
    }
}

TEST_F(Startup, HandOverHappensOnceAndOtherPagesDoNothing)
{
    Start();
    ASSERT_TRUE(WaitForMenu());
    TMainMenuForm *menu = Menu();
    // Each call after the hand-over must change nothing. ShowScreen gets indexes 1, 0, 5 and -1,
    // including values outside the page range.
    Splash()->FormClick();
    Ctrl()->ShowScreen(1);
    Ctrl()->ShowScreen(0);
    Ctrl()->ShowScreen(5);
    Ctrl()->ShowScreen(-1);
    // A late database result must not overwrite the OK already on the splash.
    Splash()->ShowDatabaseResult(false);
    EXPECT_EQ(Menu(), menu);
    EXPECT_EQ(m_form->findChildren<TMainMenuForm *>().size(), 1);
    EXPECT_EQ(m_form->findChildren<TSplashForm *>().size(), 1);
    EXPECT_EQ(Ctrl()->LastShownPage(), menu);
    EXPECT_EQ(LabelText(Splash(), "DatabaseLabel"), "Database connection... OK");
}

TEST_F(Startup, ClosePictureEndsWithoutWritingAndLeavesNoThread)
{
    // A sanitizer starts a helper thread of its own with the first thread of the process.
    std::thread([] {}).join();
    // The baseline is counted after the sanitizer thread, so that thread is not taken for the
    // menu's search.
    const int threadsBefore = ThreadCount();
    Start();
    ASSERT_TRUE(WaitForMenu());
    ASSERT_NE(Menu()->SearchThread(), nullptr);
    EXPECT_GT(ThreadCount(), threadsBefore); // the menu's search runs
    // A tap on the picture: pressed picture, released picture, then the way out.
    TImageButton *close = Menu()->CloseImage();
    QTest::mousePress(close, Qt::LeftButton);
    // Pressing shows the down picture, and the pixmap is actually loaded.
    EXPECT_EQ(close->PictureName(), QStringLiteral("PNG_SHUTDOWN_DOWN"));
    EXPECT_FALSE(close->pixmap().isNull());
    QTest::mouseRelease(close, Qt::LeftButton);
    EXPECT_EQ(close->PictureName(), QStringLiteral("PNG_SHUTDOWN_UP"));
    // The release both restores the up picture and requests the quit, exactly once.
    EXPECT_EQ(m_quitRequests, 1);
    // The message loop has ended: the window goes without its close handler.
    m_form.reset();
    EXPECT_TRUE(Logged(*m_log, "settings.discard"));
    EXPECT_FALSE(Logged(*m_log, "settings.save"));
    // At most the baseline count: the menu's search thread has ended.
    EXPECT_LE(ThreadCount(), threadsBefore);
}

TEST_F(Startup, SplashReadsTheRevisionOfEveryIdentityShape)
{
    // The revision is the number after R on the second line, with LF or CRLF. The first line may
    // be QX9 or QX. A missing second line, an unknown first line or an empty string all give 0.
    EXPECT_EQ(TSplashForm::IdentityRevision(QStringLiteral("QX9\nV11R10")), 10);
    EXPECT_EQ(TSplashForm::IdentityRevision(QStringLiteral("QX9\r\nV11R11")), 11);
    EXPECT_EQ(TSplashForm::IdentityRevision(QStringLiteral("QX\nV10R12")), 12);
    EXPECT_EQ(TSplashForm::IdentityRevision(QStringLiteral("QX9")), 0);
    EXPECT_EQ(TSplashForm::IdentityRevision(QStringLiteral("QX9XY\nV11R10")), 0);
    EXPECT_EQ(TSplashForm::IdentityRevision(QString()), 0);
}

TEST(StartupTexts, EveryKeyTheStartAndTheMenuLookUpIsInTheLanguageFile)
{
    // No fixture here: the current folder is the project's, and a separate TextCtrl leaves the
    // singleton untouched.
    TextCtrl texts;
    ASSERT_TRUE(texts.LoadFile(QStringLiteral("Languages/English.xml")));
    const std::vector<std::pair<const char *, std::vector<const char *>>> keys = {
        {"SplashForm", {"TitleLabel", "DatabaseLabel", "ConnectionLabel", "KeyLabel", "_OK", "_Failed"}},
        {"MainMenuForm",
         {"FunctionLabel", "AerobicTestBitBtn", "TrainingBitBtn", "SettingsBitBtn", "AerobicTestInfoLabel",
          "QuickTestInfoLabel", "SettingsInfoLabel"}},
        {"MainCtrl",
         {"_DirectoryDoesntExist", "_CreateFolder", "_CreateDirectoryFailed", "_WrongPassword", "_LookingConnection"}},
    };
    for (const auto &[context, names] : keys) {
        for (const char *key : names) {
            EXPECT_FALSE(texts.GetText(QLatin1String(context), QLatin1String(key)).isEmpty())
                << context << "/" << key;
        }
    }
    // The folder question is a format with one text argument.
    EXPECT_EQ(texts.GetText(QStringLiteral("MainCtrl"), QStringLiteral("_DirectoryDoesntExist")).count(QLatin1Char('%')),
              1);
}

TEST_F(Startup, TheDatabaseResultStaysInViewWhileThePageRuns)
{
    // The half second with the result in view is a timer, not a wait: the result is on the
    // page, events run, and only then does the menu come.
    Start();
    ASSERT_TRUE(ProcessUntil(
        [&] { return Splash() && LabelText(Splash(), "DatabaseLabel").find("OK") != std::string::npos; },
        std::chrono::seconds(15)));
    // The result is on the page while the splash is not yet ready and no menu exists, so the
    // hand-over waits on a timer.
    EXPECT_FALSE(Splash()->IsReady());
    EXPECT_EQ(Menu(), nullptr);
    ASSERT_TRUE(WaitForMenu());
}

TEST_F(Startup, CloseWhileAScreenWaitsInANestedLoopComesAfterTheWait)
{
    Start();
    ASSERT_TRUE(WaitForMenu());
    QDialog prompt; // stands for the prompt the screen polls
    prompt.show();
    {
        // While the scope lives, the controller is marked busy and a close request has to wait.
        const CMainCtrl::BusyScope busy(Ctrl());
        m_form->close();
        // The prompt is ended as its Escape would end it; nothing is deleted under the wait.
        EXPECT_FALSE(prompt.isVisible());
        // Expected to time out: for 300 ms the controller survives the close.
        EXPECT_FALSE(ProcessUntil([&] { return m_form->MainCtrl() == nullptr; }, std::chrono::milliseconds(300)));
        EXPECT_TRUE(m_form->isVisible());
    }
    // Once the scope has ended, the deferred close destroys the controller within 5 seconds.
    EXPECT_TRUE(ProcessUntil([&] { return m_form->MainCtrl() == nullptr; }, std::chrono::seconds(5)));
    EXPECT_FALSE(m_form->isVisible());
}

TEST_F(Startup, CloseDuringAPageFadeOutComesAfterTheFade)
{
    // A page that leaves for the menu fades out from its own click handler, processing
    // events; a close arriving then must not delete the page under that handler.
    Start();
    ASSERT_TRUE(WaitForMenu());
    QWidget page(m_form.get());
    page.resize(200, 100);
    page.show();
    TFadeThread fade(false, 1, &page);
    fade.FadeIn();
    // The page is faded in first, so the fade-out below starts from a fully shown page.
    ASSERT_TRUE(ProcessUntil([&] { return fade.Done; }));
    bool closedDuringTheFade = false;
    // With the window as context, the close fires from inside the event processing of the
    // fade-out.
    QTimer::singleShot(0, m_form.get(), [&] {
        m_form->close();
        closedDuringTheFade = m_form->MainCtrl() == nullptr;
    });
    fade.FadeOutAndWait();
    // The controller survived the close until the fade had finished.
    EXPECT_FALSE(closedDuringTheFade);
    EXPECT_NE(m_form->MainCtrl(), nullptr);
    EXPECT_TRUE(ProcessUntil([&] { return m_form->MainCtrl() == nullptr; }, std::chrono::seconds(5)));
}

// SIGTERM, SIGINT, SIGHUP and the window system's close end the program whatever dialog is
// open, the safety questionnaire (which no Escape closes) as much as the others.
TEST_F(Startup, ACloseRequestEndsTheProgramWhateverDialogIsOpen)
{
    using MakeDialog = std::function<QDialog *()>;
    const std::pair<const char *, MakeDialog> cases[] = {
        {"safety questionnaire", [] { return new TPWCApplicabilityForm(nullptr); }},
        {"prompt", [] { return new TPromptForm(nullptr, 2); }},
        {"notification", [] { return new TNotificationForm(nullptr); }},
        {"number pad", [] { return new TNumPadForm(nullptr); }},
        {"training mode", [] { return new TTrainingModeForm(nullptr); }},
        {"control mode", [] { return new TResetCmdForm(nullptr, nullptr); }},
        {"password", [] { return new TEnterPasswordForm(nullptr); }},
        {"folder browser", [] { return new TDirectorySelectionForm(nullptr); }},
        {"settings", [] { return new TSettingsForm(nullptr, nullptr); }},
        {"question box",
         [] {
             return new QMessageBox(QMessageBox::Question, QStringLiteral("Torvan"), QStringLiteral("Really?"),
                                    QMessageBox::Yes | QMessageBox::No);
         }},
    };
    for (const auto &[name, make] : cases) {
        SCOPED_TRACE(name);
        // From the second pass on, the previous Start has moved the screens away, so new ones are
        // made.
        if (!m_pendingScreens) {
            m_pendingScreens = std::make_unique<FakeScreens>(m_log);
            m_screens = m_pendingScreens.get();
        }
        Start();
        ASSERT_TRUE(WaitForMenu());
        // Cleared so that the save checked below belongs to this pass's close.
        m_log->clear();
        // A notice deletes itself once closed.
        QPointer<QDialog> dialog = make();
        bool hung = false;
        // The close arrives 200 ms in, while the dialog's exec is running.
        QTimer::singleShot(200, m_form.get(), [this] { SystemClose(); });
        // Stands in for the system's kill: the test must not hang on a dialog that stays.
        QTimer::singleShot(4000, dialog.data(), [&] {
            if (dialog->isVisible()) {
                hung = true;
                // Any code ends the dialog's exec, so the test carries on and reports the hang.
                dialog->done(99);
            }
        });
        // Opened from a page's handler, as in the program: a loop inside the main loop.
        QEventLoop mainLoop;
        // The exec runs inside this nested loop, as it would from a page's handler.
        QTimer::singleShot(0, &mainLoop, [&] {
            dialog->exec();
            mainLoop.quit();
        });
        mainLoop.exec();
        EXPECT_FALSE(hung) << "the dialog stayed open";
        EXPECT_TRUE(ProcessUntil([&] { return Ctrl() == nullptr; }, std::chrono::seconds(5)));
        EXPECT_FALSE(m_form->isVisible());
        EXPECT_TRUE(Logged(*m_log, "settings.save")) << "Settings.ini is written";
        // The QPointer is null if the dialog deleted itself, and deleting null does nothing.
        delete dialog.data();
        // The window goes before the next case starts a new one.
        m_form.reset();
    }
}
