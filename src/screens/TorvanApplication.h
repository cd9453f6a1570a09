#pragma once

#include <QApplication>

#include <memory>

// The application object. No exception leaves an event handler: notify catches it, shows
// its text in one critical message box (through MessageBoxes) and the event loop goes on.
// The timer threads' handler failures and the data layer's error texts go to the same
// box. Also installs the font stand-ins.
class TorvanApplication : public QApplication
{
    Q_OBJECT

public:
    TorvanApplication(int &argc, char **argv);
    ~TorvanApplication() override;

    bool notify(QObject *receiver, QEvent *event) override;

    // The one box for failures: critical, under the application's name.
    static void ShowError(const QString &text);

private:
    class DatabaseReporter;
    std::unique_ptr<DatabaseReporter> m_databaseReporter;
};
