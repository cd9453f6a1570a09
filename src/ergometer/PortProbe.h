#pragma once

#include <QString>

#include <optional>
#include <stop_token>
#include <string>

// One try of the port searches on one port.
namespace PortProbe {

// Asks the device factory for a protocol object on the port; when an ergometer
// answers, switches its servo on and returns its model text. Nothing when none
// answered or stop was requested before it was recognised. The port is closed
// again on return.
std::optional<QString> Probe(const std::string &portName, std::stop_token stop);

} // namespace PortProbe
