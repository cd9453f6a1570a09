/*
 * Tests PortNames, which maps COM names to device paths. ComNumber parses names, and DefaultDevice
 * maps numbers to Linux device files. While ScopedPortDir sets an alias folder, Resolve and
 * ListSerialPorts use only the aliases in it.
 */
#include "PtyPeer.h"

#include "ergometer/PortNames.h"

#include <gtest/gtest.h>

namespace {

TEST(PortNames, ComNumberAcceptsOnlyComNames)
{
    // Accepts COM in any letter case, followed by 0 to 255 with no leading zero, sign, space or
    // trailing text.
    struct Case { const char *name; int number; };
    const Case cases[] = {
        {"COM0", 0}, {"COM3", 3}, {"com12", 12}, {"Com32", 32}, {"COM255", 255},
        {"COM", -1}, {"COM03", -1}, {"COM-1", -1}, {"COM3 ", -1}, {"LPT1", -1},
        {"COM256", -1}, {"COM1000", -1}, {"/dev/ttyS0", -1}, {"", -1}, {"COM3/..", -1},
    };
    for (const Case &c : cases) {
        const auto n = PortNames::ComNumber(c.name);
        EXPECT_EQ(n.value_or(-1), c.number) << c.name;
    }
}

TEST(PortNames, DefaultDevices)
{
    struct Case { int number; const char *device; };
    // Numbers 1-4 map to ttyS0-3, 5-12 to ttyUSB0-7 (12 - 5 = 7), 13-20 to ttyACM0-7, and
    // everything else to "".
    const Case cases[] = {
        {0, ""}, {1, "/dev/ttyS0"}, {4, "/dev/ttyS3"}, {5, "/dev/ttyUSB0"}, {12, "/dev/ttyUSB7"},
        {13, "/dev/ttyACM0"}, {20, "/dev/ttyACM7"}, {21, ""}, {32, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PortNames::DefaultDevice(c.number), c.device) << c.number;
}

TEST(PortNames, AliasFolderComesFromTheEnvironment)
{
    ScopedPortDir ports;
    EXPECT_EQ(PortNames::AliasFolder().string(), ports.Path());
    EXPECT_TRUE(PortNames::AliasesOnly());
}

TEST(PortNames, ResolveUsesAliasesOnlyWhenTheFolderIsSet)
{
    ScopedPortDir ports;
    // A symlink alias resolves to the link's own path, matched in any letter case; an alias file
    // resolves to the device path written in it.
    ports.Link("COM3", "/dev/pts/77");
    ports.WriteAliasFile("COM5", "/dev/ttyUSB4");

    EXPECT_EQ(PortNames::Resolve("COM3"), ports.Path() + "/COM3");
    EXPECT_EQ(PortNames::Resolve("com3"), ports.Path() + "/COM3");
    EXPECT_EQ(PortNames::Resolve("COM5"), "/dev/ttyUSB4");
    // No alias: the machine's own ports are not considered.
    EXPECT_EQ(PortNames::Resolve("COM1"), "");
    EXPECT_EQ(PortNames::Resolve("COM03"), "");
    EXPECT_EQ(PortNames::Resolve("../COM3"), "");
}

TEST(PortNames, ListHoldsAliasesOfTerminalsOnly)
{
    ScopedPortDir ports;
    PtyPeer first;
    PtyPeer second;
    ports.Link("COM10", first.SlavePath());
    ports.Link("COM3", second.SlavePath());
    ports.Link("COM4", "/nonexistent/device");   // dangling
    ports.WriteAliasFile("COM6", ports.Path());  // a folder, not a device
    ports.WriteAliasFile("NOTCOM", first.SlavePath());

    // Only COM names whose alias reaches an existing terminal are kept, ordered by number, so COM3
    // comes before COM10.
    const std::vector<std::string> expected{"COM3", "COM10"};
    EXPECT_EQ(PortNames::ListSerialPorts(), expected);
}

} // namespace
