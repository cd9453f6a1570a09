#pragma once

#include <QPushButton>

// A push button whose caption breaks into lines where it is too long for one, centred:
// translated captions vary in length and a touch button must never cut its text.
class TCaptionButton : public QPushButton
{
    Q_OBJECT

public:
    explicit TCaptionButton(const QString &text = QString(), QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
