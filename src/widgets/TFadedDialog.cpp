#include "widgets/TFadedDialog.h"

#include "core/CKytTouchCtrl.h"
#include "core/UiFonts.h"
#include "core/WidgetPlacement.h"
#include "widgets/TFadeThread.h"
#include "widgets/TPicture.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QShowEvent>

namespace {

// The window is larger than its face by the room of a drop shadow it no longer has; that
// room stays out of sight (see the mask below).
constexpr int ShadowOffset = 8;
constexpr int BorderWidth = 2;
const QColor BorderColour(0x1F, 0x4E, 0x8C);

// The face with a plain border drawn inside its edge, under the controls.
class FacePanel final : public QFrame
{
public:
    using QFrame::QFrame;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QFrame::paintEvent(event);
        QPainter painter(this);
        const qreal half = BorderWidth / 2.0;
        painter.setPen(QPen(BorderColour, BorderWidth));
        painter.drawRect(QRectF(rect()).adjusted(half, half, -half, -half));
    }
};

QFrame *MakePanel(QWidget *parent, const char *name, const QRect &geometry, const QColor &colour)
{
    auto *panel = new FacePanel(parent);
    panel->setObjectName(QLatin1String(name));
    panel->setGeometry(geometry);
    panel->setFrameShape(QFrame::NoFrame);
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, colour);
    panel->setPalette(palette);
    return panel;
}

} // namespace

TFadedDialog::TFadedDialog(QWidget *owner, const QString &objectName, const QSize &clientSize,
                           int32_t fadeMode)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(objectName);
    // Only the panels show; the rest of the window is see-through.
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(clientSize);
    setFont(UiFonts::Tahoma(16));

    // No shadow panel behind the face: without a compositor the window system shows the
    // see-through rest of the window black, and with one a hard black band reads as a fault.
    // The window shows its face alone, with a plain border, the same with and without one.
    // The face sits in the middle of the window, so that centring the window centres it.
    const QSize panel = clientSize - QSize(2 * ShadowOffset, ShadowOffset + 5);
    const QPoint at((clientSize.width() - panel.width()) / 2, (clientSize.height() - panel.height()) / 2);
    m_front = MakePanel(this, "Panel1", QRect(at, panel), QColor(0xf4, 0xf4, 0xf4));
    // Shaped to its face where there is a window system to shape it (the offscreen one has none).
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        setMask(QRegion(m_front->geometry()));
    CKytTouchCtrl::Instance().RegisterWindow(m_front);

    m_fade = std::make_unique<TFadeThread>(true, fadeMode, this);
}

TFadedDialog::~TFadedDialog() = default;

void TFadedDialog::reject()
{
    // A plain dialog would end with 0, which a poller takes for "still open".
    if (m_escapeResult != 0)
        done(m_escapeResult);
}

void TFadedDialog::EndForProgramClose()
{
    // A dialog may refuse Escape while it finishes something (reject() overridden); one
    // that never takes Escape must still not keep the program alive.
    if (m_escapeResult != 0)
        reject();
    else
        done(ResultProgramEnd);
}

void TFadedDialog::done(int result)
{
    // Clicks and keys arrive while the fade-out processes events; the first close wins.
    if (m_closing || m_closed || result == 0)
        return;
    m_closing = true;
    m_modalResult = result;
    if (m_fade) {
        m_fade->FadeOutAndWait();
        m_fade.reset();
    }
    m_closed = true;
    QDialog::done(result);
    m_closing = false;
    Closed();
}

void TFadedDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    CentreOnScreen(this);
    if (m_fade)
        m_fade->FadeIn();
}

QLabel *TFadedDialog::AddMessageFace(const QRect &messageGeometry)
{
    auto *icon = new TPicture(QStringLiteral("PNG_PROMPT_ICON"), m_front);
    icon->setObjectName(QStringLiteral("Image1"));
    icon->setGeometry(8, 8, 65, 65);

    auto *message = new QLabel(m_front);
    message->setObjectName(QStringLiteral("PromptMessageLabel"));
    message->setGeometry(messageGeometry);
    message->setWordWrap(true);
    message->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    message->setTextFormat(Qt::PlainText);
    message->setFont(UiFonts::Tahoma(24));
    return message;
}
