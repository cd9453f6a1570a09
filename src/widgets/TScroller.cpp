/*
 * Draws a white strip 32 pixels wide with a track picture and a nub picture, and turns left-button
 * drags that start on the nub into positions. The pictures ignore the mouse, so the strip itself
 * receives the events. A press on the nub starts a drag, each move places the nub through DragTo
 * and calls the handler, and the release ends the drag. SetPosition maps a position the other way
 * without calling the handler.
 */
#include "widgets/TScroller.h"

#include "widgets/TPicture.h"

#include <QMouseEvent>

#include <algorithm>

TScroller::TScroller(QWidget *owner)
    : QWidget(owner)
{
    setObjectName(QStringLiteral("Scroller"));
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    // The default height is 339; SetTrackHeight changes it.
    setGeometry(0, 1, 32, 339);

    m_track = new TPicture(QStringLiteral("PNG_SCROLLER_TRACK"), this);
    m_track->setObjectName(QStringLiteral("imgTrack"));
    m_track->setGeometry(13, 0, 6, height());
    m_nub = new TPicture(QStringLiteral("PNG_SCROLLER_NUB"), this);
    m_nub->setObjectName(QStringLiteral("imgNub"));
    m_nub->setGeometry(1, 0, 30, NubHeight);
    // The scroller itself follows the pointer; the pictures only show.
    m_track->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_nub->setAttribute(Qt::WA_TransparentForMouseEvents);
}

TScroller::~TScroller() = default;

void TScroller::SetMaximum(int maximum)
{
    m_maximum = std::max(maximum, 0);
}

void TScroller::SetOnScroll(std::function<void(int)> handler)
{
    m_onScroll = std::move(handler);
}

void TScroller::SetTrackHeight(int h)
{
    if (h <= 0)
        return;
    resize(width(), h);
    m_track->setGeometry(m_track->x(), m_track->y(), m_track->width(), h);
}

int TScroller::NubTop() const
{
    return m_nub->y();
}

int TScroller::TrackHeight() const
{
    return m_track->height();
}

int TScroller::Range() const
{
    // The distance the nub's top can travel. It is zero or negative when the track is no taller
    // than the nub.
    return TrackHeight() - NubHeight;
}

void TScroller::SetPosition(int p)
{
    int top = 0;
    if (m_maximum > 0 && Range() > 0) {
        // Example: maximum 10, track 339, range 250. p = 4 gives 4 / 10 * 250 = 100. The clamp
        // keeps positions above the maximum or below 0 on the track.
        top = static_cast<int>(static_cast<double>(p) / m_maximum * Range());
        top = std::clamp(top, 0, Range());
    }
    m_nub->move(m_nub->x(), top);
}

void TScroller::DragTo(int y)
{
    // Centres the nub on the pointer. Example: y = 144 gives top 100, and with range 250 and
    // maximum 10 the position is trunc(100 / 250 * 10) = 4.
    int top = y - NubHeight / 2;
    int position = 0;
    if (Range() > 0) {
        top = std::clamp(top, 0, Range());
        position = static_cast<int>(static_cast<double>(top) / Range() * m_maximum);
    } else {
        top = 0;
    }
    m_nub->move(m_nub->x(), top);
    if (m_onScroll)
        m_onScroll(position);
}

void TScroller::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Above the list it stands beside, whichever was made later.
    raise();
}

void TScroller::mousePressEvent(QMouseEvent *event)
{
    // A press elsewhere on the strip, or with another button, starts no drag and goes on to
    // QWidget.
    if (event->button() == Qt::LeftButton && m_nub->geometry().contains(event->position().toPoint())) {
        m_dragging = true;
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void TScroller::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    event->accept();
    DragTo(qRound(event->position().y()));
}

void TScroller::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_dragging) {
        m_dragging = false;
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}
