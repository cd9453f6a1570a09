/*
 * Unit tests for application services: the beep tone and its player, delivery of termination
 * signals, the crash report left by a fatal signal, how Settings.ini is written when the main form
 * closes, and the ApplicationSeams object that hands the prompt dialog and sound card to the test
 * engine. Several tests change process-wide state, such as the current folder, the settings and
 * text singletons and signal handlers, and put it back before they check results. The crash test
 * forks, so the fatal signal kills only a child process and the parent can check how it died.
 */
#include "app/ApplicationSeams.h"
#include "app/AudioBeeper.h"
#include "app/CrashReport.h"
#include "app/TerminationSignals.h"
#include "app/ToneSamples.h"
#include "core/CKytSettings.h"
#include "core/TextCtrl.h"
#include "screens/CKytBSettingsCtrl.h"
#include "screens/DefaultScreenFactory.h"
#include "screens/TMainForm.h"
#include "support/EventLoopWait.h"
#include "testengine/TestEnvironment.h"
#include "widgets/TFadeThread.h"
#include "widgets/TPromptForm.h"

#include "support/OrdinaryUser.h"
#include "support/RecordingMessageBoxes.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdlib>
#include <vector>

namespace {

// Rising zero crossings per second: the tone's frequency.
double MeasuredFrequency(const std::vector<int16_t> &samples, int sampleRate)
{
    // Each sine period has exactly one rise from negative to non-negative, so the count divided by
    // the length in seconds gives hertz; for example, about 200 rises over 0.2 s gives about 1000
    // Hz.
    int rising = 0;
    for (size_t i = 1; i < samples.size(); ++i) {
        if (samples[i - 1] < 0 && samples[i] >= 0)
            ++rising;
    }
    return rising / (double(samples.size()) / sampleRate);
}

} // namespace

TEST(Beeper, ToneIsThousandHertzForTwoHundredMilliseconds)
{
    const std::vector<int16_t> tone =
        ToneSamples(AudioBeeper::kFrequencyHz, AudioBeeper::kDurationMs, AudioBeeper::kSampleRate);
    // One fifth of the sample rate is the number of samples in 200 ms, whatever the rate is.
    ASSERT_EQ(tone.size(), size_t(AudioBeeper::kSampleRate / 5)); // 200 ms
    // At 200 ms one missed crossing costs 5 Hz, so the 10 Hz tolerance allows up to two crossings
    // to be lost at the faded ends.
    EXPECT_NEAR(MeasuredFrequency(tone, AudioBeeper::kSampleRate), 1000.0, 10.0);
    // Loud in the middle, silent at both ends (no click).
    int16_t peak = 0;
    for (int16_t s : tone)
        peak = std::max<int16_t>(peak, int16_t(std::abs(s)));
    // The peak must pass 10000 out of the int16 maximum of 32767, so the fade may only quiet the
    // edges.
    EXPECT_GT(peak, 10000);
    // The tone starts at exactly zero and ends within 100 of zero, so it has no jump at either
    // edge.
    EXPECT_EQ(tone.front(), 0);
    EXPECT_LE(std::abs(tone.back()), 100);
}

TEST(Beeper, OtherRatesAndNonsense)
{
    // 100 ms at 8000 samples per second gives 8000 × 0.1 = 800 samples.
    const std::vector<int16_t> tone = ToneSamples(440, 100, 8000);
    EXPECT_EQ(tone.size(), 800u);
    EXPECT_NEAR(MeasuredFrequency(tone, 8000), 440.0, 10.0);
    // A zero frequency, duration or sample rate each gives no samples at all.
    EXPECT_TRUE(ToneSamples(0, 200, 48000).empty());
    EXPECT_TRUE(ToneSamples(1000, 0, 48000).empty());
    EXPECT_TRUE(ToneSamples(1000, 200, 0).empty());
}

TEST(Beeper, BeepReturnsAtOnceWithOrWithoutAudioDevice)
{
    AudioBeeper beeper;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < 3; ++i)
        beeper.Beep(); // a beep while one plays starts it again
    // The three calls together stay well under one 200 ms tone, so Beep must not wait for playback
    // to finish.
    EXPECT_LT(clock.elapsed(), 150);
    // The condition is never true, so the event loop runs for the full 300 ms, longer than the
    // tone, before the beeper is destroyed.
    ProcessUntil([] { return false; }, std::chrono::milliseconds(300));
}

TEST(TerminationSignals, EachSignalArrivesOnTheEventLoop)
{
    std::vector<int> received;
    // The callback is not run inside the signal handler; it only runs while the event loop is
    // processing.
    TerminationSignals signals_([&](int number) { received.push_back(number); });
    ASSERT_TRUE(signals_.IsInstalled());
    for (int number : {SIGTERM, SIGINT, SIGHUP})
        ASSERT_EQ(raise(number), 0); // the process lives on: the handler only notes it
    // The signals count only once events are processed, and they arrive in the order they were
    // raised.
    ASSERT_TRUE(ProcessUntil([&] { return received.size() == 3; }));
    EXPECT_EQ(received, (std::vector<int>{SIGTERM, SIGINT, SIGHUP}));
    // A second instance does not take over, and going away leaves the first working.
    {
        TerminationSignals second([](int) {});
        // Only one instance owns the handlers, and a later one reports that it is not installed.
        EXPECT_FALSE(second.IsInstalled());
    }
    // After the second instance is destroyed, the first one still receives signals.
    raise(SIGTERM);
    ASSERT_TRUE(ProcessUntil([&] { return received.size() == 4; }));
}

TEST(CrashReport, FatalSignalLeavesItsNameAndABacktrace)
{
    TempDir dir;
    const QString report = dir.File(QStringLiteral("bugreport.txt"));
    // Forking means SIGSEGV kills only the child, while the parent reads its exit status and the
    // report.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        CrashReport::InstallFatalSignalHandlers(report);
        raise(SIGSEGV);
        _exit(0); // not reached
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The process still dies of its signal.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    QFile file(report);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // The report's first line names the signal.
    EXPECT_TRUE(text.startsWith(QStringLiteral("Fatal signal SIGSEGV\n"))) << text.toStdString();
    // The test binary's name appears in backtrace frames, so its presence shows that frames were
    // written.
    EXPECT_TRUE(text.contains(QStringLiteral("app_tests"))) << "no backtrace frames:\n" << text.toStdString();
}

TEST(SettingsScreen, TheCloseRequestWritesTheFileTheClosePictureDoesNot)
{
    TempDir dir;
    // With saving on, destruction creates the file; with it off, the file is never created.
    for (bool save : {true, false}) {
        const QString file = dir.File(save ? QStringLiteral("written.ini") : QStringLiteral("untouched.ini"));
        {
            CKytBSettingsCtrl settings(file);
            settings.SetSaveOnDestruction(save);
        }
        EXPECT_EQ(QFile::exists(file), save) << file.toStdString();
    }
}

// A read-only Settings.ini: the window system's close (a SIGTERM closes the same way)
// tries the write once and tells its failure once.
TEST(SettingsScreen, ACloseThatCannotWriteTheFileTellsItOnce)
{
    TempDir dir;
    const QString previousFolder = QDir::currentPath();
    const QByteArray before("[Settings]\nLanguage=English.xml\n");
    {
        QFile file(dir.File(QStringLiteral("Settings.ini")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(before);
    }
    // The folder stays writable while the file is read-only, so only the write to the file itself
    // can fail.
    OrdinaryUser::SetMode(dir.Path(), OrdinaryUser::kFolderReadWrite);
    OrdinaryUser::SetMode(dir.File(QStringLiteral("Settings.ini")), OrdinaryUser::kReadOnly);
    // The form is built with the prepared folder as the current folder.
    ASSERT_TRUE(QDir::setCurrent(dir.Path()));
    RecordingMessageBoxes boxes;
    {
        OrdinaryUser user;
        TMainForm form(DefaultScreenFactory());
        // The close still succeeds and the main controller is gone, even though the write failed.
        EXPECT_TRUE(form.close());
        EXPECT_EQ(form.MainCtrl(), nullptr);
    }
    // The folder, settings and English texts are restored before any assertion can return early,
    // so later tests see the defaults.
    QDir::setCurrent(previousFolder);
    CKytSettings::Instance() = CKytSettings();
    TextCtrl::Instance().LoadFile(QStringLiteral("Languages/English.xml"));

    // Exactly one message box shows that the failed write is neither retried nor reported twice.
    ASSERT_EQ(boxes.shown.size(), 1u);
    // The file is named with its folder.
    EXPECT_TRUE(boxes.shown[0].text.contains(dir.File(QStringLiteral("Settings.ini"))))
        << boxes.shown[0].text.toStdString();
    QFile file(dir.File(QStringLiteral("Settings.ini")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The failed close leaves the original bytes untouched.
    EXPECT_EQ(file.readAll(), before);
}

TEST(ApplicationSeams, TheTestEngineAsksThroughAPromptDialogAndBeepsThroughTheSoundCard)
{
    ASSERT_TRUE(TextCtrl::Instance().LoadFile(QStringLiteral("Languages/English.xml")));
    QWidget window;
    window.resize(800, 600);
    {
        // While the seams exist, the window is the fade thread's main window and the process test
        // environment plays beeps through AudioBeeper.
        ApplicationSeams seams(&window);
        EXPECT_EQ(TFadeThread::MainWindow(), &window);
        TestEnvironment environment = TestEnvironment::Process();
        EXPECT_NE(dynamic_cast<AudioBeeper *>(environment.Beep.get()), nullptr);
        // The prompt shows the translated text and waits, the events going on, for OK.
        QString shown;
        // Ask blocks while events keep running, so this timer fires during it, reads the visible
        // prompt's label and presses OK.
        QTimer::singleShot(300, [&] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *prompt = qobject_cast<TPromptForm *>(w);
                if (prompt && prompt->isVisible()) {
                    shown = prompt->findChild<QLabel *>(QStringLiteral("PromptMessageLabel"))->text();
                    prompt->OkButtonClick();
                }
            }
        });
        EXPECT_EQ(environment.Prompt->Ask("MainCtrl", "_LookingConnection"), TestPrompt::Ok);
        EXPECT_EQ(shown, TextCtrl::Instance().GetText(QStringLiteral("MainCtrl"), QStringLiteral("_LookingConnection")));
    }
    // Gone with the seams: nothing points at the window any more.
    EXPECT_EQ(TFadeThread::MainWindow(), nullptr);
    // Destroying the seams also removes the AudioBeeper from the process environment.
    EXPECT_EQ(dynamic_cast<AudioBeeper *>(TestEnvironment::Process().Beep.get()), nullptr);
}
