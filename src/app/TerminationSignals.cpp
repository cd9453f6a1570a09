/*
 * Uses a self-pipe for termination signals: the handler writes the signal number as one byte into
 * a non-blocking pipe, and a socket notifier on the read end calls ReadSignals in the event loop,
 * which hands each byte to the callback. The pipe and the list of installed signals are
 * process-wide; only the instance that opened the pipe has a notifier, and its destructor restores
 * default handling and closes the pipe.
 */
#include "app/TerminationSignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

int g_pipe[2] = {-1, -1};
std::vector<int> g_installed;

void OnSignal(int number)
{
    // The write may change errno while interrupted code is reading it, so its value is restored.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    [[maybe_unused]] const ssize_t n = write(g_pipe[1], &byte, 1);
    errno = saved;
}

} // namespace

TerminationSignals::TerminationSignals(std::function<void(int)> onSignal, std::vector<int> signalNumbers)
    : m_onSignal(std::move(onSignal))
{
    // A second instance finds the pipe open and returns with no notifier and IsInstalled false.
    if (g_pipe[0] >= 0 || pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::ReadSignals);
    if (signalNumbers.empty())
        signalNumbers = {SIGTERM, SIGINT, SIGHUP};
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    // Starts true and turns false when any one sigaction fails; the signals that did install stay
    // listed for the destructor.
    m_installed = true;
    for (int number : signalNumbers) {
        if (sigaction(number, &action, nullptr) == 0)
            g_installed.push_back(number);
        else
            m_installed = false;
    }
}

TerminationSignals::~TerminationSignals()
{
    if (!m_notifier)
        return; // another instance owns the pipe
    for (int number : g_installed)
        std::signal(number, SIG_DFL);
    g_installed.clear();
    delete m_notifier;
    m_notifier = nullptr;
    if (g_pipe[0] >= 0) {
        close(g_pipe[0]);
        close(g_pipe[1]);
        g_pipe[0] = g_pipe[1] = -1;
    }
}

void TerminationSignals::ReadSignals()
{
    unsigned char bytes[16];
    ssize_t n;
    // The read end is non-blocking, so the loop drains every queued byte and stops when read
    // returns -1.
    while ((n = read(g_pipe[0], bytes, sizeof bytes)) > 0) {
        for (ssize_t i = 0; i < n; ++i) {
            if (m_onSignal)
                m_onSignal(bytes[i]);
        }
    }
}
