#pragma once

#include "widgets/TFadedDialog.h"

#include <cstdint>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class TorvanCmdCtrl;

// The control-mode dialog: status line, progress, the four control modes, Save and
// Abort. Closes with 1 after a completed change and 3 on Abort (also on Escape or a
// close by the window system, which a plain dialog would end with 0).
class TResetCmdForm : public TFadedDialog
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

private:
    TorvanCmdCtrl *m_controller;
    int32_t m_dotCount = 0;
    bool m_inPointTimer = false;

    QLabel *m_mainLabel = nullptr;
    QProgressBar *m_progressBar = nullptr;
    QPushButton *m_abortButton = nullptr;
    QPushButton *m_saveButton = nullptr;
    QGroupBox *m_typeGroupBox = nullptr;
    QButtonGroup *m_typeButtons = nullptr;
    QTimer *m_pointTimer = nullptr;
};
