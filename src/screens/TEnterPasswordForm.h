#pragma once

#include <QDialog>
#include <QString>

#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class TFadeThread;

// Asks for the password of an encrypted database file, typed on the keyboard or on
// the dialog's own keys. Modal; result 1 (Enter, OK) or 2 (Escape, Cancel, closed).
// Created anew for each use; it fades in over a dimmed backdrop and out before closing.
class TEnterPasswordForm : public QDialog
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

    void done(int result) override;
    void reject() override;

    QLabel *ExplanationLabel = nullptr;
    QLineEdit *PassEdit = nullptr;
    QWidget *TouchKeyboard1 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::unique_ptr<TFadeThread> m_fade;
    bool m_closing = false;
};
