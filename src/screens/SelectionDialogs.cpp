/*
 * Backs the SelectionDialogs interface with the program's own forms. The pad and the questionnaire
 * run modally on the stack, and notices are raised without waiting; Standard makes a fresh shared
 * instance on each call.
 */
#include "screens/SelectionDialogs.h"

#include "core/CKytTouchCtrl.h"
#include "screens/TPWCApplicabilityForm.h"
#include "widgets/TNotificationForm.h"
#include "widgets/TNumPadForm.h"

#include <QLabel>

namespace {

class StandardDialogs final : public SelectionDialogs
{
public:
    int32_t EnterNumber(QWidget *owner, int32_t value, const QString &header) override
    {
        // The pad is a stack object, so exec blocks until it closes and the form is gone when the
        // method returns.
        TNumPadForm pad(owner);
        pad.SetValue(value);
        pad.HeaderLabel()->setText(header);
        pad.exec();
        // Cancelling puts the value back, so the pad's value is right either way.
        return pad.GetValue();
    }

    void AskPwcApplicability(QWidget *owner) override
    {
        TPWCApplicabilityForm questionnaire(owner);
        questionnaire.exec();
    }

    void Notify(const QString &text) override
    {
        // The notice is not waited for; only its front panel is registered with the touch
        // controller.
        TNotificationForm *notice = TNotificationForm::Notify(text);
        CKytTouchCtrl::Instance().RegisterWindow(notice->FrontPanel(), 0);
    }
};

} // namespace

std::shared_ptr<SelectionDialogs> SelectionDialogs::Standard()
{
    return std::make_shared<StandardDialogs>();
}
