#pragma once

#include <QObject>

#include <functional>
#include <vector>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP into a call on the user-interface thread, the way
// the window system's close request arrives: the signal handler only writes one byte
// into a pipe, a socket notifier reads it in the event loop. One instance per process.
class TerminationSignals final : public QObject
{
    Q_OBJECT

public:
    // Without signal numbers: SIGTERM, SIGINT and SIGHUP.
    explicit TerminationSignals(std::function<void(int signalNumber)> onSignal, std::vector<int> signalNumbers = {});
    ~TerminationSignals() override;

    TerminationSignals(const TerminationSignals &) = delete;
    TerminationSignals &operator=(const TerminationSignals &) = delete;

    // False when the pipe or a handler could not be set up.
    bool IsInstalled() const { return m_installed; }

private:
    void ReadSignals();

    std::function<void(int)> m_onSignal;
    QSocketNotifier *m_notifier = nullptr;
    bool m_installed = false;
};
