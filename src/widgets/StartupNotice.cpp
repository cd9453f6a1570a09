/*
 * Shows a notice through TNotificationForm::Notify and returns its front panel, or null when
 * Notify gives no form.
 */
#include "widgets/StartupNotice.h"

#include "widgets/TNotificationForm.h"

#include <QFrame>

QWidget *ShowStartupNotice(const QString &text)
{
    TNotificationForm *notice = TNotificationForm::Notify(text);
    return notice ? notice->FrontPanel() : nullptr;
}
