/*
 * Builds a non-modal message dialog with one OK picture button that deletes itself. OK ends it
 * with result 1, and Escape is given the same result. When the base dialog calls its Closed hook,
 * the form queues deleteLater, so the object goes away once control is back in the event loop.
 */
#include "widgets/TNotificationForm.h"

#include "widgets/TImageButton.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>

TNotificationForm::TNotificationForm(QWidget *owner)
    : TFadedDialog(owner, QStringLiteral("NotificationForm"), QSize(630, 309))
{
    setWindowTitle(QGuiApplication::applicationDisplayName());
    QFrame *face = FrontPanel();

    m_message = AddMessageFace(QRect(88, 7, 504, 131));

    m_okButton = new TImageButton(face);
    m_okButton->setObjectName(QStringLiteral("OkButton"));
    m_okButton->setGeometry(245, 144, 128, 128);
    m_okButton->SetPictures(QStringLiteral("PNG_OK"));
    connect(m_okButton, &TImageButton::Clicked, this, &TNotificationForm::OkButtonClick);

    // There is nothing to refuse: Escape and the close button are an OK.
    SetEscapeResult(1);
}

TNotificationForm::~TNotificationForm() = default;

void TNotificationForm::ShowNotification(const QString &text)
{
    m_message->setText(text);
    setModal(false);
    show();
}

TNotificationForm *TNotificationForm::Notify(const QString &text)
{
    // There is no owner, so no parent frees this top-level form; only its own Closed does.
    auto *form = new TNotificationForm(nullptr);
    form->ShowNotification(text);
    return form;
}

void TNotificationForm::OkButtonClick()
{
    done(1);
}

void TNotificationForm::Closed()
{
    // Later: this may run inside the OK button's own click.
    deleteLater();
}
