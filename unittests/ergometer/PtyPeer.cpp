/*
 * Gives tests the far end of a pseudo-terminal and a private port folder. PtyPeer opens a master
 * and keeps its own slave descriptor, with the slave raw and the master non-blocking, so Send
 * retries on EAGAIN and Receive waits with poll. ScopedPortDir points TORVAN_PORT_DIR at a
 * temporary folder until destroyed, and Link and WriteAliasFile add COMn entries there.
 */
#include "PtyPeer.h"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

PtyPeer::PtyPeer()
{
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    EXPECT_GE(m_master, 0);
    EXPECT_EQ(::grantpt(m_master), 0);
    EXPECT_EQ(::unlockpt(m_master), 0);
    std::array<char, 128> name{};
    EXPECT_EQ(::ptsname_r(m_master, name.data(), name.size()), 0);
    m_slavePath = name.data();
    m_slave = ::open(m_slavePath.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    EXPECT_GE(m_slave, 0);
    // Raw mode passes bytes unchanged, without echo or CR/LF translation, which the tests' exact
    // "\r" comparisons rely on.
    termios tio{};
    ::tcgetattr(m_slave, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(m_slave, TCSANOW, &tio);
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
}

PtyPeer::~PtyPeer()
{
    HangUp();
}

void PtyPeer::Send(std::string_view bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_master, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += size_t(n);
        } else if (n < 0 && errno == EAGAIN) {
            pollfd p{m_master, POLLOUT, 0};
            ::poll(&p, 1, 100);
        } else if (!(n < 0 && errno == EINTR)) {
            ADD_FAILURE() << "peer write failed";
            return;
        }
    }
}

std::string PtyPeer::Receive(std::chrono::milliseconds within)
{
    std::string got;
    const auto end = std::chrono::steady_clock::now() + within;
    std::array<char, 256> buffer{};
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd p{m_master, POLLIN, 0};
        // The time left is recomputed on each pass, so everything arriving within the window is
        // returned; a 0-byte read or a hard error, as after a hang-up, ends it early.
        if (::poll(&p, 1, int(left.count())) <= 0)
            continue;
        const ssize_t n = ::read(m_master, buffer.data(), buffer.size());
        if (n > 0)
            got.append(buffer.data(), size_t(n));
        else if (!(n < 0 && (errno == EAGAIN || errno == EINTR)))
            break;
    }
    return got;
}

void PtyPeer::HangUp()
{
    if (m_slave >= 0)
        ::close(m_slave);
    if (m_master >= 0)
        ::close(m_master);
    // With both marked closed, a second call, as from the destructor, does nothing.
    m_slave = m_master = -1;
}

ScopedPortDir::ScopedPortDir()
{
    EXPECT_TRUE(m_dir.isValid());
    // Whether the variable is set is kept apart from its value, so a set but empty variable is
    // restored and not removed.
    m_hadPrevious = qEnvironmentVariableIsSet("TORVAN_PORT_DIR");
    m_previous = qgetenv("TORVAN_PORT_DIR");
    qputenv("TORVAN_PORT_DIR", m_dir.path().toUtf8());
}

ScopedPortDir::~ScopedPortDir()
{
    if (m_hadPrevious)
        qputenv("TORVAN_PORT_DIR", m_previous);
    else
        qunsetenv("TORVAN_PORT_DIR");
}

std::string ScopedPortDir::Path() const
{
    return m_dir.path().toStdString();
}

void ScopedPortDir::Link(const std::string &name, const std::string &device) const
{
    std::filesystem::create_symlink(device, std::filesystem::path(Path()) / name);
}

void ScopedPortDir::WriteAliasFile(const std::string &name, const std::string &device) const
{
    std::ofstream(std::filesystem::path(Path()) / name) << device << "\n";
}
