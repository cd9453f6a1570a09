#pragma once

#include "widgets/TPicture.h"

// A picture that acts as a button: press, release, and a click when the release happens
// over it.
//
// Touch: a tap reaches the button as the mouse press and release that Qt makes of a touch
// nobody accepted. Pages register for touch (CKytTouchCtrl) but never accept or forward
// touches themselves, so every tap acts exactly once.
class TImageButton : public TPicture
{
    Q_OBJECT

public:
    explicit TImageButton(QWidget *parent = nullptr);

    // Shows "<baseName>_UP", "<baseName>_DOWN" while pressed (say "PNG_HOME").
    void SetPictures(const QString &baseName);
    bool IsPressed() const { return m_pressed; }

signals:
    // The pressed or released picture is in place when these come.
    void MouseDown();
    void MouseUp();
    void Clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QString m_baseName;
    bool m_pressed = false;
};
