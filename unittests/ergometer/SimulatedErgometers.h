#pragma once

#include "PtyPeer.h"

#include "Simulator.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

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
