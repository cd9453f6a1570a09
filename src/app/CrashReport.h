#pragma once

#include <QString>

// The crash report: an exception nobody handled, or a fatal signal, is appended with the
// time and a backtrace to "bugreport.txt" in the program's folder (beside Settings.ini).
namespace CrashReport {

// Where the reports go; the application sets its own folder at start.
void SetFolder(const QString &folder);
QString FilePath();

// Appends one report: time, the text, a backtrace of the calling thread.
void Append(const QString &text);

// A terminate handler that reports the exception in flight (message box when a GUI is
// up, then the report) and aborts; and handlers for SIGSEGV, SIGBUS, SIGFPE, SIGILL and
// SIGABRT that append a raw backtrace before the process dies.
void InstallHandlers();

} // namespace CrashReport
