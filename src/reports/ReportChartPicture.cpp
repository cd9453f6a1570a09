/*
 * Wraps a chart in a report picture whose callback renders it when the page is painted, sizing the
 * layout as a 96-dpi screen would.
 */
#include "reports/ReportChartPicture.h"

#include "charts/ChartRenderer.h"
#include "charts/ChartView.h"

#include <QPaintDevice>
#include <QPainter>

ReportPicture ChartPicture(const ChartModel &chart)
{
    return ReportPicture([&chart](QPainter &painter, const QRectF &target) {
        const double screenPixels = 96.0 / painter.device()->logicalDpiY();
        ChartRenderer::RenderInto(chart, painter, target, target.size() * screenPixels, Qt::white);
    });
}

ReportPicture ChartPicture(const ChartView &view)
{
    return ChartPicture(view.Model());
}
