// START on an ergometer in special mode, with the application's own prompt and
// control-mode dialog wired in: the engine's question shows, OK opens the dialog.
#include "SimulatedErgometers.h"

#include "app/ApplicationSeams.h"
#include "core/CKytPerson.h"
#include "core/CKytSettings.h"
#include "core/TextCtrl.h"
#include "screens/CKytTestCtrl.h"
#include "screens/TResetCmdForm.h"
#include "widgets/TPromptForm.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

TEST(SpecialModeStart, TheEnginesQuestionShowsAndOkOpensTheControlModeDialog)
{
    ASSERT_TRUE(TextCtrl::Instance().LoadFile(QStringLiteral("Languages/English.xml")));
    SimulatedErgometers sims;
    sims.Add("COM3", SimulatedErgometers::Config(ergosim::Personality::Special));
    CKytSettings::Instance().SerialPort = QStringLiteral("COM3");

    QWidget window;
    window.resize(1280, 800);
    window.show();
    ApplicationSeams seams(&window);

    CKytPerson person(nullptr);
    person.LastName = QStringLiteral("Berg");
    person.Sex = QStringLiteral("M");
    person.Weight = 80000;
    TestScreenSeams screenSeams;
    screenSeams.Owner = &window;
    QStringList notices;
    screenSeams.Notify = [&](const QString &text) { notices << text; };
    CKytTestCtrl ctrl(nullptr, &person, 5, CKytTestSettings{}, nullptr, screenSeams);
    ctrl.Show();

    // The dialogs run their own loops inside START: a timer looks for them and answers.
    QString question;
    bool dialogOpened = false;
    QTimer watcher;
    watcher.setInterval(20);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (!top->isVisible())
                continue;
            if (auto *prompt = qobject_cast<TPromptForm *>(top); prompt && question.isEmpty()) {
                question = prompt->findChild<QLabel *>(QStringLiteral("PromptMessageLabel"))->text();
                prompt->OkButtonClick();
            } else if (auto *dialog = qobject_cast<TResetCmdForm *>(top)) {
                dialogOpened = true;
                dialog->reject();
            }
        }
    });
    watcher.start();
    bool started = false;
    QTimer::singleShot(0, [&] {
        ctrl.ToggleTest();
        started = true;
    });
    ASSERT_TRUE(ProcessUntil([&] { return started; }, 60s));
    watcher.stop();

    EXPECT_EQ(question, TextCtrl::Instance().GetText(QStringLiteral("CKytTrainerCtrl"), QStringLiteral("_SpecialMode")));
    EXPECT_TRUE(dialogOpened);
    // Still in special mode afterwards: no test, and the user is told.
    EXPECT_FALSE(ctrl.IsRunning());
    EXPECT_EQ(notices, QStringList{TextCtrl::Instance().GetText(QStringLiteral("CKytTestCtrl"),
                                                                QStringLiteral("_ErrorConnecting"))});
}
