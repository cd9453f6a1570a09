// The settings dialog offscreen: its buttons reach the record and the file, the language
// list and a refused language file, and the serial-port search on simulated ergometers.
#include "ModalScript.h"
#include "SimulatedErgometers.h"
#include "support/OrdinaryUser.h"
#include "support/RecordingMessageBoxes.h"
#include "support/TempDir.h"

#include "core/CKytSettings.h"
#include "core/IniFile.h"
#include "core/TextCtrl.h"
#include "core/TorvanVersion.h"
#include "datamanager/CKytBDataManager.h"
#include "ergometer/ComSearchThread.h"
#include "screens/CKytBSettingsCtrl.h"
#include "screens/TSettingsForm.h"
#include "widgets/TNotificationForm.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// QFile::open truncates any earlier content. A failed ASSERT_TRUE here returns only from this
// helper, and the test goes on with the failure recorded.
void WriteAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// A file that cannot be opened reads as an empty array, so a missing Settings.ini compares equal
// to an empty QByteArray.
QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Builds a minimal translation document whose SettingsForm control gives SaveButton the caption
// passed in and whose SettingsCtrl control is empty. The tests tell which language is in force by
// reading that caption back, for example "SPEICHERN" or "GCINA".
QByteArray Language(const char *saveCaption)
{
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TorvanQX9Translation>\n"
                      "  <Control name=\"SettingsForm\">\n    <SaveButton>")
        + saveCaption + "</SaveButton>\n  </Control>\n  <Control name=\"SettingsCtrl\">\n  </Control>\n"
        + "</TorvanQX9Translation>\n";
}

class SettingsDialogTest : public ::testing::Test
{
protected:
    // The language folder holds the real English file and two small valid ones, one with an
    // upper-case .XML extension. It also holds a file that is not a translation, a .txt file and a
    // folder named folder.xml, so the listing and refusal tests have each case to work on.
    void SetUp() override
    {
        // The settings singleton is reset here and in TearDown so that no value set by one test
        // carries into the next.
        CKytSettings::Instance() = CKytSettings();
        ASSERT_TRUE(QDir().mkpath(m_dir.File("Languages/folder.xml")));
        ASSERT_TRUE(QFile::copy(QStringLiteral(TORVAN_SOURCE_DIR "/data/Languages/English.xml"),
                                m_dir.File("Languages/English.xml")));
        WriteAll(m_dir.File("Languages/deutsch.XML"), Language("SPEICHERN"));
        WriteAll(m_dir.File("Languages/Zulu.xml"), Language("GCINA"));
        WriteAll(m_dir.File("Languages/Junk.xml"), "<html>not a language file</html>\n");
        WriteAll(m_dir.File("Languages/notes.txt"), "notes\n");
        // With English loaded, texts such as "Settings" and "SAVE" are what the form shows until a
        // test switches language.
        ASSERT_TRUE(TextCtrl::Instance().LoadFile(m_dir.File("Languages/English.xml")));
    }
    void TearDown() override { CKytSettings::Instance() = CKytSettings(); }

    QString Ini() const { return m_dir.File("Settings.ini"); }

    // Each controller reads and writes Settings.ini in the temporary folder and lists languages
    // from the folder set up above. Its notifier appends restart notices to m_notices instead of
    // showing them.
    std::unique_ptr<CKytBSettingsCtrl> MakeCtrl()
    {
        auto ctrl = std::make_unique<CKytBSettingsCtrl>(Ini(), &m_manager);
        ctrl->SetLanguageFolder(m_dir.File("Languages"));
        ctrl->SetNotifier([this](const QString &text) { m_notices.push_back(text); });
        return ctrl;
    }

    // Parses Settings.ini as it is on disk, so these checks see what was written and not the
    // in-memory settings.
    std::optional<QByteArray> IniValue(const char *section, const char *key) const
    {
        return IniFile(ReadAll(Ini())).Value(section, key);
    }

    TempDir m_dir;
    CKytBDataManager m_manager;
    // Collects the message boxes the controller raises, through shown, so no test blocks on a real
    // box.
    RecordingMessageBoxes m_boxes;
    std::vector<QString> m_notices;
};

TEST_F(SettingsDialogTest, ButtonsReachTheRecordAndTheFile)
{
    // Units=0 shows as the US button and Resolution=1 as the high-resolution button and a 1280 x
    // 800 form.
    WriteAll(Ini(), "[Settings]\nUnits=0\nResolution=1\nSerialPort=COM4\n");
    auto ctrl = MakeCtrl();
    // The script is given before ShowSettingsDialog is called, so it acts on the form while the
    // dialog is open.
    WhenModal<TSettingsForm>([](TSettingsForm *f) {
        EXPECT_TRUE(f->USSpeedButton->isChecked());
        EXPECT_FALSE(f->SISpeedButton->isChecked());
        EXPECT_TRUE(f->HiResSpeedButton->isChecked());
        EXPECT_EQ(f->SerialComboBox->currentText(), "COM4");
        EXPECT_EQ(f->HeadLabel->text(), "Settings");
        EXPECT_EQ(f->FileVersionLabel->text(), TORVAN_VERSION);
        EXPECT_EQ(f->size(), QSize(1280, 800));
        // SI and US behave as an exclusive pair: checking SI unchecks US.
        QTest::mouseClick(f->SISpeedButton, Qt::LeftButton);
        QTest::mouseClick(f->LoResSpeedButton, Qt::LeftButton);
        EXPECT_FALSE(f->USSpeedButton->isChecked());
        QTest::mouseClick(f->SaveButton, Qt::LeftButton);
    });
    // SAVE makes ShowSettingsDialog return true and take the choices over. SI stores Units as 1
    // and low resolution stores Resolution as 0, both in the singleton and in the file.
    EXPECT_TRUE(ctrl->ShowSettingsDialog());
    EXPECT_TRUE(CKytSettings::Instance().Units);
    EXPECT_EQ(CKytSettings::Instance().Resolution, 0);
    EXPECT_EQ(IniValue("Settings", "Units"), QByteArray("1"));
    EXPECT_EQ(IniValue("Settings", "Resolution"), QByteArray("0"));
    // Exactly one notice, because the resolution changed from 1 to 0.
    ASSERT_EQ(m_notices.size(), 1u);
    EXPECT_EQ(m_notices[0], TextCtrl::Instance().GetText("SettingsCtrl", "_RestartProgram"));

    // Unchanged resolution: no notice. The dialog is the same object, now 1024 x 768 wide
    // only from the next start.
    WhenModal<TSettingsForm>([](TSettingsForm *f) {
        // The low-resolution button reflects the Resolution 0 saved just before. Only the units
        // change this time, so the notice count stays at 1.
        EXPECT_TRUE(f->LoResSpeedButton->isChecked());
        QTest::mouseClick(f->USSpeedButton, Qt::LeftButton);
        QTest::mouseClick(f->SaveButton, Qt::LeftButton);
    });
    EXPECT_TRUE(ctrl->ShowSettingsDialog());
    EXPECT_EQ(m_notices.size(), 1u);
    EXPECT_EQ(IniValue("Settings", "Units"), QByteArray("0"));

    // CANCEL, Escape and a close by the window system take nothing over.
    const QByteArray before = ReadAll(Ini());
    WhenModal<TSettingsForm>([](TSettingsForm *f) {
        QTest::mouseClick(f->SISpeedButton, Qt::LeftButton);
        QTest::mouseClick(f->CancelButton, Qt::LeftButton);
    });
    EXPECT_FALSE(ctrl->ShowSettingsDialog());
    WhenModal<TSettingsForm>([](TSettingsForm *f) {
        QTest::mouseClick(f->SISpeedButton, Qt::LeftButton);
        QTest::keyClick(f, Qt::Key_Escape);
    });
    EXPECT_FALSE(ctrl->ShowSettingsDialog());
    // Calling close() on the form stands for a close by the window system.
    WhenModal<TSettingsForm>([](TSettingsForm *f) { f->close(); });
    EXPECT_FALSE(ctrl->ShowSettingsDialog());
    EXPECT_FALSE(CKytSettings::Instance().Units);
    EXPECT_EQ(ReadAll(Ini()), before);
    EXPECT_TRUE(m_boxes.shown.empty());
}

TEST_F(SettingsDialogTest, TheControllerWritesTheFileWhenDeletedUnlessDiscarded)
{
    // A controller that is discarded at once creates no settings file.
    MakeCtrl()->DiscardWithoutSaving();
    EXPECT_FALSE(QFile::exists(Ini()));
    {
        // The controller is destroyed at the end of this block, and that writes the singleton's
        // current values. So a port set directly on the settings, without the dialog, reaches the
        // file.
        auto ctrl = MakeCtrl();
        CKytSettings::Instance().SetSerialPort(QStringLiteral("COM7"));
    }
    EXPECT_EQ(IniValue("Settings", "SerialPort"), QByteArray("COM7"));
}

TEST_F(SettingsDialogTest, TheRestartNoticeIsANotificationThatDoesNotWait)
{
    auto ctrl = MakeCtrl();
    // An empty notifier makes the controller show its own TNotificationForm for the restart
    // notice.
    ctrl->SetNotifier({});
    WhenModal<TSettingsForm>([](TSettingsForm *f) {
        QTest::mouseClick(f->MaxResolutionSpeedButton, Qt::LeftButton);
        QTest::mouseClick(f->SaveButton, Qt::LeftButton);
    });
    EXPECT_TRUE(ctrl->ShowSettingsDialog());
    EXPECT_EQ(CKytSettings::Instance().Resolution, 2);
    TNotificationForm *notice = nullptr;
    // The notice is found among the visible top-level widgets after ShowSettingsDialog has
    // returned, which shows that the dialog did not wait for it to be dismissed.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *n = qobject_cast<TNotificationForm *>(w); n && n->isVisible())
            notice = n;
    }
    ASSERT_NE(notice, nullptr);
    const QLabel *text = notice->findChild<QLabel *>("PromptMessageLabel");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), TextCtrl::Instance().GetText("SettingsCtrl", "_RestartProgram"));
    // The notice is dismissed so it does not remain on screen for later tests.
    notice->OkButtonClick();
}

TEST_F(SettingsDialogTest, LanguageListAndAChoiceThatMatchesNoFile)
{
    // The expected list shows the rules: only files count, the .xml extension matches in any
    // letter case, the content is not checked (Junk.xml is listed), and names are sorted ignoring
    // case. folder.xml and notes.txt are left out.
    EXPECT_EQ(CKytBSettingsCtrl::ListLanguageFiles(m_dir.File("Languages")),
              (QStringList{"deutsch.XML", "English.xml", "Junk.xml", "Zulu.xml"}));
    EXPECT_TRUE(CKytBSettingsCtrl::ListLanguageFiles(m_dir.File("nowhere")).isEmpty());

    // Letter case counts: nothing is selected, and OK keeps the language in use.
    WriteAll(Ini(), "[Settings]\nLanguage=english.xml\n");
    auto ctrl = MakeCtrl();
    WhenModal<TSettingsForm>([](TSettingsForm *f) {
        EXPECT_EQ(f->LanguageComboBox->count(), 4);
        EXPECT_EQ(f->LanguageComboBox->currentIndex(), -1);
        QTest::mouseClick(f->SaveButton, Qt::LeftButton);
    });
    EXPECT_TRUE(ctrl->ShowSettingsDialog());
    EXPECT_EQ(CKytSettings::Instance().Language, "english.xml");
    EXPECT_EQ(IniValue("Settings", "Language"), QByteArray("english.xml"));
    EXPECT_TRUE(m_boxes.shown.empty());
}

TEST_F(SettingsDialogTest, AFileThatIsNoLanguageFileIsRefusedAndTheOldTextsStay)
{
    WriteAll(Ini(), "[Settings]\nLanguage=English.xml\n");
    auto ctrl = MakeCtrl();
    // setCurrentText picks the combo entry with that exact name before SAVE is clicked.
    auto choose = [](const char *name) {
        WhenModal<TSettingsForm>([name](TSettingsForm *f) {
            f->LanguageComboBox->setCurrentText(QString::fromLatin1(name));
            QTest::mouseClick(f->SaveButton, Qt::LeftButton);
        });
    };
    choose("Junk.xml");
    // The dialog still counts as saved, but the language is refused. One critical box names the
    // file, the setting and the file keep English.xml, and TextCtrl still gives the English
    // "SAVE".
    EXPECT_TRUE(ctrl->ShowSettingsDialog());
    ASSERT_EQ(m_boxes.shown.size(), 1u);
    EXPECT_EQ(m_boxes.shown[0].icon, MessageBoxes::Icon::Critical);
    EXPECT_TRUE(m_boxes.shown[0].text.contains("Junk.xml"));
    EXPECT_EQ(CKytSettings::Instance().Language, "English.xml");
    EXPECT_EQ(IniValue("Settings", "Language"), QByteArray("English.xml"));
    EXPECT_EQ(TextCtrl::Instance().GetText("SettingsForm", "SaveButton"), "SAVE");

    // A proper file is taken, and its texts are in force at once.
    choose("Zulu.xml");
    // No second box appears. The next dialog already shows the new caption and has Zulu.xml
    // selected, and reject() there returns false.
    EXPECT_TRUE(ctrl->ShowSettingsDialog());
    EXPECT_EQ(m_boxes.shown.size(), 1u);
    EXPECT_EQ(IniValue("Settings", "Language"), QByteArray("Zulu.xml"));
    EXPECT_EQ(TextCtrl::Instance().GetText("SettingsForm", "SaveButton"), "GCINA");
    WhenModal<TSettingsForm>([](TSettingsForm *f) {
        EXPECT_EQ(f->SaveButton->text(), "GCINA");
        EXPECT_EQ(f->LanguageComboBox->currentText(), "Zulu.xml");
        f->reject();
    });
    EXPECT_FALSE(ctrl->ShowSettingsDialog());
}

TEST_F(SettingsDialogTest, ALanguageCutShortByNulBytesIsStillSelected)
{
    // The file uses CRLF, has no line end after the value and ends in 40 NUL bytes. The value must
    // still read as English.xml.
    WriteAll(Ini(), QByteArray("[Settings]\r\nLanguage=English.xml") + QByteArray(40, '\0'));
    auto ctrl = MakeCtrl();
    WhenModal<TSettingsForm>([](TSettingsForm *f) {
        EXPECT_EQ(f->LanguageComboBox->currentText(), "English.xml");
        QTest::mouseClick(f->SaveButton, Qt::LeftButton);
    });
    EXPECT_TRUE(ctrl->ShowSettingsDialog());
    EXPECT_EQ(IniValue("Settings", "Language"), QByteArray("English.xml"));
    // The rewritten file carries none of the NUL bytes over.
    EXPECT_FALSE(ReadAll(Ini()).contains('\0'));
}

// SAVE writes the file and the take-over writes it again at once: a file that cannot be
// written is told once.
TEST_F(SettingsDialogTest, SaveOnAFileThatCannotBeWrittenTellsItOnce)
{
    const QByteArray before("[Settings]\nUnits=0\n");
    WriteAll(Ini(), before);
    // The folder stays writable for the ordinary user while Settings.ini is read-only for that
    // user.
    OrdinaryUser::SetMode(m_dir.Path(), OrdinaryUser::kFolderReadWrite);
    OrdinaryUser::SetMode(Ini(), OrdinaryUser::kReadOnly);
    auto ctrl = MakeCtrl();
    WhenModal<TSettingsForm>([](TSettingsForm *f) {
        QTest::mouseClick(f->SISpeedButton, Qt::LeftButton);
        QTest::mouseClick(f->SaveButton, Qt::LeftButton);
    });
    {
        // The dialog runs while this OrdinaryUser object is alive. It is released before the
        // checks that follow.
        OrdinaryUser user;
        EXPECT_TRUE(ctrl->ShowSettingsDialog());
    }
    // The choice is taken over in memory even though the file could not be written.
    EXPECT_TRUE(CKytSettings::Instance().Units);
    ASSERT_EQ(m_boxes.shown.size(), 1u);
    // The message names the settings file's path, and the streamed text shows the message when the
    // check fails.
    EXPECT_TRUE(m_boxes.shown[0].text.contains(Ini())) << m_boxes.shown[0].text.toStdString();
    EXPECT_EQ(ReadAll(Ini()), before);
    // Discarding stops the destructor, which otherwise writes the file, from trying again after
    // the checks.
    ctrl->DiscardWithoutSaving();
}

class SerialSearchTest : public SettingsDialogTest
{
protected:
    // The tick after the thread exists, driven by hand (virtual time): the dialog's
    // timer is stopped so only these ticks run.
    void WaitForFirstScan(CKytBSettingsCtrl &ctrl)
    {
        ASSERT_NE(ctrl.SearchThread(), nullptr);
        // Events are processed until the search thread reports at least one scan, for at most 30
        // seconds.
        ASSERT_TRUE(ProcessUntil([&] { return ctrl.SearchThread()->ScanCount() > 0; }, std::chrono::seconds(30)));
    }

    // Simulated ergometers answer on the port names added in each test.
    SimulatedErgometers m_sims;
};

TEST_F(SerialSearchTest, FindsTheSimulatorsSelectsTheFirstAndStopsAfterElevenPolls)
{
    m_sims.Add("COM3");
    m_sims.Add("COM5");
    auto ctrl = MakeCtrl();
    CKytBSettingsCtrl *c = ctrl.get();
    WhenModal<TSettingsForm>([this, c](TSettingsForm *f) {
        QTest::mouseClick(f->SerialSearchButton, Qt::LeftButton);
        // Clicking search starts a 1000 ms timer and disables the button. The timer is then
        // stopped so that each poll below is one explicit call.
        EXPECT_TRUE(f->SerialConnectionTimer->isActive());
        EXPECT_EQ(f->SerialConnectionTimer->interval(), 1000);
        EXPECT_FALSE(f->SerialSearchButton->isEnabled());
        f->SerialConnectionTimer->stop();

        // The counts that follow start after this creating call. The thread survives eleven more
        // polls, and the twelfth after creation ends it.
        c->PollSerialSearch(); // creates the thread
        WaitForFirstScan(*c);
        c->PollSerialSearch();
        // The second call, after a scan, fills the list in port order and selects the first port,
        // COM3.
        EXPECT_EQ(f->SerialComboBox->count(), 2);
        EXPECT_EQ(f->SerialComboBox->itemText(0), "COM3");
        EXPECT_EQ(f->SerialComboBox->itemText(1), "COM5");
        EXPECT_EQ(f->SerialComboBox->currentText(), "COM3");
        // The same result again leaves the list and the user's choice alone.
        f->SerialComboBox->setCurrentIndex(1);
        c->PollSerialSearch();
        EXPECT_EQ(f->SerialComboBox->currentText(), "COM5");
        // Together with the two polls above, this brings the polls after creation to eleven.
        for (int poll = 3; poll <= 11; ++poll)
            c->PollSerialSearch();
        EXPECT_NE(c->SearchThread(), nullptr) << "eleven polls";
        c->PollSerialSearch();
        EXPECT_EQ(c->SearchThread(), nullptr);
        // Ending the search removes the thread, resets the tick count to 0, re-enables the button
        // and stops the timer.
        EXPECT_EQ(c->SearchTicks(), 0);
        EXPECT_TRUE(f->SerialSearchButton->isEnabled());
        EXPECT_FALSE(f->SerialConnectionTimer->isActive());
        QTest::mouseClick(f->SaveButton, Qt::LeftButton);
    });
    EXPECT_TRUE(ctrl->ShowSettingsDialog());
    // The user's later choice, COM5, is what SAVE takes over, not the first port found.
    EXPECT_EQ(CKytSettings::Instance().SerialPort, "COM5");
    EXPECT_EQ(IniValue("Settings", "SerialPort"), QByteArray("COM5"));
}

TEST_F(SerialSearchTest, EveryWayOutEndsTheSearchAndANewSearchPollsElevenTimes)
{
    m_sims.Add("COM3");
    auto ctrl = MakeCtrl();
    CKytBSettingsCtrl *c = ctrl.get();
    // SAVE after three polls.
    WhenModal<TSettingsForm>([c](TSettingsForm *f) {
        QTest::mouseClick(f->SerialSearchButton, Qt::LeftButton);
        f->SerialConnectionTimer->stop();
        // Four calls are the creating call plus three polls.
        for (int tick = 0; tick < 4; ++tick)
            c->PollSerialSearch();
        EXPECT_NE(c->SearchThread(), nullptr);
        QTest::mouseClick(f->SaveButton, Qt::LeftButton);
        // SAVE ends the search at once, before the dialog has returned.
        EXPECT_EQ(c->SearchThread(), nullptr);
    });
    EXPECT_TRUE(ctrl->ShowSettingsDialog());
    EXPECT_EQ(ctrl->SearchTicks(), 0);

    // A later search polls eleven times again.
    WhenModal<TSettingsForm>([c](TSettingsForm *f) {
        EXPECT_TRUE(f->SerialSearchButton->isEnabled());
        QTest::mouseClick(f->SerialSearchButton, Qt::LeftButton);
        f->SerialConnectionTimer->stop();
        // Twelve calls are the creating call plus eleven polls, so the search restarted with a
        // fresh count.
        for (int tick = 0; tick < 12; ++tick)
            c->PollSerialSearch();
        EXPECT_NE(c->SearchThread(), nullptr);
        c->PollSerialSearch();
        EXPECT_EQ(c->SearchThread(), nullptr);
        QTest::mouseClick(f->CancelButton, Qt::LeftButton);
    });
    EXPECT_FALSE(ctrl->ShowSettingsDialog());

    // Escape, the window system's close and CANCEL while the timer itself drives the search.
    for (int way = 0; way < 3; ++way) {
        WhenModal<TSettingsForm>([way](TSettingsForm *f) {
            QTest::mouseClick(f->SerialSearchButton, Qt::LeftButton);
            QTimer::singleShot(2500, f, [f, way] {
                QElapsedTimer stopping;
                stopping.start();
                if (way == 0)
                    QTest::keyClick(f, Qt::Key_Escape);
                else if (way == 1)
                    f->close();
                else
                    QTest::mouseClick(f->CancelButton, Qt::LeftButton);
                // The thread ends once the probe under way reaches its next try (about
                // half a second on a simulator), not after the whole port.
                EXPECT_LT(stopping.elapsed(), 1500) << way;
            });
        });
        EXPECT_FALSE(ctrl->ShowSettingsDialog()) << way;
        EXPECT_EQ(ctrl->SearchThread(), nullptr) << way;
        EXPECT_EQ(ctrl->SearchTicks(), 0) << way;
        // After every way out the thread is gone, the tick count is 0 and the dialog's timer is
        // stopped. Form() gives the controller's own dialog for this check.
        EXPECT_FALSE(ctrl->Form()->SerialConnectionTimer->isActive()) << way;
    }
}

} // namespace
