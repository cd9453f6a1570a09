#pragma once

#include <QDialog>

#include <cstdint>
#include <memory>

class QLabel;
class TFadeThread;
class TImageButton;

// The OK/Cancel question. One object serves one showing; its creator deletes it.
//
// Polled use: ShowPrompt returns at once; the caller reads ModalResult (0 while open,
// 1 OK, 2 Cancel) while processing events. Modal use: ShowPromptModal returns 1 or 2.
// Escape and a close by the window system count as Cancel, so no poller waits for ever.
// The dialog fades out before it hides: when ModalResult turns non-zero the caller
// sees it only after the fade-out, inside the same event processing.
class TPromptForm : public QDialog
{
    Q_OBJECT

public:
    // The fade mode goes to the dialog's fade; callers pass 2 (over a dimmed backdrop).
    TPromptForm(QWidget *owner, int32_t fadeMode);
    ~TPromptForm() override;

    void ShowPrompt(const QString &text);
    int ShowPromptModal(const QString &text);

    int ModalResult() const { return m_modalResult; }
    bool IsModalPrompt() const { return m_modal; }
    // Null once the dialog has closed.
    TFadeThread *FadeThread() const { return m_fade.get(); }

    void OkButtonClick();
    void CancelButtonClick();
    void OkButtonMouseDown();
    void OkButtonMouseUp();
    void CancelButtonMouseDown();
    void CancelButtonMouseUp();

    void done(int result) override;
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();

    QLabel *m_message = nullptr;
    TImageButton *m_okButton = nullptr;
    TImageButton *m_cancelButton = nullptr;
    std::unique_ptr<TFadeThread> m_fade;
    int m_modalResult = 0;
    bool m_modal = false;
    bool m_closing = false;
};
