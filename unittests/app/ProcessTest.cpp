// The program itself, started as a process offscreen in a program folder of its own.
#include "DemoDatabase.h"
#include "SimulatedErgometers.h"

#include "support/OrdinaryUser.h"
#include "support/TempDir.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

namespace {

// Fixture that copies the program binary and English.xml into a temp program folder and writes a
// demo database to data/KytDB30/kyt.s3db there.
class Program : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString bin = QCoreApplication::applicationDirPath();
        ASSERT_TRUE(QFile::copy(bin + QStringLiteral("/torvan-touch"), Path(QStringLiteral("torvan-touch"))));
        QDir().mkpath(Path(QStringLiteral("Languages")));
        ASSERT_TRUE(QFile::copy(bin + QStringLiteral("/Languages/English.xml"),
                                Path(QStringLiteral("Languages/English.xml"))));
        // Where the program looks for its database when none is configured.
        QDir().mkpath(Path(QStringLiteral("data/KytDB30")));
        std::string error;
        ASSERT_TRUE(DemoDatabase::Write(Path(QStringLiteral("data/KytDB30/kyt.s3db")).toStdString(),
                                        DemoDatabaseSpec{}, error))
            << error;
    }

    QString Path(const QString &name) const { return m_folder.File(name); }

    // Points XDG_DATA_HOME into the program folder and removes COMMONPROGRAMFILES from the
    // environment; TORVAN_PORT_DIR is an empty folder unless a simulated ports folder is passed
    // in.
    void Start(const QStringList &arguments, const QString &portDir = QString())
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), Path(QStringLiteral("data")));
        env.remove(QStringLiteral("COMMONPROGRAMFILES"));
        env.insert(QStringLiteral("TORVAN_PORT_DIR"),
                   portDir.isEmpty() ? Path(QStringLiteral("no-ports")) : portDir);
        QDir().mkpath(Path(QStringLiteral("no-ports")));
        m_process.setProcessEnvironment(env);
        // The program must find its files beside itself, whatever folder it starts in.
        m_process.setWorkingDirectory(QDir::tempPath());
        m_process.start(Path(QStringLiteral("torvan-touch")), arguments);
        ASSERT_TRUE(m_process.waitForStarted(10000));
    }

    // Waits until the program's standard error holds the text (or it ended).
    bool WaitForOutput(const QString &text, int ms = 20000)
    {
        QElapsedTimer clock;
        clock.start();
        while (!m_errors.contains(text)) {
            if (clock.elapsed() > ms || m_process.state() == QProcess::NotRunning)
                return false;
            // Each round waits at most 100 ms, so the timeout and the end of the program are
            // checked often.
            m_process.waitForReadyRead(100);
            m_errors += QString::fromUtf8(m_process.readAllStandardError());
        }
        return true;
    }

    int WaitForEnd(int ms = 20000)
    {
        EXPECT_TRUE(m_process.waitForFinished(ms)) << m_errors.toStdString();
        m_errors += QString::fromUtf8(m_process.readAllStandardError());
        // A crash or kill returns -1, so it cannot be taken for any exit code.
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }

    void TearDown() override
    {
        if (m_process.state() != QProcess::NotRunning) {
            // Kills any program still running so it cannot outlive the test and its folder.
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    TempDir m_folder;
    QProcess m_process;
    QString m_errors;
};

QString ReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

TEST_F(Program, LanguageFileWithoutItsRootEndsTheProgram)
{
    QFile broken(Path(QStringLiteral("Languages/English.xml")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    broken.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Texts><Control name=\"MainCtrl\"/></Texts>\n");
    broken.close();
    Start({});
    // A language file that lacks the expected root gives a non-zero exit and writes the message
    // both to standard error and to bugreport.txt.
    EXPECT_NE(WaitForEnd(), 0);
    EXPECT_TRUE(m_errors.contains(QStringLiteral("Not a proper KYT xml file!"))) << m_errors.toStdString();
    EXPECT_TRUE(ReadFile(Path(QStringLiteral("bugreport.txt"))).contains(QStringLiteral("Not a proper KYT xml file!")));
}

TEST_F(Program, DebugSwitchIsExact)
{
    for (const char *argument : {"-DEBUG", "-debug"}) {
        SCOPED_TRACE(argument);
        m_errors.clear();
        Start({QString::fromLatin1(argument)});
        // Only the exact "-debug" switch prints the trace, so the "-DEBUG" run is given just 5
        // seconds to fail.
        const bool traced = WaitForOutput(QStringLiteral("Main menu shown"), argument[1] == 'd' ? 20000 : 5000);
        EXPECT_EQ(traced, argument[1] == 'd') << m_errors.toStdString();
        // terminate sends SIGTERM, and both runs must end with exit code 0.
        m_process.terminate();
        EXPECT_EQ(WaitForEnd(), 0);
    }
}

TEST_F(Program, SystemCloseEndsCleanlyAndWritesTheDetectedPort)
{
    SimulatedErgometers ergometers;
    ergometers.Add("COM3");
    // Passing the simulated ports folder lets the program find the ergometer on COM3.
    Start({QStringLiteral("-debug")}, QString::fromStdString(ergometers.Ports().Path()));
    ASSERT_TRUE(WaitForOutput(QStringLiteral("Ergometer QX9 on COM3"))) << m_errors.toStdString();
    for (int number : {SIGTERM, SIGTERM}) // a second signal during the shut-down changes nothing
        ::kill(m_process.processId(), number);
    EXPECT_EQ(WaitForEnd(), 0) << m_errors.toStdString();
    const QString ini = ReadFile(Path(QStringLiteral("Settings.ini")));
    EXPECT_TRUE(ini.contains(QStringLiteral("SerialPort=COM3"))) << ini.toStdString();
    // A clean close leaves no crash report.
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("bugreport.txt"))));
}

// A program folder only root may change, as an install leaves it, and the program run by
// the station's account; SIGTERM ends it. A Settings.ini opened to that account is
// written in place; one that is not is told once, naming its folder.
TEST_F(Program, SigtermInAFolderThatTakesNoNewFileWritesTheSettingsInPlaceOrTellsItOnce)
{
    const QString ini = Path(QStringLiteral("Settings.ini"));
    const QByteArray before("[Settings]\nLanguage=English.xml\n");
    // The program folder takes no new files, while the database folders and file stay writable, so
    // only Settings.ini access differs between the two runs.
    OrdinaryUser::SetMode(m_folder.Path(), OrdinaryUser::kFolderReadOnly);
    for (const char *folder : {"data", "data/KytDB30"})
        OrdinaryUser::SetMode(Path(QString::fromLatin1(folder)), OrdinaryUser::kFolderReadWrite);
    OrdinaryUser::SetMode(Path(QStringLiteral("data/KytDB30/kyt.s3db")), OrdinaryUser::kReadWrite);
    // Permissions do not stop root: then the program runs as an ordinary account.
    if (geteuid() == 0) {
        // Root ignores file modes, so the child switches to IDs 65534 before the program starts
        // and exits with 126 if that fails.
        m_process.setChildProcessModifier([] {
            if (setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0)
                _exit(126);
        });
    }
    for (bool writable : {true, false}) {
        SCOPED_TRACE(writable ? "file writable" : "file read-only");
        {
            QFile file(ini);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(before);
        }
        OrdinaryUser::SetMode(ini, writable ? OrdinaryUser::kReadWrite : OrdinaryUser::kReadOnly);
        m_errors.clear();
        Start({QStringLiteral("-debug")});
        ASSERT_TRUE(WaitForOutput(QStringLiteral("Main menu shown"))) << m_errors.toStdString();
        ::kill(m_process.processId(), SIGTERM);
        EXPECT_EQ(WaitForEnd(), 0) << m_errors.toStdString();
        QFile file(ini);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray after = file.readAll();
        if (writable) {
            // Each "[message] " on standard error stands for one message shown to the user.
            EXPECT_EQ(m_errors.count(QStringLiteral("[message] ")), 0) << m_errors.toStdString();
            EXPECT_TRUE(after.startsWith(before)) << after.toStdString();
            // The write keeps the existing lines and adds Resolution=1.
            EXPECT_TRUE(after.contains("\nResolution=1\n")) << after.toStdString();
        } else {
            EXPECT_EQ(m_errors.count(QStringLiteral("[message] ")), 1) << m_errors.toStdString();
            // The program looks for the file beside itself; the message says where that is.
            EXPECT_TRUE(m_errors.contains(QStringLiteral("\n") + ini + QStringLiteral("\n"))) << m_errors.toStdString();
            // The failed write must leave the file's bytes unchanged.
            EXPECT_EQ(after, before);
        }
    }
    // Only Settings.ini and the binary are files in the folder, so no new or temporary file was
    // left and no bugreport.txt was written.
    EXPECT_EQ(QDir(m_folder.Path()).entryList(QDir::Files), (QStringList{"Settings.ini", "torvan-touch"}));
    // Makes the folder writable again so TempDir can remove it.
    OrdinaryUser::SetMode(m_folder.Path(), OrdinaryUser::kFolderReadWrite);
}
