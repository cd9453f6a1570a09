#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The serial line to the ergometer's command interpreter, over POSIX termios.
// Texts in and out are 8-bit strings whose characters are the bytes on the line.
// No call blocks without a bound and none throws: failures are false or "",
// with LastError() saying why.
class ComPortConnection
{
public:
    struct Timing
    {
        // A reply ends when the line has been silent this long.
        std::chrono::milliseconds silence{202};
        // A device that never pauses cannot keep a read going for ever.
        std::chrono::milliseconds maxReplyTime{2000};
        size_t maxReplyBytes = 1024;
        // Bound of a write or a drain: base plus a little per byte (4800 baud
        // moves about 480 bytes a second), so a stray XOFF cannot hang us.
        std::chrono::milliseconds writeBase{1000};
        std::chrono::microseconds writePerByte{2000};
        // A read that fails at once (device gone) waits this long before it
        // returns, so a polling caller does not spin.
        std::chrono::milliseconds failurePause{202};
    };

    ComPortConnection();
    ~ComPortConnection();

    ComPortConnection(const ComPortConnection &) = delete;
    ComPortConnection &operator=(const ComPortConnection &) = delete;

    // Opens a port by its logical name ("COM3", see PortNames). Closes the port
    // first when open. Exclusive: fails when anyone, this process included,
    // holds the port.
    bool Open(const std::string &portName);
    // Same, on a device path.
    bool OpenDevice(const std::string &devicePath);
    void Close();
    bool IsOpen() const { return m_fd >= 0; }

    // Raw mode, no parity, XON/XOFF both ways, DTR and RTS off where the line
    // has them. Stop bits 1 give one stop bit, any other value two.
    bool Configure(uint32_t baudRate, uint16_t dataBits, uint16_t stopBits);

    // Drops pending input first, then writes every byte within the time bound.
    bool Write(std::string_view text);
    bool WriteChar(char c);
    // Like Write, but keeps pending input (the service console's writes).
    bool WriteKeepingInput(std::string_view text);

    // Everything until the line is silent, with blanks and control characters
    // cut from both ends; "" when closed or when the read failed.
    std::string ReadReply();

    // The service console's line: raw (no echo, no line editing, no character
    // translation) but keeping the speed, character size, parity, stop bits and
    // flow control the port was last set to.
    bool MakeRaw();
    // Appends the input that is waiting, without waiting for more. False when the
    // read failed (the line is gone); nothing is appended then.
    bool ReadAvailable(std::string &text);

    void Purge();
    void DrainInput();
    // Waits (bounded) until the output has gone out; false on time-out.
    bool Flush();

    const std::string &LastError() const { return m_lastError; }
    const std::string &DevicePath() const { return m_devicePath; }

    void SetTiming(const Timing &timing) { m_timing = timing; }
    const Timing &GetTiming() const { return m_timing; }

private:
    bool Fail(const std::string &what);
    std::chrono::steady_clock::duration WriteBound(size_t bytes) const;

    int m_fd = -1;
    std::string m_devicePath;
    std::string m_lastError;
    Timing m_timing;
};
