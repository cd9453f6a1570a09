#pragma once

#include "charts/ChartModel.h"

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <vector>

class QPainter;

// Draws a ChartModel with a QPainter. The same drawing serves the screen (ChartView),
// pictures (RenderImage) and report pages (RenderInto a QPdfWriter or QPrinter painter:
// lines and text stay vectors, so the page's text holds the axis labels).
class ChartRenderer
{
public:
    // Where things land for one size: the plot area and the ranges in force, already made
    // drawable (ends ordered, a zero or non-finite span widened), with the mappings both
    // ways. Tests use it to find the pixel of a value.
    struct Layout
    {
        QRectF Plot;
        ChartRange Bottom, Left, Right;
        bool RightAxisShown = false;
        std::vector<double> BottomTicks, LeftTicks, RightTicks;

        double MapX(double x) const;
        double MapY(ChartAxisId axis, double y) const;
        double ValueX(double px) const;
        double ValueY(ChartAxisId axis, double py) const;
    };

    static Layout ComputeLayout(const ChartModel &chart, const QRectF &rect);

    // Draws the chart filling rect, in the painter's own units; an invalid background
    // keeps the chart's colour.
    static void Paint(const ChartModel &chart, QPainter &painter, const QRectF &rect,
                      const QColor &background = {});

    // Draws the chart as if it were logicalSize pixels large, scaled into target (a report
    // page whose device has its own resolution). An invalid background keeps the chart's.
    static void RenderInto(const ChartModel &chart, QPainter &painter, const QRectF &target,
                           const QSizeF &logicalSize, const QColor &background = {});

    // A picture of the chart; an invalid background keeps the chart's (reports pass white).
    static QImage RenderImage(const ChartModel &chart, const QSize &size, const QColor &background = {});

    // Label positions over [lo, hi]: multiples of the increment (or of a chosen 1-2-5 step
    // when there is none or it exceeds the range) spaced at least minSpacing pixels apart
    // on an axis `pixels` long. Never more than a
    // thousand; none when the range is not finite.
    static std::vector<double> Ticks(double lo, double hi, double increment, double pixels, double minSpacing);

    // True when labels on multiples of the increment serve the range [lo, hi]: at least
    // three of them fall in it. Otherwise Ticks chooses a finer 1-2-5 step, so an axis
    // always shows three labels where its length allows (a label handler that names
    // whole units, minutes on a time axis, needs to know).
    static bool IncrementFits(double lo, double hi, double increment);

    // A point label as drawn: its text in a box, tied to the point by a short line.
    struct MarkBox
    {
        const ChartSeries *Series = nullptr;
        int Index = 0;
        QPointF Anchor;
        QRectF Box;
        QString Text;
    };
    // The point labels of the chart filling rect, in drawing order. Only points shown
    // in the plot area get one; boxes stay within rect and never overlap each other.
    static std::vector<MarkBox> MarkBoxes(const ChartModel &chart, const QRectF &rect);

    // A drawable range: ordered ends; a zero span widened by 0.5 on each side; ends that
    // are not finite give 0..1.
    static ChartRange Drawable(ChartRange range);
};
