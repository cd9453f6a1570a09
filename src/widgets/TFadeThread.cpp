/*
 * Fades a widget in or out from a one-millisecond timer on the user-interface thread and, in mode
 * 2, dims what lies behind it with a TFadeBackdrop. FadeIn and FadeOut set the direction and start
 * the timer. Each Step moves the form alpha by 10, in mode 2 also moving the backdrop alpha up to
 * 128 or down to 0. ApplyFormAlpha then turns the form alpha into window opacity or a graphics
 * effect. The main window stored by SetMainWindow is shared by every fade and hosts the backdrop.
 * FadeOutAndWait spins the event loop until Done, counted in a global that AnyWaiting reads.
 */
#include "widgets/TFadeThread.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <chrono>
#include <thread>

namespace {

constexpr int AlphaStep = 10;
constexpr int BackdropRest = 128;

// Test platforms that have no window stacking or opacity warn on every such call.
bool HeadlessPlatform()
{
    // Computed once, on the first call; the platform name does not change during a run.
    static const bool headless = QGuiApplication::platformName() == QLatin1String("offscreen") ||
                                 QGuiApplication::platformName() == QLatin1String("minimal");
    return headless;
}

QPointer<QWidget> &MainWindowSlot()
{
    // A QPointer, so a main window that has been deleted reads as null and later backdrops become
    // screen-sized windows.
    static QPointer<QWidget> mainWindow;
    return mainWindow;
}

} // namespace

TFadeThread::TFadeThread(bool createSuspended, int32_t fadeMode, QWidget *form)
    : m_form(form), m_mode(fadeMode)
{
    // A timer on the user-interface thread idles while Done, so a running and a
    // suspended fade behave alike.
    (void)createSuspended;
    m_timer.setInterval(1);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &TFadeThread::Step);
    // With blending on and m_formAlpha at 0, the form is made fully transparent before any fade
    // starts.
    ApplyFormAlpha();
}

TFadeThread::~TFadeThread()
{
    m_timer.stop();
    DeleteBackdrop();
}

void TFadeThread::FadeIn()
{
    Start(true);
}

void TFadeThread::FadeOut()
{
    Start(false);
}

void TFadeThread::Start(bool fadeIn)
{
    m_blending = true;
    ApplyFormAlpha();
    m_fadeIn = fadeIn;
    Done = false;
    // An already running timer is left alone, so a call in the middle of a fade only turns its
    // direction.
    if (!m_timer.isActive())
        m_timer.start();
}

namespace {
int g_waiting = 0; // user-interface thread only
}

bool TFadeThread::AnyWaiting()
{
    return g_waiting > 0;
}

void TFadeThread::FadeOutAndWait()
{
    FadeOut();
    ++g_waiting;
    // The timer's steps run only inside processEvents, so without it Done would never turn true;
    // handlers may be re-entered during the wait.
    while (!Done) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    --g_waiting;
}

void TFadeThread::Step()
{
    if (Done) {
        m_timer.stop();
        return;
    }
    const bool dimmed = m_mode == 2;
    if (m_fadeIn) {
        if (dimmed) {
            if (!m_backdrop)
                CreateBackdrop();
            if (m_backdrop) {
                const int a = m_backdrop->Alpha();
                m_backdrop->SetAlpha(a < BackdropRest ? a + AlphaStep : BackdropRest);
            }
        }
        // Fading in from 0: the alpha goes 10, 20 … 250, then the 26th step sets 255, ends
        // blending and sets Done.
        if (m_formAlpha < 250) {
            m_formAlpha += AlphaStep;
        } else {
            m_formAlpha = 255;
            m_blending = false;
            Done = true;
        }
    } else {
        if (dimmed && m_backdrop) {
            const int a = m_backdrop->Alpha();
            m_backdrop->SetAlpha(a <= AlphaStep ? 0 : a - AlphaStep);
        }
        // Fading out from 255: 245, 235 … 15, 5, then the step at 5 sets 0, ends the fade and
        // deletes the backdrop; blending stays on, so the form stays transparent.
        if (m_formAlpha > AlphaStep) {
            m_formAlpha -= AlphaStep;
        } else {
            m_formAlpha = 0;
            Done = true;
            DeleteBackdrop();
        }
    }
    ApplyFormAlpha();
    if (Done)
        m_timer.stop();
}

QWidget *TFadeThread::Backdrop() const
{
    return m_backdrop.data();
}

int TFadeThread::BackdropAlpha() const
{
    return m_backdrop ? m_backdrop->Alpha() : 0;
}

void TFadeThread::SetMainWindow(QWidget *mainWindow)
{
    MainWindowSlot() = mainWindow;
}

QWidget *TFadeThread::MainWindow()
{
    return MainWindowSlot().data();
}

void TFadeThread::ApplyFormAlpha()
{
    QWidget *form = m_form.data();
    if (form == nullptr)
        return;
    // With blending off the form is fully opaque, whatever m_formAlpha holds.
    const qreal opacity = m_blending ? m_formAlpha / 255.0 : 1.0;
    // Top-level windows fade by window opacity; child widgets go through the opacity effect below.
    if (form->isWindow()) {
        // The alpha is kept here all the same.
        if (!(HeadlessPlatform() && form->testAttribute(Qt::WA_WState_Created)))
            form->setWindowOpacity(opacity);
        return;
    }
    if (!m_blending) {
        // Only an opacity effect is removed; any other graphics effect on the form stays.
        if (qobject_cast<QGraphicsOpacityEffect *>(form->graphicsEffect()) != nullptr)
            form->setGraphicsEffect(nullptr);
        return;
    }
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(form->graphicsEffect());
    if (effect == nullptr) {
        effect = new QGraphicsOpacityEffect(form);
        form->setGraphicsEffect(effect); // the form owns it from here
    }
    effect->setOpacity(opacity);
}

void TFadeThread::CreateBackdrop()
{
    QWidget *host = MainWindow();
    // A form that is itself the main window cannot sit above a child of itself, so its backdrop
    // becomes a screen-sized window.
    if (host == m_form.data())
        host = nullptr;
    m_backdrop = new TFadeBackdrop(host);
    m_backdrop->show();
    const bool stacking = !HeadlessPlatform();
    // Backdrop first, then the form, so the form ends up above its backdrop; top-level windows are
    // not raised on headless platforms.
    if (!m_backdrop->isWindow() || stacking)
        m_backdrop->raise();
    if (QWidget *form = m_form.data()) {
        if (!form->isWindow() || stacking)
            form->raise();
        if (form->isWindow() && form->isVisible())
            form->activateWindow();
    }
}

void TFadeThread::DeleteBackdrop()
{
    // Through the QPointer this is null, and the delete does nothing, if the backdrop was already
    // destroyed with its host.
    delete m_backdrop.data();
    m_backdrop = nullptr;
}

// With a host the backdrop is a plain child; without one it is a frameless window that takes no
// focus and is see-through where unpainted.
TFadeBackdrop::TFadeBackdrop(QWidget *host)
    : QWidget(host, host != nullptr ? Qt::Widget
                                    : Qt::Window | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("FadeBackdrop"));
    setAttribute(Qt::WA_AcceptTouchEvents);
    setFocusPolicy(Qt::StrongFocus);
    if (host != nullptr) {
        setGeometry(host->rect());
        // eventFilter then keeps the backdrop the size of the host after each of the host's
        // resizes.
        host->installEventFilter(this);
    } else {
        setAttribute(Qt::WA_TranslucentBackground);
        if (QScreen *screen = QGuiApplication::primaryScreen())
            setGeometry(screen->geometry());
    }
}

void TFadeBackdrop::SetAlpha(int alpha)
{
    // An unchanged alpha causes no repaint.
    if (alpha == m_alpha)
        return;
    m_alpha = alpha;
    update();
}

bool TFadeBackdrop::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::ContextMenu:
        // Nothing under the backdrop may be reached, also not by Tab.
        event->accept();
        return true;
    case QEvent::Show:
        // Keys typed into the main window land here instead of its focused control.
        if (parentWidget() != nullptr)
            setFocus(Qt::OtherFocusReason);
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

bool TFadeBackdrop::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void TFadeBackdrop::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, m_alpha));
}
