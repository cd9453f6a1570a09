// torvan-touch: the application.
#include "app/ApplicationSeams.h"
#include "app/CrashReport.h"
#include "app/HeadlessMessageBoxes.h"
#include "app/TerminationSignals.h"
#include "screens/DefaultScreenFactory.h"
#include "screens/TMainForm.h"
#include "widgets/MessageBoxes.h"
#include "widgets/TorvanApplication.h"

#include <QDir>

#include <cstdio>
#include <exception>
#include <memory>

int main(int argc, char **argv)
{
    TorvanApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Torvan Touch Software"));
    QApplication::setApplicationDisplayName(QStringLiteral("Torvan Touch Software"));
    // Settings.ini, Languages/ and the table files are looked up beside the program.
    const QString folder = QCoreApplication::applicationDirPath();
    QDir::setCurrent(folder);
    const QString bugReport = QDir(folder).filePath(QStringLiteral("bugreport.txt"));
    TorvanApplication::SetBugReportFile(bugReport);
    CrashReport::InstallFatalSignalHandlers(bugReport);

    // Nobody sees a box on the offscreen platform: it must not wait for an answer.
    HeadlessMessageBoxes headlessBoxes;
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        MessageBoxes::SetCurrent(&headlessBoxes);

    std::unique_ptr<TMainForm> mainForm;
    try {
        mainForm = std::make_unique<TMainForm>(DefaultScreenFactory());
    } catch (const std::exception &e) {
        // A language file without its root name, say: the program cannot start.
        const QString text = QString::fromUtf8(e.what());
        std::fprintf(stderr, "%s\n", e.what());
        TorvanApplication::ShowError(text);
        MessageBoxes::SetCurrent(nullptr);
        return 1;
    }
    ApplicationSeams seams(mainForm.get());
    // The system's close request, as the window manager's close button would send it.
    TerminationSignals terminationSignals([&mainForm](int) {
        if (mainForm)
            mainForm->close();
    });
    // A notice window still open must not keep the program running.
    QObject::connect(mainForm.get(), &TMainForm::Closed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    mainForm->show();
    const int code = QApplication::exec();
    // Through the close picture the window was never closed: the controller ends here,
    // stopping every thread, without writing Settings.ini.
    mainForm.reset();
    MessageBoxes::SetCurrent(nullptr);
    return code;
}
