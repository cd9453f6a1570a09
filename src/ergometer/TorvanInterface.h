#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class ComPortConnection;

// The characters of an 8-bit text from the 1-based position start, at most count
// of them; a start of 0 or less counts as 1, and the result ends with the text.
std::string AnsiSubString(std::string_view text, int32_t start, int32_t count);

// The protocol object of one interface version of the ergometer's command
// interpreter; it owns its open port. Commands are written without reading an
// answer (the port drops stale input before each write), readings keep their
// last good value when a reply cannot be parsed, and nothing here throws.
class TorvanInterface
{
public:
    // Runs the handshake on the port. A null port is allowed (tests, fakes):
    // there is then no handshake and every command does nothing.
    explicit TorvanInterface(std::unique_ptr<ComPortConnection> port);
    virtual ~TorvanInterface();

    TorvanInterface(const TorvanInterface &) = delete;
    TorvanInterface &operator=(const TorvanInterface &) = delete;

    virtual int32_t GetForce() = 0;
    virtual int32_t GetRpm() = 0;
    virtual int32_t GetPower() = 0;
    virtual int32_t GetPulse() = 0;
    // True when the ergometer sent anything back (without a port: always); readings it
    // did not give keep their last values.
    virtual bool ReadAll(int32_t &rpm, int32_t &pulse, int32_t &power, int32_t &force) = 0;
    // 3, 10, 11 or 20; no input or output, so any thread may ask.
    virtual int32_t GetVersion() const = 0;
    virtual std::string GetIdentity() = 0;

    // True when the command went out whole (or there is no port), false when
    // the line did not take it in time (held by XOFF, gone).
    bool SetBelbpm(bool on);
    bool SetLedMet(bool on);
    bool SetServo(bool on);
    bool SetRpmReference(int32_t rpm);
    bool SetPower(int32_t watts);
    bool SetPulseReference(int32_t bpm);
    // Two decimals with "." whatever the locale: "force 12.50\r".
    bool SetForce(float force);

    void SetSpecialMode(bool on) { m_specialMode = on; }
    bool IsSpecialMode() const { return m_specialMode; }

    // Heart-rate spike filter: a jump of 15 bpm or more is ignored, unless it is
    // the tenth jump in a row.
    int32_t FilterPulse(int32_t pulse);

    // Text sent by the setters, exposed for the command tables.
    static std::string FormatUnsigned(int32_t value);
    static std::string FormatForce(float force);

    // Takes the next run of digits off the front of text (and the one character
    // after it); -1 when there is none or it does not fit 32 bits.
    static int32_t NextNumber(std::string &text);

protected:
    ComPortConnection *Port() const { return m_port.get(); }

    // True when the text went out whole; without a port there is nothing to
    // send to, which counts as sent. Polls ignore a failure: the next poll
    // shows the result.
    bool Send(std::string_view text);
    std::string ReadReply();
    void Purge();
    // The poll of ReadAll: drops what is waiting, asks for the four readings and keeps the
    // reply in m_lastReply. True when anything came back (without a port: always).
    bool RequestReadings();
    // Up to five "id\r" requests, stopping at the first non-empty reply.
    std::string IdentifyById();
    static void Trace(const std::string &line);

    std::unique_ptr<ComPortConnection> m_port;
    int32_t m_filteredPulse = 0;
    int32_t m_pulseJumpCount = 0;
    bool m_specialMode = false;

    // Fall-back values of failed readings.
    std::string m_lastReply;
    int32_t m_lastForce = 0;
    int32_t m_lastPulse = 0;
    int32_t m_lastRpm = 0;
    int32_t m_lastPower = 0;

private:
    void Handshake();
};
