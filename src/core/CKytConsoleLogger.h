#pragma once

#include <QString>

#include <atomic>
#include <string_view>

// The debug console: trace lines on standard error once enabled ("-debug").
// Each line is one write() so lines from different threads never interleave.
class CKytConsoleLogger
{
public:
    static CKytConsoleLogger &Instance();

    CKytConsoleLogger() = default;

    void Enable();
    bool IsEnabled() const { return m_open.load(std::memory_order_relaxed); }
    void WriteLine(const QString &text) const;
    void WriteLine(std::string_view utf8) const;

    // Tests point the logger at a pipe or file; -1 restores standard error.
    void SetDescriptorForTesting(int fd) { m_fd.store(fd < 0 ? 2 : fd); }

private:
    std::atomic<bool> m_open{false};
    std::atomic<int> m_fd{2};
};
