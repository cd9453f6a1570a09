// The database switch on real files: each kind of file with its outcome, and after every
// failure the database in use still attached, the same connection, its persons readable.
#include "ModalScript.h"
#include "datamanager/DataManagerFixture.h"
#include "support/RecordingMessageBoxes.h"

#include "core/CKytSettings.h"
#include "core/IniFile.h"
#include "database/TQuery_SQLite.h"
#include "screens/CKytBSettingsCtrl.h"
#include "screens/TDirectorySelectionForm.h"
#include "screens/TEnterPasswordForm.h"
#include "screens/TSettingsForm.h"
#include "widgets/TKeyGrid.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Gathers the last name of every person in every group and sorts them. Comparisons with expected
// lists then hold whatever order groups and rows come in.
std::vector<std::string> LastNames(const CKytBDataManager &manager)
{
    std::vector<std::string> names;
    for (const CKytGroup &group : manager.Groups()) {
        for (const CKytPerson &person : group.Persons())
            names.push_back(person.LastName.toStdString());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Each test starts from default global settings, a current file with two persons, and a controller
// that writes its settings to Settings.ini in the fixture's directory and switches m_manager.
class DatabaseSwitchTest : public DataManagerFixture
{
protected:
    void SetUp() override
    {
        // The settings are one process-wide instance. Resetting it here and in TearDown keeps
        // encryption or a database path set by one test from reaching the next.
        CKytSettings::Instance() = CKytSettings();
        m_current = MakeFile("current.s3db", {{1, 1, "Adams", 100.0}, {2, 2, "Brown", 200.0}});
        m_ctrl = std::make_unique<CKytBSettingsCtrl>(m_dir.File("Settings.ini"), &m_manager);
        // The locked case below runs into this wait while another connection holds an exclusive
        // transaction.
        m_ctrl->SetLockWaitMs(200);
    }
    void TearDown() override { CKytSettings::Instance() = CKytSettings(); }

    // A file with one person of its own, encrypted with the key when one is given.
    std::string MakeKeyedFile(const char *name, const std::optional<QByteArray> &key)
    {
        // Each file holds a single person of its own, so after a successful switch the names read
        // as that one person only.
        const std::string path = MakeFile(name, {{7, 1, "Evans", 300.0}});
        // EXPECT rather than ASSERT, since gtest's ASSERT macros can only be used in functions
        // returning void.
        if (key) {
            CKytDatabase_SQLite db("Kyt Database v.3.0");
            EXPECT_TRUE(db.Open(path));
            EXPECT_TRUE(db.Rekey(reinterpret_cast<const unsigned char *>(key->constData()), int32_t(key->size())));
        }
        return path;
    }

    // Typed into the real password dialog; nullopt presses Escape.
    void AnswerPassword(std::optional<QString> answer)
    {
        // Scripts the next password dialog shown modally. The prompt count lets a case check that
        // the dialog appeared exactly once, or not at all.
        WhenModal<TEnterPasswordForm>([this, answer](TEnterPasswordForm *form) {
            ++m_prompts;
            if (!answer) {
                QTest::keyClick(form->PassEdit, Qt::Key_Escape);
                return;
            }
            QTest::keyClicks(form->PassEdit, *answer);
            // The typed text must be masked while it is entered.
            EXPECT_EQ(form->PassEdit->echoMode(), QLineEdit::Password);
            QTest::keyClick(form->PassEdit, Qt::Key_Return);
        });
    }

    // The two-person file that every case reattaches before it tries to switch.
    std::string m_current;
    std::unique_ptr<CKytBSettingsCtrl> m_ctrl;
    // Collects the message boxes the switch shows, read back through shown instead of blocking on
    // a real box.
    RecordingMessageBoxes m_boxes;
    int m_prompts = 0;
};

TEST_F(DatabaseSwitchTest, EachKindOfFileWithItsOutcome)
{
    // The settings' built-in key, as the 16 bytes the second file is encrypted with.
    const QByteArray builtIn(reinterpret_cast<const char *>(CKytSettings::kBuiltInKey.data()), 16);
    const std::string plain = MakeKeyedFile("plain.s3db", std::nullopt);
    const std::string withBuiltInKey = MakeKeyedFile("builtin.s3db", builtIn);
    // Rekeyed with the password's bytes directly, so typing that same password in the dialog has
    // to open the file.
    const std::string withPassword = MakeKeyedFile("password.s3db", QByteArray("geheim"));
    // A text file with the database extension, so only its content shows it is not a database.
    const std::string notes = m_dir.File("notes.s3db").toStdString();
    {
        QFile file(QString::fromStdString(notes));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("These are notes, not a database.\n");
    }
    const std::string locked = MakeKeyedFile("locked.s3db", std::nullopt);
    // A second raw connection takes an exclusive transaction and writes, so the switch cannot read
    // the file. It holds the lock through the whole loop and is rolled back after it.
    RawConnection holder(locked);
    ASSERT_EQ(holder.Exec("BEGIN EXCLUSIVE; INSERT INTO Groups (ID, Name) VALUES (9, 'G9');"), SQLITE_OK);

    // prompted means the password dialog is expected, and password is what gets typed, with
    // nullopt pressing Escape. opens is SwitchDatabase's expected result, encryption the expected
    // setting afterwards, and messagePart a piece of the one message box's text. For example, a
    // wrong password is prompted once, the switch returns false, one box contains "password is
    // wrong", and encryption stays 0.
    struct Case
    {
        const char *what;
        std::string path;
        bool prompted;
        std::optional<QString> password;
        bool opens;
        int encryption;
        const char *messagePart;
    };
    const Case cases[] = {
        {"plain", plain, false, std::nullopt, true, 0, nullptr},
        {"built-in key", withBuiltInKey, false, std::nullopt, true, 1, nullptr},
        {"password right", withPassword, true, QStringLiteral("geheim"), true, 2, nullptr},
        {"password wrong", withPassword, true, QStringLiteral("falsch"), false, 0, "password is wrong"},
        {"password cancelled", withPassword, true, std::nullopt, false, 0, "No password"},
        {"not a database", notes, false, std::nullopt, false, 0, "not a database"},
        {"locked", locked, false, std::nullopt, false, 0, "locked"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from the current file with encryption 0. A case that opened another
        // file therefore cannot change what the next case starts from.
        Attach(m_current);
        CKytSettings::Instance().SetEncryption(0);
        // On failure the manager must keep this very database object, not a reopened one.
        CaKytDatabase *before = m_manager.GetDatabase();
        m_boxes.shown.clear();
        m_prompts = 0;
        // The script is set only when a prompt is expected. Otherwise m_prompts stays 0 and the
        // count check below holds the switch to asking nothing.
        if (c.prompted)
            AnswerPassword(c.password);

        EXPECT_EQ(m_ctrl->SwitchDatabase(QString::fromStdString(c.path)), c.opens);
        EXPECT_EQ(m_prompts, c.prompted ? 1 : 0);
        // On success no box is shown, the manager uses the new path, the encryption matches the
        // kind of file, and only the new file's person is read.
        if (c.opens) {
            EXPECT_TRUE(m_boxes.shown.empty());
            EXPECT_EQ(m_manager.GetDatabase()->GetFileName(), c.path);
            EXPECT_EQ(CKytSettings::Instance().GetEncryption(), c.encryption);
            EXPECT_EQ(LastNames(m_manager), std::vector<std::string>{"Evans"});
            continue;
        }
        // ASSERT here so shown[0] is never read from an empty list.
        ASSERT_EQ(m_boxes.shown.size(), 1u);
        EXPECT_TRUE(m_boxes.shown[0].text.contains(QString::fromLatin1(c.messagePart)))
            << m_boxes.shown[0].text.toStdString();
        EXPECT_EQ(m_manager.GetDatabase(), before);
        EXPECT_EQ(m_manager.GetDatabase()->GetFileName(), m_current);
        EXPECT_EQ(CKytSettings::Instance().GetEncryption(), 0);
        EXPECT_EQ(LastNames(m_manager), (std::vector<std::string>{"Adams", "Brown"}));
        // 3 follows the two persons the current file was made with, read through the connection
        // kept from before the attempt.
        EXPECT_EQ(m_manager.GetDatabase()->NextId("Persons"), 3); // the connection still reads
    }
    // Releases the exclusive transaction held for the locked case.
    holder.Exec("ROLLBACK;");
}

// While the busy query returns true, a switch is refused with one box and the database is left
// untouched. The lambda reads importing by reference, so clearing it lets the same file open
// without setting a new query.
TEST_F(DatabaseSwitchTest, RefusedWhileAnImportRuns)
{
    Attach(m_current);
    CaKytDatabase *before = m_manager.GetDatabase();
    bool importing = true;
    m_ctrl->SetBusyQuery([&] { return importing; });
    const QString other = QString::fromStdString(MakeKeyedFile("other.s3db", std::nullopt));
    EXPECT_FALSE(m_ctrl->SwitchDatabase(other));
    ASSERT_EQ(m_boxes.shown.size(), 1u);
    EXPECT_EQ(m_manager.GetDatabase(), before);
    importing = false;
    EXPECT_TRUE(m_ctrl->SwitchDatabase(other));
}

// Here the data manager's own import runs. The switch is tried from the import's second callback,
// which runs twice, and both tries are refused with one box each. Once the import has returned,
// the same file opens.
TEST_F(DatabaseSwitchTest, RefusedWhileTheDataManagerImports)
{
    Attach(m_current);
    CaKytDatabase *before = m_manager.GetDatabase();
    const QString other = QString::fromStdString(MakeKeyedFile("other.s3db", std::nullopt));
    std::list<CKytGroup> groups = m_manager.Groups();
    TQuery_SQLite query(m_dir.File("old.db").toStdString());
    std::vector<bool> switched;
    m_manager.ImportOlderSoftware(
        "Old", groups, query, [](const std::string &) {},
        [&](int, int) { switched.push_back(m_ctrl->SwitchDatabase(other)); }, 0);
    EXPECT_EQ(switched, std::vector<bool>(2, false));
    EXPECT_EQ(m_boxes.shown.size(), 2u);
    EXPECT_EQ(m_manager.GetDatabase(), before);
    EXPECT_TRUE(m_ctrl->SwitchDatabase(other));
}

TEST_F(DatabaseSwitchTest, TheDialogShowsTheNewFileAndOkWritesItsPath)
{
    Attach(m_current);
    const QString other = QString::fromStdString(MakeKeyedFile("other.s3db", std::nullopt));
    // The chooser is replaced by a lambda returning the new file, so pressing the speed button
    // needs no browsing.
    m_ctrl->SetFileChooser([&] { return std::optional<QString>(other); });
    WhenModal<TSettingsForm>([&](TSettingsForm *f) {
        EXPECT_EQ(f->DBComboBox->currentText().toStdString(), m_current);
        QTest::mouseClick(f->DBSpeedButton, Qt::LeftButton);
        // Choosing a file leaves it as the list's only entry, in place of the current path.
        EXPECT_EQ(f->DBComboBox->count(), 1);
        EXPECT_EQ(f->DBComboBox->currentText(), other);
        QTest::mouseClick(f->SaveButton, Qt::LeftButton);
    });
    EXPECT_TRUE(m_ctrl->ShowSettingsDialog());
    EXPECT_EQ(CKytSettings::Instance().DatabasePath, other);
    QFile ini(m_dir.File("Settings.ini"));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    // Reads Settings.ini back from disk, proving Save wrote the path under Database / Optional
    // Path and did not only keep it in memory.
    EXPECT_EQ(IniFile(ini.readAll()).Value("Database", "Optional Path"), other.toUtf8());
}

// With no database attached the list is empty. Cancel returns false. Save with nothing chosen
// leaves the stored path unchanged. Choosing a file and saving then attaches it and stores its
// path.
TEST_F(DatabaseSwitchTest, WithoutADatabaseTheListIsEmptyAndASwitchAttachesOne)
{
    // Set beforehand so the test can see that a Save without a choice keeps this path.
    CKytSettings::Instance().SetDatabasePath(QStringLiteral("/kept/kyt.s3db"));
    const QString other = QString::fromStdString(MakeKeyedFile("other.s3db", std::nullopt));
    m_ctrl->SetFileChooser([&] { return std::optional<QString>(other); });
    WhenModal<TSettingsForm>([&](TSettingsForm *f) {
        EXPECT_EQ(f->DBComboBox->count(), 0);
        QTest::mouseClick(f->CancelButton, Qt::LeftButton);
    });
    EXPECT_FALSE(m_ctrl->ShowSettingsDialog());
    WhenModal<TSettingsForm>([&](TSettingsForm *f) { QTest::mouseClick(f->SaveButton, Qt::LeftButton); });
    EXPECT_TRUE(m_ctrl->ShowSettingsDialog());
    EXPECT_EQ(CKytSettings::Instance().DatabasePath, "/kept/kyt.s3db");

    WhenModal<TSettingsForm>([&](TSettingsForm *f) {
        QTest::mouseClick(f->DBSpeedButton, Qt::LeftButton);
        EXPECT_EQ(f->DBComboBox->currentText(), other);
        QTest::mouseClick(f->SaveButton, Qt::LeftButton);
    });
    EXPECT_TRUE(m_ctrl->ShowSettingsDialog());
    ASSERT_NE(m_manager.GetDatabase(), nullptr);
    EXPECT_EQ(CKytSettings::Instance().DatabasePath, other);
}

// The browser lists ".." first, then folders, then database files with the extension matched in
// any case. Hidden folders and other files stay out. Moving between folders never changes the
// process's current directory.
TEST(DirectorySelection, FoldersFirstThenDatabaseFilesAndNoChangeOfTheCurrentFolder)
{
    TempDir dir;
    ASSERT_TRUE(QDir(dir.Path()).mkpath("data/Archive"));
    ASSERT_TRUE(QDir(dir.Path()).mkpath("data/.hidden"));
    for (const char *name : {"data/kyt.s3db", "data/OLD.S3DB", "data/notes.txt", "data/Archive/a.s3db"}) {
        QFile file(dir.File(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QString cwd = QDir::currentPath();
    TDirectorySelectionForm browser;
    EXPECT_GT(browser.DriveComboBox->count(), 0);
    // With no folder set, the browser starts at the root, the first drive entry.
    EXPECT_EQ(browser.DriveComboBox->itemText(0), "/");
    EXPECT_EQ(browser.Folder(), "/");

    browser.SetFolder(dir.File("data"));
    // Rows whose UserRole data is 0 get a trailing "/" here, marking them as folders, so one list
    // shows both the order and the kind of each entry.
    auto names = [&] {
        QStringList out;
        for (int row = 0; row < browser.DirectoryListView->rowCount(); ++row) {
            const QTableWidgetItem *item = browser.DirectoryListView->item(row, 0);
            out.append(item->text() + (item->data(Qt::UserRole).toInt() == 0 ? "/" : ""));
        }
        return out;
    };
    // Neither .hidden nor notes.txt appears.
    EXPECT_EQ(names(), (QStringList{"../", "Archive/", "kyt.s3db", "OLD.S3DB"}));

    browser.DirectoryListViewDblClick(1); // Archive
    EXPECT_EQ(browser.Folder(), dir.File("data/Archive"));
    EXPECT_EQ(names(), (QStringList{"../", "a.s3db"}));
    browser.DirectoryListViewDblClick(0); // ..
    EXPECT_EQ(browser.Folder(), dir.File("data"));
    browser.SetFolder("/");
    browser.DirectoryListViewDblClick(0); // ".." at the root stays there
    EXPECT_EQ(browser.Folder(), "/");
    EXPECT_EQ(QDir::currentPath(), cwd);

    browser.SetFolder(dir.File("data"));
    // Double-clicking row 3, OLD.S3DB, inside the modal loop chooses that file and accepts.
    WhenModal<TDirectorySelectionForm>([](TDirectorySelectionForm *b) {
        b->DirectoryListView->selectRow(3);
        emit b->DirectoryListView->cellDoubleClicked(3, 0);
    });
    EXPECT_EQ(browser.exec(), TDirectorySelectionForm::ResultOk);
    EXPECT_EQ(browser.ChosenFile(), dir.File("data/OLD.S3DB"));
    EXPECT_EQ(QDir::currentPath(), cwd);

    TDirectorySelectionForm cancelled;
    // Escape cancels, and no file is chosen.
    WhenModal<TDirectorySelectionForm>([](TDirectorySelectionForm *b) { QTest::keyClick(b, Qt::Key_Escape); });
    EXPECT_EQ(cancelled.exec(), TDirectorySelectionForm::ResultCancel);
    EXPECT_TRUE(cancelled.ChosenFile().isEmpty());
}

// Keys on the on-screen keyboard type into the field, and KeyShift makes only the next letter a
// capital, giving "geH7". The field shows one asterisk per character. The Enter key returns the
// text, while Cancel or closing the window gives nullopt even after typing.
TEST(PasswordDialog, TypesOnItsKeysEnterConfirmsCancelAndEscapeRefuse)
{
    WhenModal<TEnterPasswordForm>([](TEnterPasswordForm *form) {
        EXPECT_EQ(form->size(), QSize(773, 361));
        for (const char *key : {"KeyG", "KeyE", "KeyShift", "KeyH", "Key7"})
            QTest::mouseClick(form->TouchKeyboard1->Key(QString::fromLatin1(key)), Qt::LeftButton);
        EXPECT_EQ(form->PassEdit->text(), "geH7");
        EXPECT_EQ(form->PassEdit->displayText(), "****");
        QTest::mouseClick(form->TouchKeyboard1->Key("KeyEnter"), Qt::LeftButton);
    });
    EXPECT_EQ(TEnterPasswordForm::AskPassword(), std::optional<QString>("geH7"));

    WhenModal<TEnterPasswordForm>([](TEnterPasswordForm *form) {
        QTest::keyClicks(form->PassEdit, "x");
        QTest::mouseClick(form->CancelButton, Qt::LeftButton);
    });
    EXPECT_EQ(TEnterPasswordForm::AskPassword(), std::nullopt);
    WhenModal<TEnterPasswordForm>([](TEnterPasswordForm *form) { form->close(); });
    EXPECT_EQ(TEnterPasswordForm::AskPassword(), std::nullopt);
}

} // namespace
