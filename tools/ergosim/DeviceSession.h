#pragma once

#include "DeviceConfig.h"

#include <vector>

namespace ergosim {

class CommandLog;

// What the device runs on its line at a time: the command interpreter, and (with
// the control modes) the boot sequence and the service console. Plain code: the
// simulator's I/O thread feeds it bytes with the time and writes what it returns.
class DeviceSession
{
public:
    virtual ~DeviceSession() = default;
    virtual std::vector<Output> Feed(std::string_view bytes, Clock::time_point now) = 0;
};

// Every command line the device received, with its time.
class CommandLog
{
public:
    explicit CommandLog(Clock::time_point origin) : m_origin(origin) {}

    void Add(Clock::time_point at, std::string bytes);
    // Bytes that complete the last line's terminator ("\n" after "\r").
    void AppendToLast(char byte);
    const std::vector<LogEntry> &Entries() const { return m_entries; }
    void Clear() { m_entries.clear(); }

private:
    Clock::time_point m_origin;
    std::vector<LogEntry> m_entries;
};

} // namespace ergosim
