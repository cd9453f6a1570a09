#include "widgets/TPicture.h"

#include "widgets/Pictures.h"

#include <QResizeEvent>

TPicture::TPicture(QWidget *parent)
    : QLabel(parent)
{
    setScaledContents(true);
}

TPicture::TPicture(const QString &pictureName, QWidget *parent)
    : TPicture(parent)
{
    LoadPicture(pictureName);
}

void TPicture::LoadPicture(const QString &name)
{
    m_pictureName = name;
    Render();
}

void TPicture::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    if (event->size() != event->oldSize())
        Render();
}

void TPicture::Render()
{
    // Before the first resize the label has no size of its own; the natural one serves.
    const QSize size = testAttribute(Qt::WA_Resized) ? this->size() : QSize();
    setPixmap(Pictures::Get(m_pictureName, size));
}
