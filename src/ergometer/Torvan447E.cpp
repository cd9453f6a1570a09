/*
 * Implements Bike over TorvanData: the getters read the values the worker last stored, and the
 * setters only queue settings for it. The constructor takes one of three paths. It keeps a
 * special-mode protocol object without a worker, or leaves the object unconnected, or seeds the
 * answer time and starts TComThread.
 */
#include "ergometer/Torvan447E.h"

#include "ergometer/TComThread.h"
#include "ergometer/TorvanFactory.h"
#include "ergometer/TorvanInterface.h"

Torvan447E::Torvan447E(bool mustConnect, const std::string &portName)
    : Torvan447E(mustConnect, TorvanFactory::Instance().CreateInterface(portName))
{
}

Torvan447E::Torvan447E(bool mustConnect, std::unique_ptr<TorvanInterface> protocol)
    : deviceInterface(std::move(protocol))
{
    // This is checked before the null test. Without a worker, LastAnswer stays empty and queued
    // settings are never sent.
    if (deviceInterface && deviceInterface->IsSpecialMode()) {
        // The caller deals with it (control-mode tool, or drops it); no polling.
        connected = true;
        specialMode = true;
        return;
    }
    if (!deviceInterface) {
        // Without mustConnect the object stays unconnected, and its getters return whatever
        // TorvanData starts with.
        if (mustConnect)
            throw ETorvanConnectionFailed();
        return;
    }
    // It has just answered the probe.
    data.NoteAnswer(std::chrono::steady_clock::now());
    worker = std::make_unique<TComThread>(data, *deviceInterface);
    connected = true;
}

Torvan447E::~Torvan447E()
{
    // The worker uses the protocol object and the data: it goes first.
    worker.reset();
    deviceInterface.reset();
}

std::optional<std::chrono::steady_clock::time_point> Torvan447E::LastAnswer() const
{
    if (!worker)
        return std::nullopt;
    return data.GetLastAnswer();
}

int32_t Torvan447E::GetStatus()
{
    return data.GetStatus();
}

int32_t Torvan447E::GetRpm()
{
    return data.GetRpm();
}

int32_t Torvan447E::GetPulse()
{
    return data.GetPulse();
}

int32_t Torvan447E::GetPower()
{
    return data.GetPower();
}

int32_t Torvan447E::GetForce()
{
    return data.GetForce();
}

void Torvan447E::SetRpmReference(int32_t rpm)
{
    // Returns at once; the worker sends it in a later cycle.
    data.PushCommand(TorvanData::RpmReference, rpm);
}

void Torvan447E::SetPower(int32_t watts)
{
    data.PushCommand(TorvanData::Power, watts);
}

void Torvan447E::SetForce(int32_t force)
{
    data.PushCommand(TorvanData::Force, force);
}

void Torvan447E::SetPulseReference(int32_t bpm)
{
    data.PushCommand(TorvanData::PulseReference, bpm);
}

void Torvan447E::SetPowerKpm(int32_t kpmPerMin)
{
    data.PushCommand(TorvanData::PowerKpm, kpmPerMin);
}

void Torvan447E::SetLedMet(bool on)
{
    data.PushCommand(TorvanData::LedMet, on ? 1 : 0);
}

TorvanInterface *Torvan447E::GetInterface()
{
    return deviceInterface.get();
}
