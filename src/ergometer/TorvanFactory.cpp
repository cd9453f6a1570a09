/*
 * Probes a serial port for an ergometer and picks the protocol class from its answer.
 * CreateInterface opens the port through OpenPort, then sends "id" up to five times. It matches
 * version tags in a fixed order, and asks V11/V12 devices "cmdtype" as well. A device that names
 * no version gets a modem "AT" probe as a last try. Each wait honours the stop token, and the
 * returned interface owns the port.
 */
#include "ergometer/TorvanFactory.h"

#include "core/CKytConsoleLogger.h"
#include "ergometer/ComPortConnection.h"
#include "ergometer/StopWait.h"
#include "ergometer/Torvan447E.h"
#include "ergometer/TorvanIntegerInterface.h"
#include "ergometer/TorvanInterfaceV10.h"

#include <chrono>

using namespace std::chrono_literals;

namespace {

bool Contains(const std::string &text, const char *part)
{
    return text.find(part) != std::string::npos;
}

void Trace(const std::string &line)
{
    CKytConsoleLogger::Instance().WriteLine(std::string_view(line));
}

} // namespace

TorvanFactory &TorvanFactory::Instance()
{
    static TorvanFactory factory;
    return factory;
}

std::unique_ptr<ComPortConnection> TorvanFactory::OpenPort(const std::string &portName)
{
    auto port = std::make_unique<ComPortConnection>();
    if (!port->Open(portName))
        return nullptr;
    // Sets 4800 baud, 8 data bits and 1 stop bit; the purge then drops anything that came in
    // before the port was set up.
    if (!port->Configure(4800, 8, 1))
        return nullptr;
    port->Purge();
    return port;
}

std::unique_ptr<TorvanInterface> TorvanFactory::CreateInterface(const std::string &portName)
{
    // A default-constructed stop_token has no stop state, so stop_requested stays false and every
    // try and wait runs in full.
    return CreateInterface(portName, std::stop_token());
}

std::unique_ptr<TorvanInterface> TorvanFactory::CreateInterface(const std::string &portName,
                                                                std::stop_token stop)
{
    std::unique_ptr<ComPortConnection> port = OpenPort(portName);
    if (!port)
        return nullptr;

    std::string reply;
    // Each try purges first, so a late answer to an earlier "id" is not taken as this one's.
    for (int attempt = 0; attempt < 5 && reply.empty(); ++attempt) {
        if (stop.stop_requested())
            return nullptr;
        port->Purge();
        port->Write("id\r");
        if (!SleepUnlessStopped(200ms, stop))
            return nullptr;
        reply = port->ReadReply();
    }
    if (stop.stop_requested())
        return nullptr;

    if (Contains(reply, "V11") || Contains(reply, "V12")) {
        Trace("RESPONSE: " + reply);
        // Some V11/V12 firmware speaks version 20; it says so with command type 4.
        std::string commandType;
        for (int attempt = 0; attempt < 5 && commandType.empty(); ++attempt) {
            if (stop.stop_requested())
                return nullptr;
            port->Write("cmdtype\r");
            commandType = port->ReadReply();
        }
        Trace("CMDTYPE: " + commandType);
        // A reply that is not a whole integer becomes -1, so anything but exactly 4 gives version
        // 11.
        if (TorvanIntegerInterface::ParseInteger(commandType).value_or(-1) == 4)
            return std::make_unique<TorvanKIRAInterface>(std::move(port));
        return std::make_unique<TorvanInterfaceV11>(std::move(port));
    }
    // A reply may carry more than one tag, and the first match in this order wins; V3 is tested
    // before V10, so a reply naming both builds version 3.
    if (Contains(reply, "V20"))
        return std::make_unique<TorvanKIRAInterface>(std::move(port));
    // Before V10: a reply naming both is a version-3 device.
    if (Contains(reply, "V3"))
        return std::make_unique<TorvanInterfaceV3>(std::move(port));
    if (Contains(reply, "V10"))
        return std::make_unique<TorvanInterfaceV10>(std::move(port));

    // No version named: a device in special mode still answers the modem probe.
    port->Write("AT\r\n");
    if (!SleepUnlessStopped(500ms, stop))
        return nullptr;
    // The special-mode flag is set after construction because the constructor's handshake clears
    // it.
    if (Contains(port->ReadReply(), "OK")) {
        auto protocol = std::make_unique<TorvanInterfaceV11>(std::move(port));
        protocol->SetSpecialMode(true);
        return protocol;
    }
    return nullptr;
}

std::unique_ptr<Torvan447E> TorvanFactory::CreateBike(bool mustConnect, const std::string &portName)
{
    // An exception of any type from the Torvan447E constructor becomes a null result.
    try {
        return std::make_unique<Torvan447E>(mustConnect, portName);
    } catch (...) {
        return nullptr;
    }
}
