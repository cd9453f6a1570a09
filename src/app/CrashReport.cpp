#include "app/CrashReport.h"

#include <array>
#include <csignal>
#include <cstring>
#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Filled before anything can crash, so the handler only reads it.
std::array<char, 4096> g_path = {};

void WriteText(int fd, const char *text)
{
    size_t length = std::strlen(text);
    while (length > 0) {
        const ssize_t n = write(fd, text, length);
        if (n <= 0)
            return;
        text += n;
        length -= size_t(n);
    }
}

const char *SignalName(int number)
{
    switch (number) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    default: return "SIGABRT";
    }
}

// Only async-signal-safe calls here.
void OnFatalSignal(int number)
{
    const int fd = g_path[0] ? open(g_path.data(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644) : -1;
    if (fd >= 0) {
        WriteText(fd, "Fatal signal ");
        WriteText(fd, SignalName(number));
        WriteText(fd, "\n");
        void *frames[64];
        backtrace_symbols_fd(frames, backtrace(frames, 64), fd);
        WriteText(fd, "\n");
        close(fd);
    }
    // Die of the same signal (the handler was reset on entry).
    raise(number);
}

} // namespace

void CrashReport::InstallFatalSignalHandlers(const QString &bugReportFile)
{
    const QByteArray path = bugReportFile.toLocal8Bit();
    const size_t n = std::min(size_t(path.size()), g_path.size() - 1);
    std::memcpy(g_path.data(), path.constData(), n);
    g_path[n] = '\0';
    // backtrace() loads its unwinder on first use, which is not safe inside a handler.
    void *warmUp[1];
    backtrace(warmUp, 1);
    struct sigaction action = {};
    action.sa_handler = OnFatalSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    for (int number : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        sigaction(number, &action, nullptr);
}
