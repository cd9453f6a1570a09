#pragma once

#include "widgets/TFadedDialog.h"

#include <cstdint>

class QLabel;
class TImageButton;

// The OK/Cancel question. One object serves one showing; its creator deletes it.
//
// Polled use: ShowPrompt returns at once; the caller reads ModalResult (0 while open,
// 1 OK, 2 Cancel) while processing events. Modal use: ShowPromptModal returns 1 or 2.
// Escape and a close by the window system count as Cancel, so no poller waits for ever.
// The dialog fades out before it hides: when ModalResult turns non-zero the caller
// sees it only after the fade-out, inside the same event processing.
class TPromptForm : public TFadedDialog
{
    Q_OBJECT

public:
    // The fade mode goes to the dialog's fade; callers pass 2 (over a dimmed backdrop).
    TPromptForm(QWidget *owner, int32_t fadeMode);
    ~TPromptForm() override;

    void ShowPrompt(const QString &text);
    int ShowPromptModal(const QString &text);

    bool IsModalPrompt() const { return m_modal; }

    void OkButtonClick();
    void CancelButtonClick();

private:
    QLabel *m_message = nullptr;
    TImageButton *m_okButton = nullptr;
    TImageButton *m_cancelButton = nullptr;
    bool m_modal = false;
};

// The two ways the screens ask a question; both return 1 (OK) or 2 (Cancel).
// Polled: the dialog is shown without blocking and its result read in a loop that keeps
// processing events (timer ticks and other handlers run meanwhile), 1 ms apart.
int ShowPolledPrompt(const QString &text);
// Modal: the dialog's own modal loop.
int ShowModalPrompt(const QString &text);
