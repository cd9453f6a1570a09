#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdint>

class TFadeBackdrop;

// Fades one window in or out by its alpha value (0 invisible .. 255 opaque), 10 per
// step, one step each millisecond. Every step runs on the user-interface thread from a
// timer, so steps happen only while that thread processes events (a modal loop, a
// polling wait, the main loop). The name is historical: there is no thread of its own.
//
// Mode 2 (a dialog) also darkens everything behind the dialog with a backdrop: a child
// overlay of the main window that paints black at its own alpha (up to 128) and takes
// every input meant for what lies under it. Any other mode fades the window alone.
//
// Child widgets (pages) fade through a QGraphicsOpacityEffect, top-level windows
// through their window opacity. "Alpha blending off" means neither is in force.
class TFadeThread : public QObject
{
    Q_OBJECT

public:
    // The window gets alpha blending with alpha 0: it stays invisible until faded in.
    // Nothing runs until FadeIn or FadeOut, whether created suspended or not.
    TFadeThread(bool createSuspended, int32_t fadeMode, QWidget *form);
    ~TFadeThread() override;

    TFadeThread(const TFadeThread &) = delete;
    TFadeThread &operator=(const TFadeThread &) = delete;

    // Either takes over from the current alpha values, also in the middle of a fade.
    void FadeIn();
    void FadeOut();

    // The closing sequence of a faded dialog: fade out and wait, processing events
    // and sleeping 1 ms between looks, until the fade is done.
    void FadeOutAndWait();
    // True while some FadeOutAndWait processes events: the page or dialog that waits is
    // still inside its own handler, so nothing may delete it until the wait returns.
    static bool AnyWaiting();

    // One fade step; the timer calls it. Does nothing once Done.
    void Step();

    // True when no fade step is pending.
    bool Done = true;

    int32_t Mode() const { return m_mode; }
    bool FadingIn() const { return m_fadeIn; }
    QWidget *Form() const { return m_form.data(); }
    int FormAlpha() const { return m_formAlpha; }
    bool AlphaBlending() const { return m_blending; }
    // Null outside a mode-2 fade.
    QWidget *Backdrop() const;
    int BackdropAlpha() const;

    // The window that mode-2 backdrops cover; without one a backdrop is a frameless
    // window over the whole screen. The application sets its main window at start.
    static void SetMainWindow(QWidget *mainWindow);
    static QWidget *MainWindow();

private:
    void Start(bool fadeIn);
    void ApplyFormAlpha();
    void CreateBackdrop();
    void DeleteBackdrop();

    QPointer<QWidget> m_form;
    int32_t m_mode;
    bool m_fadeIn = true;
    bool m_blending = true;
    int m_formAlpha = 0;
    QPointer<TFadeBackdrop> m_backdrop;
    QTimer m_timer;
};

// The black, input-swallowing overlay behind a mode-2 dialog.
class TFadeBackdrop : public QWidget
{
    Q_OBJECT

public:
    // A child covering the host, or with no host a frameless window over the screen.
    explicit TFadeBackdrop(QWidget *host);

    void SetAlpha(int alpha);
    int Alpha() const { return m_alpha; }

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    int m_alpha = 0;
};
