#pragma once

#include <QWidget>

#include <functional>

class TPicture;

// The narrow touch scroll bar beside the selection wizard's lists: a track and a nub that
// the finger drags. The caller makes it a child of a panel beside the list, sets the
// maximum (the list's item count - 1) and the handler, and moves the nub with SetPosition
// when it selects an item itself.
//
// Dragging calls the handler with the position on every move, also an unchanged one:
// position = trunc(nub top / (track - nub) x Maximum), the nub's middle following the
// pointer, clamped to the track. A track no longer than the nub leaves the nub at the top
// and reports 0.
class TScroller : public QWidget
{
    Q_OBJECT

public:
    static constexpr int DefaultMaximum = 10;
    static constexpr int NubHeight = 89;

    explicit TScroller(QWidget *owner);
    ~TScroller() override;

    int Maximum() const { return m_maximum; }
    // Negative counts as 0.
    void SetMaximum(int maximum);
    void SetOnScroll(std::function<void(int)> handler);
    // h > 0: the track's height and the scroller's height become h.
    void SetTrackHeight(int h);
    // Moves the nub to the place of position p; calls no handler.
    void SetPosition(int p);

    int NubTop() const;
    int TrackHeight() const;
    bool IsDragging() const { return m_dragging; }

protected:
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void DragTo(int y);
    int Range() const;

    TPicture *m_track = nullptr;
    TPicture *m_nub = nullptr;
    int m_maximum = DefaultMaximum;
    bool m_dragging = false;
    std::function<void(int)> m_onScroll;
};
