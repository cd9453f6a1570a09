/*
 * Opens the port through the device factory, switches the servo on and returns the identity as a
 * QString; the protocol object is destroyed on return.
 */
#include "ergometer/PortProbe.h"

#include "core/AnsiText.h"
#include "ergometer/TorvanFactory.h"
#include "ergometer/TorvanInterface.h"

namespace PortProbe {

std::optional<QString> Probe(const std::string &portName, std::stop_token stop)
{
    std::unique_ptr<TorvanInterface> protocol = TorvanFactory::Instance().CreateInterface(portName, stop);
    if (!protocol)
        return std::nullopt;
    protocol->SetServo(true);
    return AnsiText::ToQString(protocol->GetIdentity());
}

} // namespace PortProbe
