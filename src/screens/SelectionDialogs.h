#pragma once

#include <QString>

#include <cstdint>
#include <memory>

class QWidget;

// The dialogs the selection wizard opens: the number pad, the PWC safety questionnaire
// (modal) and its notices (not blocking). Tests answer them in place of a user.
class SelectionDialogs
{
public:
    virtual ~SelectionDialogs() = default;

    // The pad over the page with the value and the header; the value it gives back.
    virtual int32_t EnterNumber(QWidget *owner, int32_t value, const QString &header) = 0;
    virtual void AskPwcApplicability(QWidget *owner) = 0;
    virtual void Notify(const QString &text) = 0;

    // TNumPadForm, TPWCApplicabilityForm and TNotificationForm.
    static std::shared_ptr<SelectionDialogs> Standard();
};
