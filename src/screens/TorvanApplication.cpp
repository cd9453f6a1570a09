/*
 * Sends every failure the application catches to one place. The constructor hooks the timer's
 * error callback and the database error reporter to ShowError, and notify turns any exception that
 * escapes an event handler into the same call. The destructor unhooks both before the reporter
 * object is freed.
 */
#include "screens/TorvanApplication.h"

#include "core/CKytConsoleLogger.h"
#include "core/CKytTimer.h"
#include "database/DatabaseErrors.h"
#include "screens/MessageBoxes.h"
#include "screens/UiFonts.h"

#include <exception>

class TorvanApplication::DatabaseReporter final : public DatabaseErrorReporter
{
public:
    void ShowError(const QString &text) override { TorvanApplication::ShowError(text); }
};

TorvanApplication::TorvanApplication(int &argc, char **argv)
    : QApplication(argc, argv), m_databaseReporter(std::make_unique<DatabaseReporter>())
{
    UiFonts::InstallSubstitutes();
    CKytTimer::SetErrorHook([](const QString &message) { ShowError(message); });
    DatabaseErrors::SetReporter(m_databaseReporter.get());
}

TorvanApplication::~TorvanApplication()
{
    // Unhooking first leaves no caller holding a pointer to m_databaseReporter once the member is
    // destroyed.
    DatabaseErrors::SetReporter(nullptr);
    CKytTimer::SetErrorHook(nullptr);
}

bool TorvanApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        ShowError(QString::fromUtf8(e.what()));
    } catch (...) {
        ShowError(QStringLiteral("Unknown exception"));
    }
    return false;
}

void TorvanApplication::ShowError(const QString &text)
{
    // The text is logged before the box is shown, so it is kept even if showing the box throws.
    CKytConsoleLogger::Instance().WriteLine(QStringLiteral("Error: ") + text);
    try {
        MessageBoxes::Current().Show(nullptr, MessageBoxes::Icon::Critical, QCoreApplication::applicationName(),
                                     text, QMessageBox::Ok);
    } catch (...) {
        // The box's own handlers failed; the console has the text.
    }
}
