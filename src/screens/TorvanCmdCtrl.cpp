/*
 * Drives the control-mode change. One console thread per port reports through the TorvanCmdReports
 * callbacks, which feed the reset dialog's progress, status and type buttons. When a thread finds
 * the ergometer, the others are stopped and that thread becomes the only one written to; reading
 * the current command type enables the choice. SendNewCommandType sets m_saving, writes the type,
 * save and reboot lines, runs a ten-step countdown through the pause function and closes the
 * dialog; from then on the report callbacks are ignored. The destructor asks every thread to stop
 * before joining any, and drops queued reports before freeing the threads and the dialog.
 */
#include "screens/TorvanCmdCtrl.h"

#include "screens/TResetCmdForm.h"
#include "ergometer/TorvanCmdTexts.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>

#include <exception>
#include <thread>

namespace {

// A missing text leaves the status blank rather than stopping the change half-way.
template <class Lookup>
QString Guarded(Lookup lookup)
{
    try {
        return lookup();
    } catch (const std::exception &) {
        return QString();
    }
}

} // namespace

TorvanCmdCtrl::TorvanCmdCtrl(int32_t comPort, const TorvanCmdTexts *texts)
    : m_texts(texts != nullptr ? *texts : TorvanCmdTexts::Translation()),
      m_ports{comPort},
      m_reportContext(std::make_unique<QObject>()),
      m_dialog(std::make_unique<TResetCmdForm>(nullptr, this))
{
    // m_ports holds only the constructor's port, so exactly one thread is made here.
    for (int32_t port : m_ports)
        m_threads.push_back(std::make_unique<TorvanCmdThread>(*this, m_reportContext.get(), m_texts, port));
}

TorvanCmdCtrl::~TorvanCmdCtrl()
{
    // All threads are asked to stop first and then waited for, so they wind down together instead
    // of one wait after another.
    for (auto &thread : m_threads)
        thread->Terminate();
    for (auto &thread : m_threads) {
        thread->WaitFor();
        thread->ClosePort();
    }
    // No thread posts any more: drop what is still queued before the threads go.
    m_reportContext.reset();
    m_threads.clear();
    m_dialog.reset();
}

int TorvanCmdCtrl::ShowDialog()
{
    return m_dialog->exec();
}

void TorvanCmdCtrl::SetProgress(int32_t position)
{
    if (!m_saving)
        m_dialog->SetProgress(position);
}

void TorvanCmdCtrl::SetStatusText(const QString &text)
{
    if (!m_saving)
        m_dialog->SetStatusText(text);
}

void TorvanCmdCtrl::EnablePointTimer(bool on)
{
    if (!m_saving)
        m_dialog->EnablePointTimer(on);
}

void TorvanCmdCtrl::ErgometerFound(TorvanCmdThread *thread)
{
    if (m_saving)
        return;
    // This thread is the one SendNewCommandType writes to; while it stays null, the change only
    // runs the countdown.
    m_answeringThread = thread;
    m_dialog->EnablePointTimer(false);
    for (auto &other : m_threads) {
        if (other.get() != thread)
            other->Terminate();
    }
}

void TorvanCmdCtrl::CommandTypeRead(int32_t type)
{
    // The console echoes our own "env cmdtype=..." after Save: not a reading.
    if (m_saving)
        return;
    m_dialog->EnableTypeChoice(true);
    m_dialog->PressTypeButton(type);
    m_dialog->SetStatusText(
        Guarded([this] { return m_texts.GetText(QStringLiteral("TorvanControls"), QStringLiteral("_SetNewCommand")); }));
}

void TorvanCmdCtrl::SendNewCommandType(int32_t type)
{
    if (m_saving)
        return;
    m_saving = true;
    m_dialog->SetStatusText(
        Guarded([this] { return m_texts.GetText(QStringLiteral("TorvanControls"), QStringLiteral("_SendNewCommand")); }));

    TorvanCmdThread *thread = m_answeringThread;
    if (thread != nullptr) {
        // Write failures are not reported: the countdown runs all the same.
        thread->Write(TorvanCmdDialogue::SetCommandTypeLine(type));
        thread->Write(TorvanCmdDialogue::SaveLine);
        thread->Write(TorvanCmdDialogue::RebootLine);
        m_pause(std::chrono::milliseconds(100));
        thread->Terminate();
    }

    m_dialog->EnableTypeChoice(false);
    m_dialog->SetProgress(0);
    m_dialog->SetStatusText(
        Guarded([this] { return m_texts.GetText(QStringLiteral("TorvanControls"), QStringLiteral("_RebootErgometer")); }));
    // The dialog shows 0, then 0 to 9 after ten 1-s pauses, about 10 s with the default pause; it
    // never reaches 10 before SetDone.
    for (int step = 0; step < 10; ++step) {
        m_pause(std::chrono::milliseconds(1000));
        m_dialog->SetProgress(step);
    }

    if (thread != nullptr) {
        thread->WaitFor();
        thread->ClosePort();
    }
    m_dialog->SetDone();
}

void TorvanCmdCtrl::ProcessingPause(std::chrono::milliseconds duration)
{
    QElapsedTimer clock;
    clock.start();
    // Events are handled and then the thread sleeps at most 10 ms at a time, so a 100 ms pause
    // wakes about ten times; user input stays queued, so the dialog's buttons cannot act during
    // the wait.
    while (clock.elapsed() < duration.count()) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        const qint64 left = duration.count() - clock.elapsed();
        if (left > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(std::min<qint64>(left, 10)));
    }
}
