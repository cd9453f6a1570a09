#include "app/CrashReport.h"

#include "screens/MessageBoxes.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QThread>

#include <array>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Filled before anything can crash, so the signal handler only reads it.
std::array<char, 4096> g_path = {};

void StorePath(const QString &folder)
{
    const QByteArray path = QDir(folder).filePath(QStringLiteral("bugreport.txt")).toLocal8Bit();
    const size_t n = std::min(size_t(path.size()), g_path.size() - 1);
    std::memcpy(g_path.data(), path.constData(), n);
    g_path[n] = '\0';
}

void WriteAll(int fd, const char *text, size_t length)
{
    while (length > 0) {
        const ssize_t n = write(fd, text, length);
        if (n <= 0)
            return;
        text += n;
        length -= size_t(n);
    }
}

void WriteText(int fd, const char *text)
{
    WriteAll(fd, text, std::strlen(text));
}

// Only async-signal-safe calls from here on.
void OnFatalSignal(int number)
{
    const int fd = g_path[0] ? open(g_path.data(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644) : -1;
    if (fd >= 0) {
        WriteText(fd, "---- fatal signal ");
        const char *name = number == SIGSEGV ? "SIGSEGV"
            : number == SIGBUS               ? "SIGBUS"
            : number == SIGFPE               ? "SIGFPE"
            : number == SIGILL               ? "SIGILL"
                                             : "SIGABRT";
        WriteText(fd, name);
        WriteText(fd, "\n");
        void *frames[64];
        const int count = backtrace(frames, 64);
        backtrace_symbols_fd(frames, count, fd);
        close(fd);
    }
    std::signal(number, SIG_DFL);
    raise(number);
}

QString Backtrace()
{
    void *frames[64];
    const int count = backtrace(frames, 64);
    char **symbols = backtrace_symbols(frames, count);
    QString text;
    for (int i = 1; symbols && i < count; ++i)
        text += QStringLiteral("  %1\n").arg(QString::fromLocal8Bit(symbols[i]));
    std::free(symbols);
    return text;
}

QString CurrentExceptionText()
{
    try {
        if (auto pending = std::current_exception())
            std::rethrow_exception(pending);
        return QStringLiteral("terminate called without an active exception");
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown exception");
    }
}

bool g_inTerminate = false;

[[noreturn]] void OnTerminate()
{
    if (!g_inTerminate) {
        g_inTerminate = true;
        const QString text = CurrentExceptionText();
        CrashReport::Append(text);
        // A box only where one can show: on the user-interface thread of a GUI.
        if (qobject_cast<QApplication *>(QCoreApplication::instance())
            && QThread::currentThread() == QCoreApplication::instance()->thread()) {
            MessageBoxes::Current().Show(nullptr, MessageBoxes::Icon::Critical, QApplication::applicationDisplayName(),
                                         text, QMessageBox::Ok);
        }
    }
    std::signal(SIGABRT, SIG_DFL);
    std::abort();
}

} // namespace

void CrashReport::SetFolder(const QString &folder)
{
    StorePath(folder);
}

QString CrashReport::FilePath()
{
    return QString::fromLocal8Bit(g_path.data());
}

void CrashReport::Append(const QString &text)
{
    if (!g_path[0])
        StorePath(QDir::currentPath());
    QFile file(FilePath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return;
    const QString report = QStringLiteral("---- %1\n%2\n%3")
                               .arg(QDateTime::currentDateTime().toString(Qt::ISODateWithMs), text, Backtrace());
    file.write(report.toUtf8());
}

void CrashReport::InstallHandlers()
{
    std::set_terminate(OnTerminate);
    struct sigaction action = {};
    action.sa_handler = OnFatalSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    for (int number : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        sigaction(number, &action, nullptr);
}
