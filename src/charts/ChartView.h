#pragma once

#include "charts/ChartModel.h"

#include <QRect>
#include <QTimer>
#include <QWidget>

#include <array>

// A widget showing one ChartModel; it repaints whenever the model changes.
//
// Zoom, when enabled: dragging a rectangle towards the lower right zooms every axis to
// it, dragging towards the upper left or a double click (a double tap) returns to the
// whole chart. Either change is animated in six steps.
class ChartView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kZoomSteps = 6;

    explicit ChartView(QWidget *parent = nullptr);
    ~ChartView() override;

    ChartModel &Model() { return m_model; }
    const ChartModel &Model() const { return m_model; }

    void SetZoomEnabled(bool enabled);
    bool ZoomEnabled() const { return m_zoomEnabled; }

    // Zooms to a rectangle of the widget, or returns to the whole chart, animated.
    void ZoomToRect(const QRect &area);
    void UndoZoom();
    bool Animating() const { return m_step < kZoomSteps; }
    // One animation step; the animation timer calls it.
    void ZoomStep();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    using Ranges = std::array<ChartRange, 3>; // bottom, left, right
    Ranges CurrentRanges() const;
    void Animate(const Ranges &to, bool reset);

    ChartModel m_model;
    bool m_zoomEnabled = false;
    bool m_dragging = false;
    QPoint m_dragStart;
    QRect m_band;
    Ranges m_from{};
    Ranges m_to{};
    bool m_resetting = false;
    int m_step = kZoomSteps;
    QTimer m_animation;
};
