/*
 * Implements the painter-state guard and the picture that fills a report field, drawn clipped to
 * its target over white.
 */
#include "reports/ReportPicture.h"

#include <QPainter>
#include <QRectF>

PainterStateGuard::PainterStateGuard(QPainter &painter) : m_painter(painter)
{
    m_painter.save();
}

PainterStateGuard::~PainterStateGuard()
{
    m_painter.restore();
}

ReportPicture ReportPicture::FromImage(QImage image)
{
    if (image.isNull())
        return ReportPicture();
    return ReportPicture([image = std::move(image)](QPainter &painter, const QRectF &target) {
        QSizeF size = image.size();
        // Fits inside the target with proportions kept: a 400x200 image in a 300x300 target
        // becomes 300x150, centred 75 down.
        size.scale(target.size(), Qt::KeepAspectRatio);
        QRectF placed(QPointF(), size);
        placed.moveCenter(target.center());
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(placed, image);
    });
}

void ReportPicture::Paint(QPainter &painter, const QRectF &target) const
{
    const PainterStateGuard state(painter);
    painter.setClipRect(target, Qt::IntersectClip);
    painter.fillRect(target, Qt::white);
    if (m_painter)
        m_painter(painter, target);
}
