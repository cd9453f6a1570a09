#pragma once

#include "widgets/TFadedDialog.h"

class QLabel;
class TImageButton;

// A message with one OK button that the caller shows and forgets: ShowNotification
// returns at once, and the dialog deletes itself once OK (also Escape or the window
// system's close) has faded it out. Several may be open at once. The caption is the
// application's title.
class TNotificationForm : public TFadedDialog
{
    Q_OBJECT

public:
    explicit TNotificationForm(QWidget *owner = nullptr);
    ~TNotificationForm() override;

    void ShowNotification(const QString &text);

    // The usual use in one call: a new notification, shown. The pointer is for tests; it
    // dangles once the dialog has closed.
    static TNotificationForm *Notify(const QString &text);

    void OkButtonClick();

protected:
    void Closed() override;

private:
    QLabel *m_message = nullptr;
    TImageButton *m_okButton = nullptr;
};
