#pragma once

#include <QApplication>

#include <memory>

// The application object. No exception leaves an event handler: notify catches it, shows
// its text in one critical message box (through MessageBoxes) and the event loop goes on.
// The timer threads' handler failures and the data layer's error texts go to the same
// box. Also installs the font stand-ins.
//
// With a bug-report file set, every such failure is also appended to it with the time and
// a backtrace, and so is an exception that ends the program (std::terminate).
class TorvanApplication : public QApplication
{
    Q_OBJECT

public:
    TorvanApplication(int &argc, char **argv);
    ~TorvanApplication() override;

    bool notify(QObject *receiver, QEvent *event) override;

    // The one box for failures: critical, under the application's name.
    static void ShowError(const QString &text);

    // Empty (the default): no file is written.
    static void SetBugReportFile(const QString &path);
    static QString BugReportFile();

private:
    class DatabaseReporter;
    std::unique_ptr<DatabaseReporter> m_databaseReporter;
};
