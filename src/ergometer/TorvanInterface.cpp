/*
 * Holds the protocol behaviour shared by every interface version. It wraps a port that may be null
 * and runs the connection handshake. It also holds the combined four-reading poll, the number
 * formatting for commands and a heart-rate spike filter. Subclasses parse m_lastReply after
 * RequestReadings. The handshake runs once, from the constructor, so anything set on the object
 * afterwards (such as special mode) keeps its value.
 */
#include "ergometer/TorvanInterface.h"

#include "core/CKytConsoleLogger.h"
#include "ergometer/ComPortConnection.h"

#include <charconv>
#include <limits>

std::string AnsiSubString(std::string_view text, int32_t start, int32_t count)
{
    if (count <= 0)
        return {};
    // Example with "abcdef": start 0 and count 3 give "abc"; start 5 and count 10 give "ef",
    // because substr clips the count; start 7 gives an empty string.
    const int64_t first = start <= 0 ? 1 : start;
    if (first > int64_t(text.size()))
        return {};
    return std::string(text.substr(size_t(first - 1), size_t(count)));
}

TorvanInterface::TorvanInterface(std::unique_ptr<ComPortConnection> port)
    : m_port(std::move(port))
{
    if (m_port)
        Handshake();
}

TorvanInterface::~TorvanInterface() = default;

void TorvanInterface::Handshake()
{
    Send("belbpm off\r");
    Purge();
    Send("check\r check\r check\r check\r");
    // A device that echoes its input shows "check"; DC4 turns the echo off.
    if (ReadReply().find("check") != std::string::npos) {
        m_port->WriteChar('\x14');
        m_port->WriteChar('\r');
    }
    // Purging again drops the echo and any answers to the checks, so neither is read as a later
    // reply.
    Purge();
    m_specialMode = false;
    Send("belbpm off\r");
}

bool TorvanInterface::Send(std::string_view text)
{
    return !m_port || m_port->Write(text);
}

std::string TorvanInterface::ReadReply()
{
    return m_port ? m_port->ReadReply() : std::string();
}

void TorvanInterface::Purge()
{
    if (m_port)
        m_port->Purge();
}

bool TorvanInterface::RequestReadings()
{
    Purge();
    // A late reply to the previous poll still says the ergometer is there.
    const bool late = !ReadReply().empty();
    Send("pedal\rpulse\rpower\rforce\r");
    m_lastReply = ReadReply();
    // Either the leftover or the new reply counts as an answer, so the result is false only when
    // both reads are empty.
    return !m_port || late || !m_lastReply.empty();
}

void TorvanInterface::Trace(const std::string &line)
{
    CKytConsoleLogger::Instance().WriteLine(std::string_view(line));
}

std::string TorvanInterface::IdentifyById()
{
    Purge();
    std::string reply;
    for (int attempt = 0; attempt < 5 && reply.empty(); ++attempt) {
        Send("id\r");
        reply = ReadReply();
    }
    return reply;
}

std::string TorvanInterface::FormatUnsigned(int32_t value)
{
    // The cast to unsigned makes a negative value print as its 32-bit wrap: -1 becomes
    // "4294967295".
    return std::to_string(static_cast<uint32_t>(value));
}

std::string TorvanInterface::FormatForce(float force)
{
    // to_chars never looks at the locale, so no process-wide separator is
    // touched from the worker thread.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, force,
                                      std::chars_format::fixed, 2);
    if (result.ec != std::errc())
        return "0.00";
    return std::string(buffer, result.ptr);
}

bool TorvanInterface::SetBelbpm(bool on)
{
    return Send(on ? "belbpm on\r" : "belbpm off\r");
}

bool TorvanInterface::SetLedMet(bool on)
{
    return Send(on ? "ledmet on\r" : "ledmet off\r");
}

bool TorvanInterface::SetServo(bool on)
{
    return Send(on ? "servo on\r" : "servo off\r");
}

bool TorvanInterface::SetRpmReference(int32_t rpm)
{
    return Send("rpmref " + FormatUnsigned(rpm) + "\r");
}

bool TorvanInterface::SetPower(int32_t watts)
{
    return Send("power " + FormatUnsigned(watts) + "\r");
}

bool TorvanInterface::SetPulseReference(int32_t bpm)
{
    return Send("pulse ref " + FormatUnsigned(bpm) + "\r");
}

bool TorvanInterface::SetForce(float force)
{
    const std::string number = FormatForce(force);
    const bool sent = Send("force " + number + "\r");
    Trace("force " + number);
    return sent;
}

int32_t TorvanInterface::FilterPulse(int32_t pulse)
{
    // The difference is taken in 64 bits, so two extreme int32 values cannot overflow it.
    const int64_t d = int64_t(m_filteredPulse) - int64_t(pulse);
    // Example: with the filter at 70, nine readings of 90 in a row each return 70, and the tenth
    // is accepted and resets the count. The filter starts at 0, so a first real pulse of 15 or
    // more counts as a jump too.
    if (d >= 15 || d <= -15) {
        ++m_pulseJumpCount;
        if (m_pulseJumpCount < 10)
            return m_filteredPulse;
    }
    m_filteredPulse = pulse;
    m_pulseJumpCount = 0;
    return pulse;
}

int32_t TorvanInterface::NextNumber(std::string &text)
{
    size_t begin = 0;
    // Any non-digit is skipped, '-' included, so a sign is lost: "-5" yields 5.
    while (begin < text.size() && (text[begin] < '0' || text[begin] > '9'))
        ++begin;
    if (begin == text.size()) {
        text.clear();
        return -1;
    }
    size_t end = begin;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9')
        ++end;
    int32_t value = -1;
    const auto result = std::from_chars(text.data() + begin, text.data() + end, value);
    if (result.ec != std::errc())
        value = -1;
    // The digits go, plus one more character (usually the separator): "12\r34" leaves "34", and a
    // run that ends the text leaves it empty.
    text.erase(0, end < text.size() ? end + 1 : end);
    return value;
}
