/*
 * Maps logical port names to device paths and lists the names that lead to a serial device.
 * ComNumber turns a name into its number. Resolve and ListSerialPorts both look first for an alias
 * file named "COM<n>" in AliasFolder. They fall back to the machine's default device for that
 * number unless TORVAN_PORT_DIR is set. Both read the environment on each call, so a change to it
 * takes effect on the next call.
 */
#include "ergometer/PortNames.h"

#include <QByteArray>

#include <array>
#include <cerrno>
#include <charconv>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int MaxComNumber = 255;

fs::path ExecutableFolder()
{
    std::array<char, 4096> buffer{};
    // readlink adds no terminator, so the string is built from the returned length; on failure the
    // working directory stands in.
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (n <= 0)
        return fs::current_path();
    return fs::path(std::string(buffer.data(), size_t(n))).parent_path();
}

bool IsCharacterDevice(const fs::path &path)
{
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
}

// A tty backed by hardware: it has a sysfs device link, and a legacy ttyS slot
// only counts when a UART was found for it (type 0 means "no UART").
bool IsRealSerialDevice(const std::string &device)
{
    const std::string base = fs::path(device).filename().string();
    const fs::path sys = fs::path("/sys/class/tty") / base;
    std::error_code ec;
    // The error_code overload gives false instead of throwing when sysfs cannot be read.
    if (!fs::exists(sys / "device", ec))
        return false;
    if (base.rfind("ttyS", 0) == 0) {
        std::ifstream type(sys / "type");
        int value = 0;
        if (!(type >> value) || value == 0)
            return false;
    }
    return IsCharacterDevice(device);
}

// An alias is a symlink to the device, or a small file holding its path.
std::string ReadAlias(const fs::path &alias)
{
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(alias, ec);
    if (ec || !fs::exists(st))
        return {};
    // The link's own path is returned, not its target; opening or stat-ing it follows the link.
    if (fs::is_symlink(st))
        return alias.string();
    if (!fs::is_regular_file(st))
        return {};
    std::ifstream in(alias);
    std::string line;
    std::getline(in, line);
    // Only the first line counts, and trailing CR and spaces are stripped, so "/dev/ttyUSB0\r\n"
    // gives "/dev/ttyUSB0"; an empty file reads as no alias.
    while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
        line.pop_back();
    return line;
}

} // namespace

namespace PortNames {

fs::path AliasFolder()
{
    const QByteArray dir = qgetenv("TORVAN_PORT_DIR");
    if (!dir.isEmpty())
        return fs::path(dir.toStdString());
    return ExecutableFolder() / "ports";
}

bool AliasesOnly()
{
    return !qgetenv("TORVAN_PORT_DIR").isEmpty();
}

std::optional<int> ComNumber(std::string_view name)
{
    if (name.size() < 4 || name.size() > 6)
        return std::nullopt;
    for (size_t i = 0; i < 3; ++i) {
        // Clearing bit 0x20 upper-cases an ASCII letter, so "com3" and "Com3" match.
        const char c = char(name[i] & ~0x20);
        if (c != "COM"[i])
            return std::nullopt;
    }
    const std::string_view digits = name.substr(3);
    if (digits.size() > 1 && digits[0] == '0')
        return std::nullopt;
    int value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The end check rejects trailing text such as "COM3x"; "COM300" parses to 300 and is refused
    // by the bound.
    if (ec != std::errc() || end != digits.data() + digits.size() || value > MaxComNumber)
        return std::nullopt;
    return value;
}

std::string DefaultDevice(int number)
{
    if (number >= 1 && number <= 4)
        return "/dev/ttyS" + std::to_string(number - 1);
    if (number >= 5 && number <= 12)
        return "/dev/ttyUSB" + std::to_string(number - 5);
    if (number >= 13 && number <= 20)
        return "/dev/ttyACM" + std::to_string(number - 13);
    return {};
}

std::string Resolve(std::string_view name)
{
    const std::optional<int> number = ComNumber(name);
    if (!number)
        return {};
    const std::string alias = ReadAlias(AliasFolder() / ("COM" + std::to_string(*number)));
    if (!alias.empty())
        return alias;
    if (AliasesOnly())
        return {};
    return DefaultDevice(*number);
}

std::vector<std::string> ListSerialPorts()
{
    std::vector<std::string> names;
    const bool aliasesOnly = AliasesOnly();
    const fs::path folder = AliasFolder();
    for (int n = 0; n <= MaxComNumber; ++n) {
        const std::string name = "COM" + std::to_string(n);
        const std::string alias = ReadAlias(folder / name);
        if (!alias.empty()) {
            // An existing alias decides alone: if its target is not a character device, the
            // default device for that number is not tried.
            if (IsCharacterDevice(alias))
                names.push_back(name);
            continue;
        }
        if (aliasesOnly)
            continue;
        const std::string device = DefaultDevice(n);
        // Only default devices need the sysfs check; an alias, such as a simulator's pty, only has
        // to be a character device.
        if (!device.empty() && IsRealSerialDevice(device))
            names.push_back(name);
    }
    return names;
}

} // namespace PortNames
