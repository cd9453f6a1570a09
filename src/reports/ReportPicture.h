#pragma once

#include <QImage>

#include <functional>

class QPainter;
class QRectF;

// Saves the painter's state and restores it when it goes, also when a painter throws.
class PainterStateGuard
{
public:
    explicit PainterStateGuard(QPainter &painter);
    ~PainterStateGuard();
    PainterStateGuard(const PainterStateGuard &) = delete;
    PainterStateGuard &operator=(const PainterStateGuard &) = delete;

private:
    QPainter &m_painter;
};

// What fills a report's picture field. Drawn when the page is drawn, straight through the
// page's painter, so a chart stays vector graphics in a PDF and sharp on paper.
//
// The painter works in the page device's own units (its logicalDpiX/Y give the physical
// size: fonts set in points come out right); the target is the field in those units,
// already white, and the painter is clipped to it and restored afterwards.
class ReportPicture
{
public:
    using Painter = std::function<void(QPainter &painter, const QRectF &target)>;

    // An empty picture: the field stays white.
    ReportPicture() = default;
    explicit ReportPicture(Painter painter) : m_painter(std::move(painter)) {}

    // An image scaled into the field, its proportions kept, centred.
    static ReportPicture FromImage(QImage image);

    bool IsEmpty() const { return !m_painter; }
    void Paint(QPainter &painter, const QRectF &target) const;

private:
    Painter m_painter;
};
