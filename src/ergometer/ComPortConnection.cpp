/*
 * Wraps one POSIX file descriptor for a serial device. Open resolves a logical name through
 * PortNames and hands the path to OpenDevice, which opens the device non-blocking, checks that it
 * is a terminal, takes it exclusively with flock and TIOCEXCL, then purges it. Configure sets the
 * line, Write and WriteKeepingInput send within a bound taken from Timing, and ReadReply and
 * ReadAvailable gather input. Every wait goes through PollFor with a finite timeout, and every
 * method first checks m_fd, where -1 means closed. Errors land in m_lastError, through Fail when
 * errno still holds the cause.
 */
#include "ergometer/ComPortConnection.h"

#include "core/AnsiText.h"
#include "ergometer/PortNames.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

using Clock = std::chrono::steady_clock;

namespace {

// Returns poll's own result when it is 0 (time-out) or negative, otherwise the revents bits. The
// timeout is rounded up, so 0.3 ms waits 1 ms instead of 0 and a caller does not spin. A negative
// duration waits 0 ms. On EINTR the poll is retried with the full timeout again.
int PollFor(int fd, short events, Clock::duration timeout)
{
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(timeout).count();
    pollfd p{fd, events, 0};
    int rc;
    do {
        rc = ::poll(&p, 1, int(ms < 0 ? 0 : ms));
    } while (rc < 0 && errno == EINTR);
    if (rc <= 0)
        return rc;
    return p.revents;
}

// B0 means an unsupported rate. Configure rejects it, so it never reaches cfsetspeed.
speed_t SpeedFor(uint32_t baud)
{
    switch (baud) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    default: return B0;
    }
}

} // namespace

ComPortConnection::ComPortConnection() = default;

ComPortConnection::~ComPortConnection()
{
    Close();
}

bool ComPortConnection::Fail(const std::string &what)
{
    // Reads errno, so it must run before any other call can change errno. OpenDevice saves and
    // restores errno around its close() for this reason.
    m_lastError = what + ": " + std::strerror(errno);
    return false;
}

Clock::duration ComPortConnection::WriteBound(size_t bytes) const
{
    // For 100 bytes with the default timing: 1000 ms + 100 × 2 ms = 1200 ms.
    return m_timing.writeBase + m_timing.writePerByte * int64_t(bytes);
}

bool ComPortConnection::Open(const std::string &portName)
{
    // Closing first means a repeated Open releases the previous descriptor and its lock.
    Close();
    const std::string device = PortNames::Resolve(portName);
    if (device.empty()) {
        m_lastError = "no device for port name \"" + portName + "\"";
        return false;
    }
    return OpenDevice(device);
}

bool ComPortConnection::OpenDevice(const std::string &devicePath)
{
    Close();
    // Non-blocking, so neither the open nor any later read or write can hang on
    // a line without carrier; every wait goes through poll() with a bound.
    const int fd = ::open(devicePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return Fail("open " + devicePath);
    if (!::isatty(fd)) {
        ::close(fd);
        m_lastError = devicePath + " is not a terminal";
        return false;
    }
    // flock keeps out other opens, ours included (root passes TIOCEXCL).
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // close() may overwrite errno, so flock's error is kept and put back for Fail.
        const int saved = errno;
        ::close(fd);
        errno = saved;
        return Fail("port " + devicePath + " is in use");
    }
    ::ioctl(fd, TIOCEXCL);
    m_fd = fd;
    m_devicePath = devicePath;
    m_lastError.clear();
    // Drops whatever was waiting on the line before this open.
    Purge();
    return true;
}

void ComPortConnection::Close()
{
    if (m_fd < 0)
        return;
    DrainInput();
    // Output that will not drain (a stuck XOFF) would make close() wait for the
    // driver's closing time: drop it then. Output that did drain stays alone: a
    // flush would take it back from a pseudo-terminal whose far end has not read
    // it yet, and the last setting before a close would be lost.
    if (!Flush())
        ::tcflush(m_fd, TCOFLUSH);
    ::ioctl(m_fd, TIOCNXCL);
    ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
    // -1 is the closed state that every other method tests.
    m_fd = -1;
    m_devicePath.clear();
}

bool ComPortConnection::Configure(uint32_t baudRate, uint16_t dataBits, uint16_t stopBits)
{
    if (m_fd < 0) {
        m_lastError = "port is closed";
        return false;
    }
    // Bytes still queued at the old settings are dropped from input and let drain from output
    // before the line changes.
    Purge();
    termios tio{};
    if (::tcgetattr(m_fd, &tio) != 0)
        return Fail("tcgetattr");
    const speed_t speed = SpeedFor(baudRate);
    if (speed == B0) {
        m_lastError = "unsupported baud rate " + std::to_string(baudRate);
        return false;
    }
    tcflag_t size;
    // Only the low byte counts: 0x0108 is taken as 8.
    switch (dataBits & 0xFF) {
    case 5: size = CS5; break;
    case 6: size = CS6; break;
    case 7: size = CS7; break;
    case 8: size = CS8; break;
    default:
        m_lastError = "unsupported data bits " + std::to_string(dataBits & 0xFF);
        return false;
    }
    ::cfmakeraw(&tio);
    // Hardware flow control is turned off, and HUPCL is cleared so the modem lines are not dropped
    // on close. CLOCAL ignores carrier.
    tio.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS | HUPCL);
    tio.c_cflag |= size | CREAD | CLOCAL;
    if (stopBits != 1)
        tio.c_cflag |= CSTOPB;
    tio.c_iflag &= ~(IXANY | INPCK | ISTRIP);
    // Software flow control in both directions, with the usual DC1/DC3 characters as start and
    // stop.
    tio.c_iflag |= IXON | IXOFF | IGNBRK;
    tio.c_cc[VSTART] = 0x11;
    tio.c_cc[VSTOP] = 0x13;
    // VMIN 0 and VTIME 0 make read() return at once with what is there. All waiting is left to
    // poll().
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    if (::cfsetispeed(&tio, speed) != 0 || ::cfsetospeed(&tio, speed) != 0)
        return Fail("cfsetspeed");
    if (::tcsetattr(m_fd, TCSANOW, &tio) != 0)
        return Fail("tcsetattr");
    // DTR and RTS off; a pseudo-terminal has no modem lines, which is fine.
    int lines = TIOCM_DTR | TIOCM_RTS;
    ::ioctl(m_fd, TIOCMBIC, &lines);
    return true;
}

bool ComPortConnection::Write(std::string_view text)
{
    if (m_fd < 0) {
        m_lastError = "port is closed";
        return false;
    }
    Purge();
    return WriteKeepingInput(text);
}

bool ComPortConnection::WriteKeepingInput(std::string_view text)
{
    if (m_fd < 0) {
        m_lastError = "port is closed";
        return false;
    }
    // One deadline covers the whole text, not each partial write.
    const Clock::time_point deadline = Clock::now() + WriteBound(text.size());
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(m_fd, text.data() + done, text.size() - done);
        if (n > 0) {
            done += size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN)
            return Fail("write");
        const Clock::duration left = deadline - Clock::now();
        // PollFor returns 0 only on time-out. Any other result loops back to write(), which then
        // either writes or reports the error.
        if (left <= Clock::duration::zero() || PollFor(m_fd, POLLOUT, left) == 0) {
            // Held up by flow control: drop what did not go out, so a half
            // command does not reach the device when it resumes.
            ::tcflush(m_fd, TCOFLUSH);
            m_lastError = "write timed out (" + std::to_string(done) + " of "
                          + std::to_string(text.size()) + " bytes)";
            return false;
        }
    }
    return true;
}

bool ComPortConnection::WriteChar(char c)
{
    return Write(std::string_view(&c, 1));
}

std::string ComPortConnection::ReadReply()
{
    if (m_fd < 0)
        return {};
    // Two limits apply. silentUntil moves forward after each chunk, while hardEnd is fixed from
    // the start. The loop ends at the earlier of the two.
    const Clock::time_point start = Clock::now();
    const Clock::time_point hardEnd = start + m_timing.maxReplyTime;
    Clock::time_point silentUntil = start + m_timing.silence;
    std::string gathered;
    std::array<char, 256> buffer{};
    // An errno of 0 marks a hang-up with no system error, so only the text is kept. Either way the
    // bytes gathered so far are discarded after the pause.
    const auto failed = [this](const char *what) {
        if (errno == 0)
            m_lastError = std::string(what);
        else
            Fail(what);
        std::this_thread::sleep_for(m_timing.failurePause);
        return std::string();
    };
    for (;;) {
        const Clock::time_point now = Clock::now();
        const Clock::time_point until = std::min(silentUntil, hardEnd);
        if (now >= until)
            break;
        const int revents = PollFor(m_fd, POLLIN, until - now);
        if (revents < 0)
            return failed("poll");
        // The wait ran out. The next pass sees now >= until and leaves the loop.
        if (revents == 0)
            continue;
        if (revents & (POLLERR | POLLNVAL)) {
            errno = EIO;
            return failed("read");
        }
        const ssize_t n = ::read(m_fd, buffer.data(), buffer.size());
        if (n > 0) {
            gathered.append(buffer.data(), size_t(n));
            // Input beyond maxReplyBytes is cut off and the read ends at once: with 1000 bytes
            // held and a 256-byte chunk, the result is 1024 bytes.
            if (gathered.size() >= m_timing.maxReplyBytes) {
                gathered.resize(m_timing.maxReplyBytes);
                break;
            }
            silentUntil = Clock::now() + m_timing.silence;
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        // End of file or an error: the other end hung up.
        if (n == 0)
            errno = 0;
        return failed(n == 0 ? "line hung up" : "read");
    }
    // A reply that is cut short by the hard end is still returned, trimmed.
    return TrimAnsiString(gathered);
}

bool ComPortConnection::MakeRaw()
{
    if (m_fd < 0) {
        m_lastError = "port is closed";
        return false;
    }
    termios tio{};
    if (::tcgetattr(m_fd, &tio) != 0)
        return Fail("tcgetattr");
    const speed_t inSpeed = ::cfgetispeed(&tio);
    const speed_t outSpeed = ::cfgetospeed(&tio);
    // cfmakeraw resets the character size and parity, so the framing, speeds and flow flags are
    // captured first and put back afterwards.
    const tcflag_t framing = tio.c_cflag & (CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    const tcflag_t flow = tio.c_iflag & (IXON | IXOFF | IXANY);
    ::cfmakeraw(&tio);
    tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    tio.c_cflag |= framing | CREAD | CLOCAL;
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    tio.c_iflag |= flow;
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    if (::cfsetispeed(&tio, inSpeed) != 0 || ::cfsetospeed(&tio, outSpeed) != 0)
        return Fail("cfsetspeed");
    if (::tcsetattr(m_fd, TCSANOW, &tio) != 0)
        return Fail("tcsetattr");
    return true;
}

bool ComPortConnection::ReadAvailable(std::string &text)
{
    if (m_fd < 0) {
        m_lastError = "port is closed";
        return false;
    }
    // A line that never pauses cannot keep one call going.
    constexpr size_t MostPerCall = 4096;
    std::string gathered;
    std::array<char, 256> buffer{};
    while (gathered.size() < MostPerCall) {
        const int revents = PollFor(m_fd, POLLIN, Clock::duration::zero());
        if (revents < 0)
            return Fail("poll");
        if (revents == 0)
            break;
        // Readiness without POLLIN, such as a bare POLLHUP, is taken as a hang-up.
        if ((revents & (POLLERR | POLLNVAL)) != 0 || (revents & POLLIN) == 0) {
            m_lastError = "line hung up";
            return false;
        }
        const ssize_t n = ::read(m_fd, buffer.data(), buffer.size());
        if (n > 0) {
            gathered.append(buffer.data(), size_t(n));
            continue;
        }
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        // Readable but nothing to read: the other end has gone.
        if (n == 0)
            m_lastError = "line hung up";
        else
            Fail("read");
        return false;
    }
    // Appends only on success, so a failure leaves text unchanged.
    text += gathered;
    return true;
}

void ComPortConnection::Purge()
{
    DrainInput();
    Flush();
}

void ComPortConnection::DrainInput()
{
    if (m_fd < 0)
        return;
    ::tcflush(m_fd, TCIFLUSH);
    std::array<char, 256> buffer{};
    while (::read(m_fd, buffer.data(), buffer.size()) > 0) {
    }
}

bool ComPortConnection::Flush()
{
    if (m_fd < 0)
        return false;
    int pending = 0;
    // If the queue size cannot be read, or the queue is empty, the output counts as drained.
    if (::ioctl(m_fd, TIOCOUTQ, &pending) != 0 || pending <= 0)
        return true;
    // The check runs every 2 ms until a bound sized to the pending bytes: 50 bytes wait at most
    // 1000 + 100 = 1100 ms.
    const Clock::time_point deadline = Clock::now() + WriteBound(size_t(pending));
    while (Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        if (::ioctl(m_fd, TIOCOUTQ, &pending) != 0 || pending <= 0)
            return true;
    }
    m_lastError = "output did not drain";
    return false;
}
