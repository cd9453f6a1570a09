/*
 * Runs the firmware behind a pseudo-terminal on a background thread. Start opens the
 * pseudo-terminal, publishes an optional symlink alias, creates an eventfd and starts Run; Stop
 * undoes these in reverse. Run polls the eventfd and the master side: incoming bytes go to the
 * firmware together with the current time, and the returned outputs are queued and written once
 * due, resuming after partial writes. Control methods called from other threads take m_mutex,
 * change the firmware or the queue, and call Wake so the poll sees new due times. An empty output
 * marks a hang-up, which closes the line and may schedule a reopen.
 */
#include "Simulator.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/eventfd.h>
#include <termios.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace ergosim {

namespace {

std::string Errno(const std::string &what)
{
    return what + ": " + std::strerror(errno);
}

} // namespace

Simulator::Simulator(Options options)
    : m_options(std::move(options)),
      m_origin(Clock::now()),
      m_log(m_origin),
      m_firmware(m_options.device, m_log)
{
}

Simulator::~Simulator()
{
    Stop();
}

bool Simulator::OpenPty(std::string *error)
{
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    std::array<char, 128> name{};
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0
        || ::ptsname_r(master, name.data(), name.size()) != 0) {
        // On any failure only the error text is set and the master is closed; no member changes.
        if (error)
            *error = Errno("pseudo-terminal");
        if (master >= 0)
            ::close(master);
        return false;
    }
    const int slave = ::open(name.data(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (slave < 0) {
        if (error)
            *error = Errno(std::string("open ") + name.data());
        ::close(master);
        return false;
    }
    // The line as the device leaves it: raw, 4800 8N1, XON/XOFF.
    termios tio{};
    ::tcgetattr(slave, &tio);
    ::cfmakeraw(&tio);
    // Raw mode, then software flow control in both directions, applied to the slave side.
    tio.c_iflag |= IXON | IXOFF;
    ::cfsetispeed(&tio, B4800);
    ::cfsetospeed(&tio, B4800);
    ::tcsetattr(slave, TCSANOW, &tio);
    m_master = master;
    m_heldSlave = slave;
    // DevicePath reads the path from other threads, so it is set under the lock.
    std::lock_guard lock(m_mutex);
    m_devicePath = name.data();
    return true;
}

void Simulator::ClosePty()
{
    if (m_heldSlave >= 0)
        ::close(m_heldSlave);
    if (m_master >= 0)
        ::close(m_master);
    m_heldSlave = m_master = -1;
}

fs::path Simulator::AliasPath() const
{
    // With no port directory there is no alias, and the empty path disables publishing and
    // removal.
    if (m_options.portDir.empty())
        return {};
    return m_options.portDir / m_options.portName;
}

bool Simulator::PublishAlias(std::string *error)
{
    if (m_options.portDir.empty())
        return true;
    std::error_code ec;
    fs::create_directories(m_options.portDir, ec);
    // Replace atomically, so a program looking the port up never sees it missing.
    const fs::path temporary = m_options.portDir / ("." + m_options.portName + ".new"
                                                    + std::to_string(::getpid()));
    fs::remove(temporary, ec);
    fs::create_symlink(DevicePath(), temporary, ec);
    // One error code serves every step: a failed symlink skips the rename, and any error removes
    // the temporary and is reported.
    if (!ec)
        fs::rename(temporary, AliasPath(), ec);
    if (ec) {
        fs::remove(temporary, ec);
        if (error)
            *error = "cannot publish " + AliasPath().string() + ": " + ec.message();
        return false;
    }
    return true;
}

void Simulator::RemoveAlias()
{
    if (m_options.portDir.empty())
        return;
    // Only our own alias: another simulator may have taken the name since.
    std::error_code ec;
    // If the link cannot be read, the result is an empty path, which matches no device path, so
    // nothing is removed.
    if (fs::read_symlink(AliasPath(), ec).string() == DevicePath())
        fs::remove(AliasPath(), ec);
}

std::string Simulator::DevicePath() const
{
    std::lock_guard lock(m_mutex);
    return m_devicePath;
}

bool Simulator::Start(std::string *error)
{
    // A second Start while running does nothing and reports success; if publishing fails, the
    // pseudo-terminal is closed again.
    if (m_thread.joinable())
        return true;
    if (!OpenPty(error))
        return false;
    if (!PublishAlias(error)) {
        ClosePty();
        return false;
    }
    m_wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    {
        std::lock_guard lock(m_mutex);
        m_stop = false;
    }
    m_thread = std::thread(&Simulator::Run, this);
    return true;
}

void Simulator::Stop()
{
    if (!m_thread.joinable())
        return;
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    // The order matters: set the flag, wake the poll, and join, so Run no longer touches the
    // descriptors before they are closed.
    Wake();
    m_thread.join();
    RemoveAlias();
    ClosePty();
    ::close(m_wake);
    m_wake = -1;
}

void Simulator::Wake()
{
    if (m_wake >= 0) {
        const uint64_t one = 1;
        // Adding to the eventfd counter makes it readable, which ends Run's poll early.
        [[maybe_unused]] const ssize_t n = ::write(m_wake, &one, sizeof one);
    }
}

void Simulator::Enqueue(std::vector<Output> outputs)
{
    for (Output &o : outputs)
        m_outputs.push_back(std::move(o));
}

void Simulator::Run()
{
    std::array<char, 512> buffer{};
    // This count lives across loop iterations, so a partial write resumes where it stopped.
    size_t written = 0;  // of the front output
    for (;;) {
        Clock::time_point nextDue = Clock::time_point::max();
        bool wantWrite = false;
        {
            std::unique_lock lock(m_mutex);
            if (m_stop)
                return;
            // OpenPty takes m_mutex itself, so the lock is released around it. Errors from a
            // reopen are discarded.
            if (m_reopenPending && Clock::now() >= m_reopenAt) {
                m_reopenPending = false;
                lock.unlock();
                std::string error;
                if (OpenPty(&error))
                    PublishAlias(&error);
                lock.lock();
            }
            if (m_reopenPending)
                nextDue = m_reopenAt;
            if (!m_outputs.empty() && m_master >= 0) {
                if (m_outputs.front().due <= Clock::now())
                    wantWrite = true;
                else
                    nextDue = std::min(nextDue, m_outputs.front().due);
            }
        }
        // The master is polled for output only when an output is already due, so a writable line
        // does not wake the loop early.
        std::array<pollfd, 2> fds{{{m_wake, POLLIN, 0}, {m_master, short(POLLIN | (wantWrite ? POLLOUT : 0)), 0}}};
        int timeout = -1;
        if (nextDue != Clock::time_point::max()) {
            // Rounding up keeps the poll from waking just short of the due time: 2.3 ms waits 3
            // ms. A past due time polls with 0.
            const auto ms = std::chrono::ceil<std::chrono::milliseconds>(nextDue - Clock::now()).count();
            timeout = int(std::max<int64_t>(0, ms));
        }
        // After a hang-up only the eventfd is polled, so the loop sleeps until a wake or the
        // reopen time.
        const int rc = ::poll(fds.data(), m_master >= 0 ? 2 : 1, timeout);
        if (rc < 0 && errno != EINTR)
            return;
        if (fds[0].revents & POLLIN) {
            uint64_t count = 0;
            // The read resets the counter, so the eventfd stops being readable.
            [[maybe_unused]] const ssize_t n = ::read(m_wake, &count, sizeof count);
        }
        if (m_master < 0)
            continue;
        if (fds[1].revents & POLLIN) {
            const ssize_t n = ::read(m_master, buffer.data(), buffer.size());
            if (n > 0) {
                std::lock_guard lock(m_mutex);
                // Feeding happens under the mutex because control methods share the firmware.
                // Waiters are notified because a command line may have been logged.
                Enqueue(m_firmware.Feed(std::string_view(buffer.data(), size_t(n)), Clock::now()));
                m_logChanged.notify_all();
            }
        }
        if (fds[1].revents & POLLOUT) {
            std::unique_lock lock(m_mutex);
            // The queue is written strictly in order, so an output that is not yet due holds back
            // everything behind it.
            while (!m_outputs.empty() && m_outputs.front().due <= Clock::now()) {
                const std::string &bytes = m_outputs.front().bytes;
                if (bytes.empty()) {
                    // Hang-up marker: what was to follow dies with the line.
                    m_outputs.clear();
                    // The lock is released because RemoveAlias calls DevicePath, which takes the
                    // mutex.
                    lock.unlock();
                    RemoveAlias();
                    ClosePty();
                    lock.lock();
                    written = 0;
                    break;
                }
                const ssize_t n = ::write(m_master, bytes.data() + written, bytes.size() - written);
                // On a short or failed write, such as the nonblocking master being full, written
                // keeps its place for the next POLLOUT.
                if (n <= 0)
                    break;
                written += size_t(n);
                if (written < bytes.size())
                    break;
                written = 0;
                m_outputs.pop_front();
            }
        }
    }
}

void Simulator::SetPersonality(Personality personality)
{
    std::lock_guard lock(m_mutex);
    m_firmware.SetPersonality(personality);
}

void Simulator::SetReadings(const Readings &readings)
{
    std::lock_guard lock(m_mutex);
    m_firmware.Interpreter().SetReadings(readings);
}

void Simulator::QueuePolls(const std::vector<PollScript> &scripts)
{
    std::lock_guard lock(m_mutex);
    m_firmware.Interpreter().QueuePolls(scripts);
}

void Simulator::SendRaw(std::string bytes, std::chrono::milliseconds delay)
{
    // Empty bytes are refused because an empty output is the hang-up marker.
    if (bytes.empty())
        return;
    {
        std::lock_guard lock(m_mutex);
        m_outputs.push_back({Clock::now() + delay, std::move(bytes)});
    }
    Wake();
}

void Simulator::Chatter(std::chrono::milliseconds duration, std::chrono::milliseconds interval)
{
    {
        std::lock_guard lock(m_mutex);
        const Clock::time_point start = Clock::now();
        // One "~" goes out per interval starting now, so 1000 ms at 250 ms sends four. They queue
        // behind earlier outputs, because Run only looks at the front.
        for (auto t = std::chrono::milliseconds(0); t < duration; t += interval)
            m_outputs.push_back({start + t, "~"});
    }
    Wake();
}

void Simulator::SendXoff()
{
    SendRaw("\x13");
}

void Simulator::SendXon()
{
    SendRaw("\x11");
}

void Simulator::HangUp(std::chrono::milliseconds reopenAfter)
{
    {
        std::lock_guard lock(m_mutex);
        // After what is already queued, so a hang-up can come mid-reply.
        Clock::time_point at = Clock::now();
        // The reopen time counts from the hang-up itself, and zero or less leaves the line closed.
        if (!m_outputs.empty())
            at = std::max(at, m_outputs.back().due);
        m_outputs.push_back({at, std::string()});
        if (reopenAfter.count() > 0) {
            m_reopenPending = true;
            m_reopenAt = at + reopenAfter;
        }
    }
    Wake();
}

void Simulator::PowerCycle()
{
    {
        std::lock_guard lock(m_mutex);
        // Pending outputs are dropped, including any queued hang-up marker, before the boot output
        // is queued.
        m_outputs.clear();
        Enqueue(m_firmware.PowerCycle(Clock::now()));
    }
    Wake();
}

void Simulator::SetControlMode(int mode)
{
    std::lock_guard lock(m_mutex);
    m_firmware.SetControlMode(mode);
}

void Simulator::SetConsoleFaults(bool splitIdentify, bool splitCommandType)
{
    std::lock_guard lock(m_mutex);
    m_firmware.SetFaults(splitIdentify, splitCommandType);
}

DeviceState Simulator::State() const
{
    std::lock_guard lock(m_mutex);
    return m_firmware.State(Clock::now());
}

std::vector<LogEntry> Simulator::Log() const
{
    std::lock_guard lock(m_mutex);
    return m_log.Entries();
}

std::vector<std::string> Simulator::Commands() const
{
    std::vector<std::string> lines;
    // Log returns a copy taken under the lock, so the loop needs no lock.
    for (const LogEntry &e : Log())
        lines.push_back(e.bytes);
    return lines;
}

void Simulator::ClearLog()
{
    std::lock_guard lock(m_mutex);
    m_log.Clear();
}

bool Simulator::WaitForCommand(const std::function<bool(const std::string &)> &pred,
                               std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_mutex);
    // Each notification rechecks the whole log, so a line logged before the call matches at once.
    // The result is false on timeout, and only reads in Run notify.
    return m_logChanged.wait_for(lock, timeout, [&] {
        for (const LogEntry &e : m_log.Entries())
            if (pred(e.bytes))
                return true;
        return false;
    });
}

} // namespace ergosim
