#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The program keeps the logical names "COM0".."COM32" everywhere (settings, searches,
// lists). This maps them to devices: first an alias in the port folder (COM3 ->
// /dev/ttyUSB0, or a simulator's pty), then the default devices of the machine.
namespace PortNames {

// $TORVAN_PORT_DIR when set, else ports/ beside the executable.
std::filesystem::path AliasFolder();

// True when $TORVAN_PORT_DIR is set: only aliases count, the machine's own ports
// are never looked at (tests rely on this).
bool AliasesOnly();

// "COM3" (any case, no leading zeros) -> 3; anything else -> nothing.
std::optional<int> ComNumber(std::string_view name);

// COM1..COM4 -> /dev/ttyS0..3, COM5..COM12 -> /dev/ttyUSB0..7,
// COM13..COM20 -> /dev/ttyACM0..7; "" for any other number.
std::string DefaultDevice(int number);

// The device path to open for a port name, "" when the name maps to nothing.
std::string Resolve(std::string_view name);

// Stands in for the registry's list of serial ports: the names whose alias or
// default device exists and is a real serial line, in rising number order.
std::vector<std::string> ListSerialPorts();

} // namespace PortNames
