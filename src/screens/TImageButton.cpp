/*
 * Makes a QLabel act as a picture button: a left press sets a flag and emits MouseDown, and the
 * matching release clears it, emits MouseUp and, only when released inside the label, Clicked.
 */
#include "screens/TImageButton.h"

#include "screens/DialogImages.h"

#include <QMouseEvent>

TImageButton::TImageButton(QWidget *parent)
    : QLabel(parent)
{
    setScaledContents(true);
}

void TImageButton::LoadPicture(const QString &name)
{
    m_pictureName = name;
    setPixmap(DialogImages::Load(name));
}

void TImageButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QLabel::mousePressEvent(event);
        return;
    }
    m_pressed = true;
    event->accept();
    emit MouseDown();
}

void TImageButton::mouseReleaseEvent(QMouseEvent *event)
{
    // A release with no press that began here goes to QLabel, so no stray MouseUp is sent.
    if (event->button() != Qt::LeftButton || !m_pressed) {
        QLabel::mouseReleaseEvent(event);
        return;
    }
    m_pressed = false;
    event->accept();
    const bool inside = rect().contains(event->position().toPoint());
    // The released picture comes back before a click may close the dialog.
    emit MouseUp();
    if (inside)
        emit Clicked();
}
