#pragma once

#include "ergometer/Torvan447E.h"

#include <memory>
#include <stop_token>
#include <string>

class ComPortConnection;
class TorvanInterface;

// Turns a port name into a working protocol object: opens and configures the
// port, asks the ergometer which interface version it speaks and builds the
// matching TorvanInterface, or the device object on top of it. No state; safe
// from any thread.
class TorvanFactory
{
public:
    static TorvanFactory &Instance();

    // Open, configured for 4800 8N1 and purged; null when it cannot be opened
    // or configured.
    std::unique_ptr<ComPortConnection> OpenPort(const std::string &portName);

    // The protocol object of the ergometer on the port, owning the port; null
    // when none answered (the port is then closed again). A port with nothing
    // attached costs about 2.7 s, a missing or busy port nothing.
    std::unique_ptr<TorvanInterface> CreateInterface(const std::string &portName);
    // Same, but gives up (null) between tries once stop is requested, so port
    // searches can be ended quickly.
    std::unique_ptr<TorvanInterface> CreateInterface(const std::string &portName,
                                                     std::stop_token stop);

    // The device object on the port, owned by the caller; null when it cannot
    // be made (with mustConnect: when no ergometer answered). Nothing thrown.
    std::unique_ptr<Torvan447E> CreateBike(bool mustConnect, const std::string &portName);
};
