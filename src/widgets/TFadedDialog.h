#pragma once

#include <QDialog>

#include <cstdint>
#include <memory>

class QFrame;
class QLabel;
class TFadeThread;

// The look and the closing of the faded dialogs: a borderless window of which only the
// front panel shows, with a plain border (the window is masked to it); centred on the
// screen; fading in over a dimmed backdrop when shown and out before it closes. Each
// object serves one showing.
//
// The result (ModalResult) is 0 while open; the first non-zero one given to done() wins,
// also over clicks and keys that arrive during the fade-out. Escape and the window
// system's close give EscapeResult, which a dialog sets (0: they do nothing). The
// program's end closes every dialog, also one that Escape cannot close.
class TFadedDialog : public QDialog
{
    Q_OBJECT

public:
    // objectName: the form's name ("PromptForm"); clientSize: the whole window.
    TFadedDialog(QWidget *owner, const QString &objectName, const QSize &clientSize, int32_t fadeMode = 2);
    ~TFadedDialog() override;

    // Where the dialog's controls go; registered for touch here already.
    QFrame *FrontPanel() const { return m_front; }
    // Null once the dialog has closed.
    TFadeThread *FadeThread() const { return m_fade.get(); }
    int ModalResult() const { return m_modalResult; }
    bool IsClosed() const { return m_closed; }

    // Fades out (processing events meanwhile), then closes with the result.
    void done(int result) override;
    void reject() override;
    // The program is ending (a signal, the main window's close): as Escape, and with
    // ResultProgramEnd where Escape does nothing.
    void EndForProgramClose();

    static constexpr int ResultProgramEnd = -1;

protected:
    void SetEscapeResult(int result) { m_escapeResult = result; }
    // The message dialogs' face: the dialog icon at the top left and a wrapping plain-text
    // message label (objectName "PromptMessageLabel") at the given place on the front panel.
    QLabel *AddMessageFace(const QRect &messageGeometry);
    void showEvent(QShowEvent *event) override;
    // Runs once the dialog has closed, after the fade-out.
    virtual void Closed() {}

private:
    QFrame *m_front = nullptr;
    std::unique_ptr<TFadeThread> m_fade;
    int m_modalResult = 0;
    int m_escapeResult = 2;
    bool m_closing = false;
    bool m_closed = false;
};
