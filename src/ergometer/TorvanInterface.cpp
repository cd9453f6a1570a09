#include "ergometer/TorvanInterface.h"

#include "ergometer/ComPortConnection.h"

TorvanInterface::TorvanInterface(std::unique_ptr<ComPortConnection> port)
    : m_port(std::move(port))
{
}

TorvanInterface::~TorvanInterface() = default;
