/*
 * Builds a frameless OK/Cancel prompt from two stacked panels, an icon, a word-wrapped message and
 * two image buttons. Every way of closing goes through done, which records the first result, fades
 * the window out and waits, drops the fade object and then closes the dialog. Because the result
 * is stored before the fade-out starts, later close attempts are turned away by done's guard.
 * Showing the form calls FormShow, which centres the window and fades it in while the fade object
 * still exists.
 */
#include "screens/TPromptForm.h"

#include "core/WidgetPlacement.h"

#include "screens/DialogImages.h"
#include "screens/TFadeThread.h"
#include "screens/TImageButton.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QShowEvent>

namespace {

// The values ModalResult reports; ResultNone means no close has happened yet, and done uses it as
// half of its guard.
enum Result { ResultNone = 0, ResultOk = 1, ResultCancel = 2 };

// Makes a borderless child frame that fills its background; with a null colour it keeps the
// palette it inherits.
QFrame *MakePanel(QWidget *parent, const char *name, const QRect &geometry, const QColor *colour)
{
    auto *panel = new QFrame(parent);
    panel->setObjectName(QLatin1String(name));
    panel->setGeometry(geometry);
    panel->setFrameShape(QFrame::NoFrame);
    panel->setAutoFillBackground(true);
    if (colour != nullptr) {
        QPalette palette = panel->palette();
        palette.setColor(QPalette::Window, *colour);
        panel->setPalette(palette);
    }
    return panel;
}

} // namespace

TPromptForm::TPromptForm(QWidget *owner, int32_t fadeMode)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("PromptForm"));
    // Only the panels show; the rest of the window is see-through.
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(633, 302);

    const QColor black(Qt::black);
    // The black panel is created first, so the face panel made next stacks above it. Offset by 8
    // pixels, it shows only as a strip along the face's right and bottom edges, like a shadow.
    MakePanel(this, "Panel2", QRect(8, 8, 617, 289), &black);
    QFrame *face = MakePanel(this, "Panel1", QRect(0, 0, 617, 289), nullptr);

    auto *icon = new QLabel(face);
    icon->setObjectName(QStringLiteral("Image1"));
    icon->setGeometry(8, 8, 65, 65);
    icon->setPixmap(DialogImages::Load(QStringLiteral("PNG_PROMPT_ICON")));

    m_message = new QLabel(face);
    m_message->setObjectName(QStringLiteral("PromptMessageLabel"));
    m_message->setGeometry(88, 8, 497, 131);
    m_message->setWordWrap(true);
    m_message->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(24);
    m_message->setFont(font);

    m_okButton = new TImageButton(face);
    m_okButton->setObjectName(QStringLiteral("OkButton"));
    m_okButton->setGeometry(168, 145, 128, 128);
    m_okButton->LoadPicture(QStringLiteral("PNG_OK_UP"));
    m_cancelButton = new TImageButton(face);
    m_cancelButton->setObjectName(QStringLiteral("CancelButton"));
    m_cancelButton->setGeometry(304, 144, 128, 128);
    m_cancelButton->LoadPicture(QStringLiteral("PNG_CANCEL_UP"));

    connect(m_okButton, &TImageButton::MouseDown, this, &TPromptForm::OkButtonMouseDown);
    connect(m_okButton, &TImageButton::MouseUp, this, &TPromptForm::OkButtonMouseUp);
    connect(m_okButton, &TImageButton::Clicked, this, &TPromptForm::OkButtonClick);
    connect(m_cancelButton, &TImageButton::MouseDown, this, &TPromptForm::CancelButtonMouseDown);
    connect(m_cancelButton, &TImageButton::MouseUp, this, &TPromptForm::CancelButtonMouseUp);
    connect(m_cancelButton, &TImageButton::Clicked, this, &TPromptForm::CancelButtonClick);

    // The form owns the fade object, and done resets it after the fade-out. That makes
    // FadeThread() return null and stops FormShow from fading in again.
    m_fade = std::make_unique<TFadeThread>(true, fadeMode, this);
}

TPromptForm::~TPromptForm() = default;

void TPromptForm::ShowPrompt(const QString &text)
{
    m_message->setText(text);
    m_modal = false;
    setModal(false);
    show();
}

int TPromptForm::ShowPromptModal(const QString &text)
{
    m_message->setText(text);
    m_modal = true;
    // exec returns only after done has run, and by then m_modalResult already holds the value done
    // was given.
    exec();
    return m_modalResult;
}

void TPromptForm::OkButtonClick()
{
    done(ResultOk);
}

void TPromptForm::CancelButtonClick()
{
    done(ResultCancel);
}

void TPromptForm::OkButtonMouseDown()
{
    m_okButton->LoadPicture(QStringLiteral("PNG_OK_DOWN"));
}

void TPromptForm::OkButtonMouseUp()
{
    m_okButton->LoadPicture(QStringLiteral("PNG_OK_UP"));
}

void TPromptForm::CancelButtonMouseDown()
{
    m_cancelButton->LoadPicture(QStringLiteral("PNG_CANCEL_DOWN"));
}

void TPromptForm::CancelButtonMouseUp()
{
    m_cancelButton->LoadPicture(QStringLiteral("PNG_CANCEL_UP"));
}

void TPromptForm::reject()
{
    // Escape and the window system's close: a plain QDialog would end with 0, which a
    // poller takes for "still open".
    done(ResultCancel);
}

void TPromptForm::done(int result)
{
    // Clicks and keys arrive while the fade-out processes events; the first close wins.
    if (m_closing || m_modalResult != ResultNone)
        return;
    // m_closing covers the time until QDialog::done returns, while m_modalResult keeps every later
    // close away for good, so one object closes only once.
    m_closing = true;
    m_modalResult = result;
    if (m_fade) {
        m_fade->FadeOutAndWait();
        m_fade.reset();
    }
    // The value passed on is the one just stored, so exec's return value and ModalResult agree.
    QDialog::done(result);
    m_closing = false;
}

void TPromptForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, such as a restore after minimising; only
    // shows the program asks for centre the window and fade it in.
    if (!event->spontaneous())
        FormShow();
}

void TPromptForm::FormShow()
{
    CentreOnScreen(this);
    if (m_fade)
        m_fade->FadeIn();
}
