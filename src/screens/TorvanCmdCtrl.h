#pragma once

#include "ergometer/TorvanCmdThread.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QObject;
class TResetCmdForm;
class TorvanCmdTexts;

// The control-mode tool: reads which kind of device drives the ergometer over its
// service console and changes it. Owns one console thread for the port and the dialog;
// lives for one use (create, ShowDialog, delete). Everything here runs on the
// user-interface thread.
class TorvanCmdCtrl final : public TorvanCmdReports
{
public:
    // Waits between the reboot countdown's steps; tests pass one that does not wait.
    using Pause = std::function<void(std::chrono::milliseconds)>;

    explicit TorvanCmdCtrl(int32_t comPort, const TorvanCmdTexts *texts = nullptr);
    ~TorvanCmdCtrl() override;

    TorvanCmdCtrl(const TorvanCmdCtrl &) = delete;
    TorvanCmdCtrl &operator=(const TorvanCmdCtrl &) = delete;

    // Modal: 1 after a completed change, 3 after Abort.
    int ShowDialog();

    void SetProgress(int32_t position) override;
    void SetStatusText(const QString &text) override;
    void EnablePointTimer(bool on) override;
    void ErgometerFound(TorvanCmdThread *thread) override;
    void CommandTypeRead(int32_t type) override;

    // Sends the new control mode, saves it, reboots the ergometer and closes the
    // dialog with 1 after a ten-step countdown. Called by the dialog's Save.
    void SendNewCommandType(int32_t type);

    void SetPause(Pause pause) { m_pause = std::move(pause); }
    // The default pause keeps the window painted (events but user input are handled).
    static void ProcessingPause(std::chrono::milliseconds duration);

    TResetCmdForm *Dialog() const { return m_dialog.get(); }
    const TorvanCmdTexts &Texts() const { return m_texts; }
    TorvanCmdThread *AnsweringThread() const { return m_answeringThread; }
    const std::vector<std::unique_ptr<TorvanCmdThread>> &Threads() const { return m_threads; }
    bool IsSaving() const { return m_saving; }

private:

    const TorvanCmdTexts &m_texts;
    std::vector<int32_t> m_ports;
    // The receiver of the threads' queued reports; deleting it drops those pending.
    std::unique_ptr<QObject> m_reportContext;
    std::unique_ptr<TResetCmdForm> m_dialog;
    std::vector<std::unique_ptr<TorvanCmdThread>> m_threads;
    TorvanCmdThread *m_answeringThread = nullptr;
    bool m_saving = false;
    Pause m_pause = &TorvanCmdCtrl::ProcessingPause;
};
