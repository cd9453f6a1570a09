/*
 * Helpers for tests of simulated ergometers: IsPoll recognises a poll's first request, SettingsIn
 * keeps every line other than the four poll requests in order, and ReceiveUntil reads a pty in 20
 * ms slices until the expected text has come or the time is up.
 */
#include "SimulatedErgometers.h"

#include "PtyPeer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <thread>

bool IsPoll(const std::string &line)
{
    return line == "pedal\r";
}

std::vector<std::string> SettingsIn(const std::vector<std::string> &commands)
{
    static const char *const kPollLines[] = {"pedal\r", "pulse\r", "power\r", "force\r"};
    std::vector<std::string> settings;
    for (const std::string &line : commands)
        if (std::find(std::begin(kPollLines), std::end(kPollLines), line) == std::end(kPollLines))
            settings.push_back(line);
    return settings;
}

std::string ReceiveUntil(PtyPeer &peer, const std::string &expected, std::chrono::milliseconds within)
{
    std::string got;
    const auto end = std::chrono::steady_clock::now() + within;
    while (got.find(expected) == std::string::npos && std::chrono::steady_clock::now() < end)
        got += peer.Receive(std::chrono::milliseconds(20));
    return got;
}
