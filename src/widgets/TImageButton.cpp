/*
 * Turns a TPicture into a button. A left press shows the _DOWN picture and emits MouseDown. The
 * release shows _UP and emits MouseUp, then Clicked only when released inside. While m_pressed is
 * set, a second press is passed on to QLabel.
 */
#include "widgets/TImageButton.h"

#include <QMouseEvent>

TImageButton::TImageButton(QWidget *parent)
    : TPicture(parent)
{
}

void TImageButton::SetPictures(const QString &baseName)
{
    m_baseName = baseName;
    // The picture follows the current press state, so setting new pictures mid-press keeps the
    // sunk look.
    LoadPicture(baseName + (m_pressed ? QLatin1String("_DOWN") : QLatin1String("_UP")));
}

void TImageButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || m_pressed) {
        QLabel::mousePressEvent(event);
        return;
    }
    m_pressed = true;
    event->accept();
    if (!m_baseName.isEmpty())
        LoadPicture(m_baseName + QLatin1String("_DOWN"));
    emit MouseDown();
}

void TImageButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_pressed) {
        QLabel::mouseReleaseEvent(event);
        return;
    }
    m_pressed = false;
    event->accept();
    const bool inside = rect().contains(event->position().toPoint());
    if (!m_baseName.isEmpty())
        LoadPicture(m_baseName + QLatin1String("_UP"));
    // The released picture comes back before a click may close the dialog.
    emit MouseUp();
    if (inside)
        emit Clicked();
}
