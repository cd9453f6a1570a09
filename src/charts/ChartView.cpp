/*
 * Shows a ChartModel in a widget and turns mouse gestures into animated zooms. A left-button drag
 * records a band that paintEvent draws over the chart. On release, the drag's direction picks
 * ZoomToRect or UndoZoom, and both hand target ranges to Animate. Animate captures the current
 * ranges and starts a 15 ms timer. Each ZoomStep tick moves the model part of the way, and the
 * last tick sets the exact target. The model's change handler repaints after each step, and m_step
 * doubles as the animation state: it equals kZoomSteps when idle.
 */
#include "charts/ChartView.h"

#include "charts/ChartRenderer.h"

#include <QMouseEvent>
#include <QPainter>

#include <cstdlib>

namespace {

// A drag shorter than this is a tap, not a zoom.
constexpr int kMinDrag = 8;

// Straight-line blend of two ranges: t = 0 gives a and t = 1 gives b. For example, a = {0, 10}, b
// = {2, 6} and t = 0.5 give {1, 8}.
ChartRange Between(const ChartRange &a, const ChartRange &b, double t)
{
    return {a.Min + (b.Min - a.Min) * t, a.Max + (b.Max - a.Max) * t};
}

} // namespace

ChartView::ChartView(QWidget *parent)
    : QWidget(parent)
{
    // The chart is drawn over the full rect on every paint, so Qt skips erasing the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_model.SetChangedHandler([this] { update(); });
    m_animation.setInterval(15);
    connect(&m_animation, &QTimer::timeout, this, &ChartView::ZoomStep);
}

ChartView::~ChartView()
{
    // The handler captures this; clearing it stops the model, destroyed after this body, from
    // calling update on a widget being torn down.
    m_model.SetChangedHandler(nullptr);
}

void ChartView::SetZoomEnabled(bool enabled)
{
    m_zoomEnabled = enabled;
    if (!enabled)
        m_dragging = false;
}

ChartView::Ranges ChartView::CurrentRanges() const
{
    return {m_model.Range(ChartAxisId::Bottom), m_model.Range(ChartAxisId::Left), m_model.Range(ChartAxisId::Right)};
}

void ChartView::ZoomToRect(const QRect &area)
{
    const QRect r = area.normalized();
    if (r.width() < 1 || r.height() < 1)
        return;
    const ChartRenderer::Layout layout = ChartRenderer::ComputeLayout(m_model, QRectF(rect()));
    // Only the part of the band inside the plot area becomes values, so a band lying wholly over
    // the axes does nothing.
    const QRectF in = QRectF(r).intersected(layout.Plot);
    if (in.isEmpty())
        return;
    Ranges to;
    to[0] = {layout.ValueX(in.left()), layout.ValueX(in.right())};
    // Screen y grows downwards, so the band's bottom edge gives each vertical range its Min.
    to[1] = {layout.ValueY(ChartAxisId::Left, in.bottom()), layout.ValueY(ChartAxisId::Left, in.top())};
    to[2] = {layout.ValueY(ChartAxisId::Right, in.bottom()), layout.ValueY(ChartAxisId::Right, in.top())};
    Animate(to, false);
}

void ChartView::UndoZoom()
{
    // This also proceeds while an animation runs, so a zoom still in flight can be reversed.
    if (!m_model.Zoomed() && !Animating())
        return;
    Animate({m_model.BaseRange(ChartAxisId::Bottom), m_model.BaseRange(ChartAxisId::Left),
             m_model.BaseRange(ChartAxisId::Right)},
            true);
}

void ChartView::Animate(const Ranges &to, bool reset)
{
    // Starting from the ranges in force lets a new request take over a running animation without a
    // jump; start() restarts the timer.
    m_from = CurrentRanges();
    m_to = to;
    m_resetting = reset;
    m_step = 0;
    m_animation.start();
}

void ChartView::ZoomStep()
{
    if (!Animating()) {
        m_animation.stop();
        return;
    }
    ++m_step;
    // The last step sets the exact target instead of interpolating. A reset uses ResetZoom, so the
    // model leaves its zoomed state.
    if (m_step == kZoomSteps) {
        m_animation.stop();
        if (m_resetting)
            m_model.ResetZoom();
        else
            m_model.SetZoom(m_to[0], m_to[1], m_to[2]);
        return;
    }
    // Steps 1 to 5 give t = 1/6 to 5/6.
    const double t = static_cast<double>(m_step) / kZoomSteps;
    m_model.SetZoom(Between(m_from[0], m_to[0], t), Between(m_from[1], m_to[1], t), Between(m_from[2], m_to[2], t));
}

void ChartView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    ChartRenderer::Paint(m_model, painter, QRectF(rect()));
    if (m_dragging && !m_band.isNull()) {
        painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(m_band.normalized());
    }
}

void ChartView::mousePressEvent(QMouseEvent *event)
{
    if (!m_zoomEnabled || event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_dragging = true;
    m_dragStart = event->position().toPoint();
    m_band = QRect();
    event->accept();
}

void ChartView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    m_band = QRect(m_dragStart, event->position().toPoint());
    update();
}

void ChartView::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_dragging || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_dragging = false;
    const QPoint end = event->position().toPoint();
    const QPoint d = end - m_dragStart;
    m_band = QRect();
    update();
    // A tap needs both offsets under 8 pixels: dx = 5 with dy = 20 still counts as a drag.
    if (std::abs(d.x()) < kMinDrag && std::abs(d.y()) < kMinDrag)
        return;
    // Only down-right drags zoom. Any other direction, including one with a zero or negative
    // component, returns to the whole chart.
    if (d.x() > 0 && d.y() > 0)
        ZoomToRect(QRect(m_dragStart, end));
    else
        UndoZoom();
}

void ChartView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (!m_zoomEnabled) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    // Ends any drag, so the release that follows is passed on instead of zooming.
    m_dragging = false;
    UndoZoom();
}
