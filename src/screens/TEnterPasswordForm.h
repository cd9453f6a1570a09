#pragma once

#include "widgets/TFadedDialog.h"

#include <QString>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class TKeyGrid;

// Asks for the password of an encrypted database file, typed on the keyboard or on the
// dialog's own key grid. Modal; result 1 (Enter, OK) or 2 (Escape, Cancel, closed).
// Created anew for each use; it fades in over a dimmed backdrop and out before closing.
class TEnterPasswordForm : public TFadedDialog
{
    Q_OBJECT

public:
    enum Result { ResultOk = 1, ResultCancel = 2 };

    explicit TEnterPasswordForm(QWidget *owner = nullptr);
    ~TEnterPasswordForm() override;

    QString Password() const;

    // The whole use in one call: the typed text, or nullopt when cancelled. Fits the
    // database key sequence's password prompt.
    static std::optional<QString> AskPassword();

    QLabel *ExplanationLabel = nullptr;
    QLineEdit *PassEdit = nullptr;
    TKeyGrid *TouchKeyboard1 = nullptr;
    QPushButton *OkButton = nullptr;
    QPushButton *CancelButton = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};
