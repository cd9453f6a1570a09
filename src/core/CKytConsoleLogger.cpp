/*
 * Sends trace lines, once enabled, to a file descriptor that is standard error unless a test
 * changes it.
 */
#include "core/CKytConsoleLogger.h"

#include <cerrno>
#include <string>
#include <unistd.h>

CKytConsoleLogger &CKytConsoleLogger::Instance()
{
    static CKytConsoleLogger logger;
    return logger;
}

void CKytConsoleLogger::Enable()
{
    m_open.store(true);
}

void CKytConsoleLogger::WriteLine(const QString &text) const
{
    if (!IsEnabled())
        return;
    // Checked before encoding, so a disabled logger skips the UTF-8 conversion.
    const QByteArray utf8 = text.toUtf8();
    WriteLine(std::string_view(utf8.constData(), size_t(utf8.size())));
}

void CKytConsoleLogger::WriteLine(std::string_view utf8) const
{
    if (!IsEnabled())
        return;
    std::string line;
    line.reserve(utf8.size() + 1);
    line.append(utf8);
    line.push_back('\n');
    const int fd = m_fd.load();
    ssize_t rc;
    // Retries only when a signal interrupts the call; other failures and short writes lose the
    // line or its rest.
    do {
        rc = ::write(fd, line.data(), line.size());
    } while (rc < 0 && errno == EINTR);
}
