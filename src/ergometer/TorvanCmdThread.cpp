/*
 * Runs the service-console dialogue on a thread of its own. Each pass of Execute reads what the
 * port has, feeds it to a TorvanCmdDialogue and waits up to PassInterval. DialogueOutput turns the
 * dialogue's reactions into writes on the same port and into reports posted to the user-interface
 * thread. The port is shared under m_portMutex, and m_terminated with m_wake ends the wait early.
 */
#include "ergometer/TorvanCmdThread.h"

#include "ergometer/ComPortConnection.h"
#include "ergometer/TorvanCmdTexts.h"

#include <QObject>

#include <exception>

// Turns the dialogue's reactions into writes on the port and queued reports.
class TorvanCmdThread::DialogueOutput final : public TorvanCmdDialogue::Output
{
public:
    explicit DialogueOutput(TorvanCmdThread &thread) : m_thread(thread) {}

    void Send(std::string_view bytes) override { m_thread.Write(bytes); }

    void ErgometerFound() override
    {
        // The thread pointer is captured rather than this object, which lives only on Execute's
        // stack and may be gone when the report runs.
        TorvanCmdThread *thread = &m_thread;
        m_thread.Post([thread] {
            QString text;
            try {
                text = thread->m_texts.GetText(QStringLiteral("TorvanControls"), QStringLiteral("_ErgometerFound"));
            } catch (const std::exception &) {
                // No texts loaded: the status stays blank, the dialogue goes on.
            }
            thread->m_controller.SetStatusText(text);
            thread->m_controller.SetProgress(1);
            thread->m_controller.ErgometerFound(thread);
        });
    }

    void CommandTypeRead(int32_t type) override
    {
        TorvanCmdThread *thread = &m_thread;
        m_thread.Post([thread, type] { thread->m_controller.CommandTypeRead(type); });
    }

private:
    TorvanCmdThread &m_thread;
};

TorvanCmdThread::TorvanCmdThread(TorvanCmdReports &controller, QObject *context, const TorvanCmdTexts &texts,
                                 int32_t comPort)
    : m_controller(controller), m_handoff(context), m_texts(texts), m_comPort(comPort),
      m_port(std::make_unique<ComPortConnection>())
{
    if (m_port->Open("COM" + std::to_string(comPort))) {
        // A cooked terminal would hold ESC "[c" back until a line end and echo it.
        m_port->MakeRaw();
    }
    // These two reports are made directly on the constructing thread, not posted.
    m_controller.SetProgress(0);
    m_controller.EnablePointTimer(true);
    m_thread = std::thread([this] { Execute(); });
}

TorvanCmdThread::~TorvanCmdThread()
{
    Terminate();
    WaitFor();
}

void TorvanCmdThread::Terminate()
{
    {
        // Because the flag is set under the wait mutex, the loop cannot check it and then miss the
        // notify.
        std::lock_guard<std::mutex> lock(m_wakeMutex);
        m_terminated = true;
    }
    m_wake.notify_all();
}

void TorvanCmdThread::WaitFor()
{
    if (m_thread.joinable())
        m_thread.join();
}

bool TorvanCmdThread::Write(std::string_view text)
{
    std::lock_guard<std::mutex> lock(m_portMutex);
    if (!m_port->IsOpen())
        return false;
    return m_port->WriteKeepingInput(text);
}

void TorvanCmdThread::ClosePort()
{
    std::lock_guard<std::mutex> lock(m_portMutex);
    m_port->Close();
}

bool TorvanCmdThread::IsPortOpen() const
{
    std::lock_guard<std::mutex> lock(m_portMutex);
    return m_port->IsOpen();
}

std::string TorvanCmdThread::PortError() const
{
    std::lock_guard<std::mutex> lock(m_portMutex);
    return m_port->LastError();
}

void TorvanCmdThread::Post(std::function<void()> report)
{
    m_handoff.Post(std::move(report));
}

void TorvanCmdThread::Execute()
{
    DialogueOutput output(*this);
    TorvanCmdDialogue dialogue(output);
    std::string read;
    while (!m_terminated) {
        read.clear();
        {
            std::lock_guard<std::mutex> lock(m_portMutex);
            // A failed read is fed as "", like a pass that read nothing, so the dialogue still
            // runs on each pass.
            if (m_port->IsOpen() && !m_port->ReadAvailable(read))
                read.clear();
        }
        // Feed runs outside the port lock, because its Send reaches Write, which takes that mutex
        // again.
        dialogue.Feed(read);

        std::unique_lock<std::mutex> lock(m_wakeMutex);
        m_wake.wait_for(lock, PassInterval, [this] { return m_terminated.load(); });
    }
}
