#pragma once

#include "widgets/TFadedDialog.h"

#include <cstdint>

class QLabel;
class QLineEdit;
class QPushButton;
class TImageButton;

// The on-screen number pad of the selection wizard's number fields. The caller sets the
// value and HeaderLabel's text, runs it modally (exec) and reads GetValue after a 1.
// OK, Enter and releasing the OK picture give 1; Escape and the window system's close
// give 2 and put the caller's value back, so GetValue never reports a half-typed one.
//
// The field takes digits only, at most MaxDigits of them; "+" stops at the largest such
// number, "-" at 0.
class TNumPadForm : public TFadedDialog
{
    Q_OBJECT

public:
    static constexpr int MaxDigits = 6;
    static constexpr int32_t MaxValue = 999999;

    explicit TNumPadForm(QWidget *owner);
    ~TNumPadForm() override;

    void SetValue(int32_t value);
    // The number in the field; 0 when it is empty.
    int32_t GetValue() const;
    QLabel *HeaderLabel() const { return m_header; }

    // A digit key: types its digit into the focused field, as a key press would.
    void SpeedButtonMouseDown(int digit);
    void SpeedButton11Click();
    void PlusButtonClick();
    void MinusButtonClick();

    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLabel *m_header = nullptr;
    QLineEdit *m_edit = nullptr;
    TImageButton *m_okImage = nullptr;
    QString m_callerText;
};
