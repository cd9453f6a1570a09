#pragma once

#include <QDialog>

#include <cstdint>
#include <memory>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class TFadeThread;
class TorvanCmdCtrl;

// The control-mode dialog: status line, progress, the four control modes, Save and
// Abort. Closes with 1 after a completed change and 3 on Abort (also on Escape or a
// close by the window system, which a plain dialog would end with 0).
class TResetCmdForm : public QDialog
{
    Q_OBJECT

public:
    enum Result { ResultDone = 1, ResultAbort = 3 };

    TResetCmdForm(QWidget *owner, TorvanCmdCtrl *controller);
    ~TResetCmdForm() override;

    void SetProgress(int32_t position);
    void SetStatusText(const QString &text);
    void EnablePointTimer(bool on);
    void PressTypeButton(int32_t type);
    // TypeGroupBox and SaveButton together.
    void EnableTypeChoice(bool on);
    void SetDone();

    // The dots timer's tick: the switch-on text with 0 to 6 dots.
    void PointTimerTimer();
    void SaveButtonClick();

    void done(int result) override;
    void reject() override;

    bool IsPointTimerActive() const;
    int DotCount() const { return m_dotCount; }
    TFadeThread *FadeThread() const { return m_fade.get(); }

protected:
    void showEvent(QShowEvent *event) override;

private:

    TorvanCmdCtrl *m_controller;
    std::unique_ptr<TFadeThread> m_fade;
    int32_t m_dotCount = 0;
    bool m_inPointTimer = false;
    bool m_closing = false;
    bool m_closed = false;

    QLabel *m_mainLabel = nullptr;
    QProgressBar *m_progressBar = nullptr;
    QPushButton *m_abortButton = nullptr;
    QPushButton *m_saveButton = nullptr;
    QGroupBox *m_typeGroupBox = nullptr;
    QButtonGroup *m_typeButtons = nullptr;
    QTimer *m_pointTimer = nullptr;
};
