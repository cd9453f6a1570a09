/*
 * Sets up the application object so that every failure ends in one place. Exceptions caught in
 * notify, messages from the timer hook and texts from the database reporter all go through
 * ShowError. ShowError writes to the console log, appends to the optional bug-report file and
 * shows a critical message box. A terminate handler does the same for an exception that ends the
 * program, then aborts. The report path is shared between threads behind a mutex, which also keeps
 * appends from interleaving.
 */
#include "widgets/TorvanApplication.h"

#include "core/CKytConsoleLogger.h"
#include "core/CKytTimer.h"
#include "core/UiFonts.h"
#include "database/DatabaseErrors.h"
#include "widgets/MessageBoxes.h"

#include <QDateTime>
#include <QFile>
#include <QMutex>
#include <QThread>

#include <execinfo.h>

#include <cstdlib>
#include <exception>

namespace {

QMutex g_reportMutex;
QString g_reportFile;

// Appends one failure with the time and the stack that reports it.
void AppendBugReport(const QString &text)
{
    QMutexLocker lock(&g_reportMutex);
    if (g_reportFile.isEmpty())
        return;
    QFile file(g_reportFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return;
    // One entry: the ISO time, the text, up to 64 stack frames each on an indented line, and then
    // a blank line.
    QByteArray entry = QDateTime::currentDateTime().toString(Qt::ISODate).toUtf8() + ' ' + text.toUtf8() + '\n';
    void *frames[64];
    const int count = backtrace(frames, 64);
    // backtrace_symbols returns a single malloc'd block that the caller frees. When it fails, the
    // entry holds only the time and the text.
    if (char **symbols = backtrace_symbols(frames, count)) {
        for (int i = 0; i < count; ++i)
            entry += QByteArray("    ") + symbols[i] + '\n';
        std::free(symbols);
    }
    file.write(entry + '\n');
}

QString CurrentExceptionText()
{
    // There is no current exception when terminate was reached without one being active.
    if (std::exception_ptr current = std::current_exception()) {
        try {
            // Rethrowing is the only way to learn the stored exception's type and read its what().
            std::rethrow_exception(current);
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what());
        } catch (...) {
            return QStringLiteral("Unknown exception");
        }
    }
    return QStringLiteral("Terminated without an exception");
}

[[noreturn]] void Terminate()
{
    const QString text = CurrentExceptionText();
    CKytConsoleLogger::Instance().WriteLine(QStringLiteral("Fatal: ") + text);
    AppendBugReport(text);
    // A box only where one can be shown; the loop may be gone or this another thread.
    if (QCoreApplication::instance() != nullptr && QThread::currentThread() == QCoreApplication::instance()->thread()) {
        try {
            // Exceptions from the box are swallowed so that control always reaches abort.
            MessageBoxes::Current().Show(nullptr, MessageBoxes::Icon::Critical, QCoreApplication::applicationName(),
                                         text, QMessageBox::Ok);
        } catch (...) {
        }
    }
    // A terminate handler must not return.
    std::abort();
}

} // namespace

class TorvanApplication::DatabaseReporter final : public DatabaseErrorReporter
{
public:
    void ShowError(const QString &text) override { TorvanApplication::ShowError(text); }
};

TorvanApplication::TorvanApplication(int &argc, char **argv)
    : QApplication(argc, argv), m_databaseReporter(std::make_unique<DatabaseReporter>())
{
    UiFonts::InstallSubstitutes();
    std::set_terminate(Terminate);
    CKytTimer::SetErrorHook([](const QString &message) { ShowError(message); });
    // The reporter is created in the initializer list before its pointer is registered, and the
    // destructor clears the registration.
    DatabaseErrors::SetReporter(m_databaseReporter.get());
}

TorvanApplication::~TorvanApplication()
{
    // Both hooks are cleared in the destructor body, before the reporter member and the
    // QApplication base are destroyed.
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
    // After a caught exception the event counts as unhandled, and the loop goes on.
    return false;
}

void TorvanApplication::SetBugReportFile(const QString &path)
{
    QMutexLocker lock(&g_reportMutex);
    g_reportFile = path;
}

QString TorvanApplication::BugReportFile()
{
    QMutexLocker lock(&g_reportMutex);
    return g_reportFile;
}

void TorvanApplication::ShowError(const QString &text)
{
    CKytConsoleLogger::Instance().WriteLine(QStringLiteral("Error: ") + text);
    AppendBugReport(text);
    try {
        MessageBoxes::Current().Show(nullptr, MessageBoxes::Icon::Critical, QCoreApplication::applicationName(),
                                     text, QMessageBox::Ok);
    } catch (...) {
        // The box's own handlers failed; the console has the text.
    }
}
