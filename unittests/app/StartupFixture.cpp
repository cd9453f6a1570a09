/*
 * Builds the world each startup test runs in, and the queries the tests poll. SetUp moves the
 * process into a temporary folder with a copy of the English language file, resets the settings
 * singleton, seeds a plain demo database and prepares the fake screens. Start hands those screens
 * to a new main window: m_pendingScreens is then empty while m_screens still points at the same
 * object. Ctrl, Splash and Menu each return null until their owner exists, so a polling predicate
 * may call them at any moment. TearDown destroys the window before it detaches the database and
 * restores the folder.
 */
#include "StartupFixture.h"

#include "DemoDatabase.h"
#include "core/CKytSettings.h"
#include "core/TextCtrl.h"
#include "database/CKytDatabase_SQLite.h"
#include "datamanager/CKytBDataManager.h"
#include "screens/CMainCtrl.h"
#include "screens/TMainForm.h"
#include "screens/TMainMenuForm.h"
#include "screens/TSplashForm.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

void StartupFixture::SetUp()
{
    // Recorded before the switch, so the language file can still be copied from the project folder
    // and TearDown can return there.
    m_previousFolder = QDir::currentPath();
    ASSERT_TRUE(QDir().mkpath(m_folder.File(QStringLiteral("Languages"))));
    ASSERT_TRUE(QFile::copy(m_previousFolder + QStringLiteral("/Languages/English.xml"),
                            m_folder.File(QStringLiteral("Languages/English.xml"))));
    // From here on, relative paths such as "Languages/English.xml" resolve inside the temporary
    // folder.
    QDir::setCurrent(m_folder.Path());

    CKytSettings &settings = CKytSettings::Instance();
    // A freshly built record replaces whatever the previous test left in the singleton.
    settings = CKytSettings();
    settings.SetLanguage(QStringLiteral("English.xml"));
    settings.Resolution = 1;
    settings.SetSerialPort(QStringLiteral("COM1"));
    m_databasePath = m_folder.File(QStringLiteral("db/kyt.s3db"));
    QDir().mkpath(m_folder.File(QStringLiteral("db")));
    SeedDatabase(m_databasePath);
    settings.SetDatabasePath(m_databasePath);
    m_pendingScreens = std::make_unique<FakeScreens>(m_log);
    // The raw pointer stays valid after Start moves the unique_ptr away, because the object itself
    // stays where it is.
    m_screens = m_pendingScreens.get();
    m_boxes.answer = QMessageBox::Yes;
}

void StartupFixture::TearDown()
{
    // The window goes first, while the data manager still holds the database that its closing may
    // use.
    m_form.reset();
    CKytBDataManager::Instance()->AttachDatabase(nullptr);
    QDir::setCurrent(m_previousFolder);
    // The next test starts from the project's texts again.
    TextCtrl::Instance().LoadFile(QStringLiteral("Languages/English.xml"));
}

void StartupFixture::Start()
{
    // After this move m_pendingScreens is empty, so a second Start needs a new FakeScreens, as the
    // loops in the startup tests create.
    m_form = std::make_unique<TMainForm>(std::move(m_pendingScreens));
    // Quit requests are only counted, so the process keeps running for the checks that follow.
    Ctrl()->SetQuitRequest([this] { ++m_quitRequests; });
    m_form->show();
}

bool StartupFixture::WaitForMenu(std::chrono::milliseconds within)
{
    return ProcessUntil([this] { return Ctrl() && Menu() != nullptr; }, within);
}

CMainCtrl *StartupFixture::Ctrl() const
{
    return m_form ? m_form->MainCtrl() : nullptr;
}

TSplashForm *StartupFixture::Splash() const
{
    return Ctrl() ? Ctrl()->SplashPage() : nullptr;
}

TMainMenuForm *StartupFixture::Menu() const
{
    return Ctrl() ? Ctrl()->MenuPage() : nullptr;
}

void StartupFixture::SystemClose()
{
    m_form->close();
}

void StartupFixture::SeedDatabase(const QString &path, const std::optional<QByteArray> &key) const
{
    // Without a key, the plain demo file is the whole result.
    if (!key) {
        std::string error;
        ASSERT_TRUE(DemoDatabase::Write(path.toStdString(), DemoDatabaseSpec{}, error)) << error;
        return;
    }
    // A keyed file: the demo rows written plain, then encrypted in place by the
    // system's own database object.
    std::string error;
    ASSERT_TRUE(DemoDatabase::Write(path.toStdString(), DemoDatabaseSpec{}, error)) << error;
    CKytDatabase_SQLite db("Kyt Database v.3.0");
    ASSERT_TRUE(db.Open(path.toStdString()));
    ASSERT_TRUE(db.Rekey(reinterpret_cast<const unsigned char *>(key->constData()), int32_t(key->size())));
}

int StartupFixture::PersonsLoaded()
{
    int persons = 0;
    for (const CKytGroup &group : CKytBDataManager::Instance()->Groups())
        persons += int(group.Persons().size());
    return persons;
}

int StartupFixture::ThreadCount()
{
    // Threads of our own (std::thread keeps the process's name); Qt and the libraries
    // under it name theirs ("Thread (pooled)", "gmain", ...) and keep some alive for a
    // while on purpose.
    const auto nameOf = [](const QString &task) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(task));
        return comm.open(QIODevice::ReadOnly) ? comm.readAll().trimmed() : QByteArray();
    };
    // The main thread's task id is the process id, so this reads the name that unnamed threads
    // inherit. A main thread plus one std::thread counts 2.
    const QByteArray own = nameOf(QString::number(QCoreApplication::applicationPid()));
    int count = 0;
    for (const QString &task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        count += nameOf(task) == own ? 1 : 0;
    return count;
}
