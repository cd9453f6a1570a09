#include "SelectionFixture.h"

#include "core/CKytSettingsCtrl.h"
#include "core/DayNumber.h"
#include "core/IniFile.h"
#include "database/CGroupKytDataCtrl.h"
#include "database/CKytDatabase_SQLite.h"
#include "database/CPersonKytDataCtrl.h"
#include "database/TestDb.h"

#include <QCoreApplication>
#include <QTreeWidget>

namespace {

// "Settings.ini" through the program's own reader and writer, in the test's folder.
class SettingsFile final : public SettingsScreen
{
public:
    // Shares the save counter with the fixture, so the count can still be read after this screen
    // is destroyed.
    SettingsFile(const QString &path, CKytSettings *record, std::shared_ptr<int> saves)
        : m_ctrl(path, record)
        , m_saves(std::move(saves))
    {
    }
    bool Save() override
    {
        // Counted before the write, so a write that fails still adds one.
        ++*m_saves;
        return m_ctrl.Save();
    }
    // Never shows a dialog: it returns false at once.
    bool ShowSettingsDialog() override { return false; }
    void DiscardWithoutSaving() override {}

private:
    CKytSettingsCtrl m_ctrl;
    std::shared_ptr<int> m_saves;
};

// Show and Hide do nothing. What matters is recorded by the factory when it makes this screen.
class RecordingTest final : public TestScreen
{
public:
    void Show() override {}
    void Hide() override {}
};

class WizardScreens final : public ScreenFactory
{
public:
    WizardScreens(SelectionEnvironment env, QString iniPath, std::shared_ptr<int> saves,
                  std::shared_ptr<std::vector<HandOver>> handOvers)
        : m_env(std::move(env))
        , m_iniPath(std::move(iniPath))
        , m_saves(std::move(saves))
        , m_handOvers(std::move(handOvers))
    {
    }

    // The path argument is ignored and the fixture's own ini path is used instead, so a test never
    // writes any other settings file.
    std::unique_ptr<SettingsScreen> CreateSettings(const QString &) override
    {
        return std::make_unique<SettingsFile>(m_iniPath, m_env.Settings, m_saves);
    }
    std::unique_ptr<SelectionScreen> CreateSelection(CMainCtrl &main) override
    {
        // The real wizard, given the fixture's environment: data manager, settings record,
        // recorded dialogs and fixed day.
        return std::make_unique<CKytSelectionCtrl>(main, main.MainWindow(), m_env);
    }
    std::unique_ptr<TestScreen> CreateTest(CMainCtrl &main, CKytPerson *person, int32_t testKind,
                                           const CKytTestSettings &settings) override
    {
        // Stores the settings by value as they are at hand-over. Protocol is taken from the
        // selection screen's chosen custom protocol, and stays null when there is no selection
        // screen.
        HandOver given{person, testKind, settings, nullptr};
        if (main.Selection())
            given.Protocol = main.Selection()->ChosenCustomProtocol();
        m_handOvers->push_back(given);
        return std::make_unique<RecordingTest>();
    }
    // No analysis or training screen is made, and no password is ever given.
    std::unique_ptr<AnalysisScreen> CreateAnalysis(CMainCtrl &) override { return nullptr; }
    std::unique_ptr<TrainingScreen> CreateTraining(CMainCtrl &) override { return nullptr; }
    std::optional<QString> AskPassword() override { return std::nullopt; }

private:
    SelectionEnvironment m_env;
    QString m_iniPath;
    std::shared_ptr<int> m_saves;
    std::shared_ptr<std::vector<HandOver>> m_handOvers;
};

// Makes an SQL string literal by doubling each single quote; e.g. O'Neil becomes 'O''Neil'.
std::string Quoted(const QString &text)
{
    QString q = text;
    q.replace(QLatin1Char('\''), QStringLiteral("''"));
    return "'" + q.toStdString() + "'";
}

} // namespace

void SelectionFixture::SetUp()
{
    // Both files lie in the fixture's temp folder, which is new for each test.
    m_iniPath = m_dir.File(QStringLiteral("Settings.ini"));
    m_dbPath = m_dir.File(QStringLiteral("kyt.s3db")).toStdString();
}

void SelectionFixture::TearDown()
{
    // The controller is destroyed here because m_dir is declared after m_main and would otherwise
    // be removed first. processEvents then runs pending events, such as deferred deletions, while
    // the window still exists.
    m_main.reset();
    QCoreApplication::processEvents();
}

void SelectionFixture::MakeDatabase(const std::vector<std::pair<int, const char *>> &groups,
                                    const std::vector<Person> &persons)
{
    {
        // Opened through the program's database class, with both data controllers built on it and
        // closed at the end of the block. Whatever they set up in the file is in place before the
        // raw inserts.
        CKytDatabase_SQLite db("Kyt Database v.3.0");
        ASSERT_TRUE(db.Open(m_dbPath));
        CGroupKytDataCtrl groupCtrl(&db);
        CPersonKytDataCtrl personCtrl(&db);
    }
    {
        // The raw connection is in its own block so it closes before the data manager opens the
        // file.
        RawConnection raw(m_dbPath);
        // Every group gets the same contact fields; the sorting test expects "Carl Coach" from
        // them.
        for (const auto &[id, name] : groups) {
            const std::string sql = "INSERT INTO Groups (ID, Name, ContactFirstName, ContactLastName, ContactPhone, "
                                    "ContactEmail, AdditionalInfo) VALUES ("
                + std::to_string(id) + ", " + Quoted(QString::fromUtf8(name))
                + ", 'Carl', 'Coach', '+46 8 123 45', 'coach@example.org', 'Tuesday evenings')";
            ASSERT_EQ(raw.Exec(sql), SQLITE_OK) << sql;
        }
        for (const Person &p : persons) {
            // The birth date is stored as a DayNumber. Sex is inserted unescaped between quotes,
            // while the names go through Quoted.
            const std::string sql =
                "INSERT INTO Persons (ID, LastName, FirstName, GroupID, Sex, DateOfBirth, Height, Weight, Created) "
                "VALUES ("
                + std::to_string(p.Id) + ", " + Quoted(QString::fromUtf8(p.Last)) + ", "
                + Quoted(QString::fromUtf8(p.First)) + ", " + std::to_string(p.Group) + ", '" + p.Sex + "', "
                + std::to_string(DayNumber::FromDate(p.Birth)) + ", " + std::to_string(p.HeightCm) + ", "
                + std::to_string(p.WeightGrams) + ", " + std::to_string(p.Created) + ")";
            ASSERT_EQ(raw.Exec(sql), SQLITE_OK) << sql;
        }
    }
    // Reopened for the data manager, which takes ownership of the connection.
    auto db = std::make_unique<CKytDatabase_SQLite>("Kyt Database v.3.0");
    ASSERT_TRUE(db->Open(m_dbPath));
    m_data.AttachDatabase(std::move(db));
}

void SelectionFixture::MakeStandardDatabase()
{
    // Clark has the largest Created value (300). Brown, born 1 March 1985, is 29 on the fixture's
    // day, 15 September 2014; the road test's heart rate default rests on that age.
    MakeDatabase({{1, "Runners"}, {2, "Cyclists"}},
                 {{1, 1, "Adams", "Anna", QDate(1970, 9, 15), 152, 80000, "F", 100.0},
                  {2, 1, "Brown", "Bert", QDate(1985, 3, 1), 180, 90000, "M", 200.0},
                  {3, 2, "Clark", "Cecil", QDate(1990, 6, 30), 170, 70000, "M", 300.0},
                  {4, 2, "Dunn", "Dora", QDate(1960, 12, 24), 165, 60000, "F", 150.0},
                  {5, 2, "Evans", "Emil", QDate(2000, 1, 1), 185, 85000, "M", 50.0}});
}

void SelectionFixture::Exec(const std::string &sql)
{
    // Each call opens its own connection, so the write is on disk when it returns. Cached protocol
    // lists see it only after Reload().
    RawConnection raw(m_dbPath);
    ASSERT_EQ(raw.Exec(sql), SQLITE_OK) << sql;
}

std::string SelectionFixture::Scalar(const std::string &sql)
{
    return RawConnection(m_dbPath).Scalar(sql);
}

void SelectionFixture::Reload()
{
    m_data.ReloadCaches();
}

void SelectionFixture::StartWizard()
{
    SelectionEnvironment env;
    env.Data = &m_data;
    env.Settings = &m_settings;
    env.Dialogs = m_dialogs;
    // The lambda reads m_today on every call, not once here.
    env.Today = [this] { return m_today; };
    // The settings file is read when the main controller is made: what the test set in the
    // record is put back after.
    const CKytSettings wanted = m_settings;
    m_window.resize(m_size);
    // Constructing the controller reads the settings file into m_settings; the line after restores
    // the test's values over it.
    m_main = std::make_unique<CMainCtrl>(
        &m_window, std::make_unique<WizardScreens>(env, m_iniPath, m_saves, m_handOvers));
    m_settings = wanted;
    m_window.show();
    // Opens the wizard on its first page. processEvents lets it show and lay out before the test
    // looks at it.
    m_main->StartAerobicTest();
    QCoreApplication::processEvents();
}

CKytSelectionCtrl *SelectionFixture::Wizard() const
{
    // Assumes the selection screen is the wizard that WizardScreens made. Null before StartWizard
    // and after m_main is reset.
    return m_main ? static_cast<CKytSelectionCtrl *>(m_main->Selection()) : nullptr;
}

TSelectionForm *SelectionFixture::Form() const
{
    return Wizard() ? Wizard()->Form() : nullptr;
}

bool SelectionFixture::TapRow(QTreeWidget *list, const QString &caption)
{
    // Matches column-0 captions exactly and takes the first match. Returns false when no row
    // matches, so callers wrap it in ASSERT_TRUE.
    const QList<QTreeWidgetItem *> found = list->findItems(caption, Qt::MatchExactly);
    if (found.isEmpty())
        return false;
    // Sets the current row, then calls the same click handler a tap calls. The handler is chosen
    // by comparing the list with the form's group list; any other list counts as the person list.
    list->setCurrentItem(found.front());
    if (list == Form()->GroupsListView)
        Form()->GroupsListViewClick();
    else
        Form()->PersonsListViewClick();
    return true;
}

void SelectionFixture::ChooseUpToSettings(int kind, const QString &group, const QString &person)
{
    Form()->SelectProtocolOnClick(kind);
    ASSERT_EQ(Wizard()->Step(), 2);
    ASSERT_TRUE(TapRow(Form()->GroupsListView, group)) << group.toStdString();
    // A first tap on a group may only describe it. A second tap is made only if the person list is
    // not yet shown.
    if (!Form()->PersonsListView->isVisibleTo(Form())) {
        ASSERT_TRUE(TapRow(Form()->GroupsListView, group));
    }
    // The first tap describes the person and the second takes them, which must move the wizard to
    // step 3.
    ASSERT_TRUE(TapRow(Form()->PersonsListView, person)) << person.toStdString();
    ASSERT_TRUE(TapRow(Form()->PersonsListView, person));
    ASSERT_EQ(Wizard()->Step(), 3);
}

std::optional<QByteArray> SelectionFixture::IniValue(const char *section, const char *key) const
{
    // Reloads the file on every call, so it reflects the latest save.
    return IniFile::Load(m_iniPath).Value(section, key);
}
