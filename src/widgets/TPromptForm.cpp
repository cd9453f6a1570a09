/*
 * Builds the OK/Cancel prompt on the faded dialog and offers two ways to wait for its answer. The
 * OK and Cancel buttons end the dialog through done with 1 or 2, and Escape is mapped to 2.
 * ShowPrompt shows it without blocking and ShowPromptModal runs exec. Both free helpers read the
 * answer from ModalResult.
 */
#include "widgets/TPromptForm.h"

#include "widgets/TImageButton.h"

#include <QCoreApplication>
#include <QFrame>
#include <QLabel>

#include <chrono>
#include <memory>
#include <thread>

namespace {

enum Result { ResultOk = 1, ResultCancel = 2 };

} // namespace

TPromptForm::TPromptForm(QWidget *owner, int32_t fadeMode)
    : TFadedDialog(owner, QStringLiteral("PromptForm"), QSize(633, 302), fadeMode)
{
    QFrame *face = FrontPanel();

    m_message = AddMessageFace(QRect(88, 8, 497, 131));

    m_okButton = new TImageButton(face);
    m_okButton->setObjectName(QStringLiteral("OkButton"));
    m_okButton->setGeometry(168, 145, 128, 128);
    m_okButton->SetPictures(QStringLiteral("PNG_OK"));
    m_cancelButton = new TImageButton(face);
    m_cancelButton->setObjectName(QStringLiteral("CancelButton"));
    m_cancelButton->setGeometry(304, 144, 128, 128);
    m_cancelButton->SetPictures(QStringLiteral("PNG_CANCEL"));

    connect(m_okButton, &TImageButton::Clicked, this, &TPromptForm::OkButtonClick);
    connect(m_cancelButton, &TImageButton::Clicked, this, &TPromptForm::CancelButtonClick);
    SetEscapeResult(ResultCancel);
}

TPromptForm::~TPromptForm() = default;

void TPromptForm::ShowPrompt(const QString &text)
{
    m_message->setText(text);
    // m_modal records which of the two ways showed the dialog; IsModalPrompt reports it.
    m_modal = false;
    setModal(false);
    show();
}

int TPromptForm::ShowPromptModal(const QString &text)
{
    m_message->setText(text);
    m_modal = true;
    exec();
    // Returns ModalResult, not exec's return value.
    return ModalResult();
}

void TPromptForm::OkButtonClick()
{
    done(ResultOk);
}

void TPromptForm::CancelButtonClick()
{
    done(ResultCancel);
}

int ShowPolledPrompt(const QString &text)
{
    // The unique_ptr deletes the dialog when the function returns with a result.
    auto prompt = std::make_unique<TPromptForm>(nullptr, 2);
    prompt->ShowPrompt(text);
    for (;;) {
        // The result is read before processEvents, so after it turns non-zero one more round of
        // events and a 1 ms sleep still run before the return.
        const int result = prompt->ModalResult();
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (result != 0)
            return result;
    }
}

int ShowModalPrompt(const QString &text)
{
    TPromptForm prompt(nullptr, 2);
    return prompt.ShowPromptModal(text);
}
