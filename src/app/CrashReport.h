#pragma once

#include <QString>

// The crash report for what no handler can catch: on SIGSEGV, SIGBUS, SIGFPE, SIGILL or
// SIGABRT a line naming the signal and a raw backtrace are appended to the bug-report
// file before the process dies as it would have. (Exceptions are reported by the
// application object into the same file.)
namespace CrashReport {

// Installs the handlers; the file's path is kept from here on.
void InstallFatalSignalHandlers(const QString &bugReportFile);

} // namespace CrashReport
