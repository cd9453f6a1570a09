#pragma once

#include "support/EventLoopWait.h"

#include "PtyPeer.h"

#include "Simulator.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Simulated ergometers published in a port folder of their own, which
// TORVAN_PORT_DIR points at while the object lives.
class SimulatedErgometers
{
public:
    ergosim::Simulator &Add(const std::string &portName, ergosim::DeviceConfig config = {})
    {
        ergosim::Simulator::Options options;
        options.portName = portName;
        options.portDir = m_ports.Path();
        options.device = std::move(config);
        auto sim = std::make_unique<ergosim::Simulator>(options);
        std::string error;
        EXPECT_TRUE(sim->Start(&error)) << error;
        ergosim::Simulator &ref = *sim;
        m_sims[portName] = std::move(sim);
        return ref;
    }

    static ergosim::DeviceConfig Config(ergosim::Personality personality)
    {
        ergosim::DeviceConfig config;
        config.personality = personality;
        return config;
    }

    const ScopedPortDir &Ports() const { return m_ports; }

private:
    ScopedPortDir m_ports;
    std::map<std::string, std::unique_ptr<ergosim::Simulator>> m_sims;
};

// The first line of a poll: the worker sends one each cycle, after the setting if any.
bool IsPoll(const std::string &line);
// The lines of a version-11 log that set something, in order: all but the polls' four
// requests.
std::vector<std::string> SettingsIn(const std::vector<std::string> &commands);

class PtyPeer;
// What the far end of a pty receives until the expected text has come (or the time is up).
std::string ReceiveUntil(PtyPeer &peer, const std::string &expected,
                         std::chrono::milliseconds within = std::chrono::seconds(10));
