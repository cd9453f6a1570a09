#include "widgets/TFadedDialog.h"

#include "core/CKytTouchCtrl.h"
#include "core/UiFonts.h"
#include "core/WidgetPlacement.h"
#include "widgets/TFadeThread.h"
#include "widgets/TPicture.h"

#include <QFrame>
#include <QLabel>
#include <QShowEvent>

namespace {

constexpr int ShadowOffset = 8;

QFrame *MakePanel(QWidget *parent, const char *name, const QRect &geometry, const QColor &colour)
{
    auto *panel = new QFrame(parent);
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

    const QSize panel = clientSize - QSize(2 * ShadowOffset, ShadowOffset + 5);
    MakePanel(this, "Panel2", QRect(QPoint(ShadowOffset, ShadowOffset), panel), Qt::black);
    m_front = MakePanel(this, "Panel1", QRect(QPoint(0, 0), panel), QColor(0xf4, 0xf4, 0xf4));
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
