/*
 * Lays out and paints a chart model with QPainter. ComputeLayout turns the model's axis ranges,
 * tick labels, titles and legend into margins and a plot rectangle, and Layout maps between data
 * values and pixels in both directions. Paint computes that layout once and then draws in a fixed
 * order: background, grid, axes with labels and titles, line series clipped to the plot, point
 * rectangles, point labels placed so they avoid each other, and legend rows. MarkBoxes repeats the
 * layout and label placement, so a caller gets the label boxes Paint would draw for the same chart
 * and rectangle. RenderInto scales a logical size onto a target rectangle, and RenderImage paints
 * into a new image through it.
 */
#include "charts/ChartRenderer.h"

#include "core/UiFonts.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// Outer padding. It is used in every margin, between the bottom axis and the legend, and as the
// least left offset of a legend row.
constexpr double kPad = 6;
// Length of the tick marks outside the plot; the left, right and bottom margins reserve it.
constexpr double kTick = 4;
// Gap between a legend symbol and its title. It is part of LegendItem::Width and also of the text
// position in Paint, so the two must agree.
constexpr double kSymbolGap = 6;
// Horizontal gap between legend items in a row. LegendRows and the centring in Paint both use it,
// so the measured and drawn rows agree.
constexpr double kLegendItemGap = 18;

// ComputeLayout measures with this font and Paint draws with it, so a change here moves the
// margins and the text together.
QFont LabelFont()
{
    return UiFonts::Tahoma(13);
}

QFont TitleFont()
{
    return UiFonts::Tahoma(14, true);
}

struct LegendItem
{
    // Non-owning pointer into the chart's series list; it is only valid while that list is
    // unchanged.
    const ChartSeries *Series;
    // Symbol width plus kSymbolGap plus the advance of the series title.
    double Width;
};

std::vector<LegendItem> LegendItems(const ChartModel &chart, const QFontMetricsF &fm)
{
    // Only active series that are shown in the legend, in chart order. When the legend is hidden
    // the result is empty, and ComputeLayout then reserves no legend height.
    std::vector<LegendItem> items;
    if (!chart.LegendVisible())
        return items;
    for (const auto &series : chart.Series()) {
        if (series->Active() && series->ShowInLegend())
            items.push_back({series.get(), chart.LegendSymbolWidth() + kSymbolGap + fm.horizontalAdvance(series->Title())});
    }
    return items;
}

// Rows of legend items that fit the width; at least one item a row.
std::vector<std::vector<LegendItem>> LegendRows(const std::vector<LegendItem> &items, double width)
{
    std::vector<std::vector<LegendItem>> rows;
    double used = 0;
    for (const LegendItem &item : items) {
        // A new row starts for the first item, or when the gap plus the item would pass the width.
        // Example: width 200 with items 80, 80, 80 gives 80, then 80+18+80=178 which fits, then
        // 178+18+80=276 which does not, so the rows are [80, 80] and [80]. An item wider than the
        // whole width still gets a row of its own.
        if (rows.empty() || (used + kLegendItemGap + item.Width > width && !rows.back().empty())) {
            rows.emplace_back();
            used = 0;
        } else {
            used += kLegendItemGap;
        }
        rows.back().push_back(item);
        used += item.Width;
    }
    return rows;
}

double MaxLabelWidth(const ChartModel &chart, ChartAxisId axis, const std::vector<double> &ticks,
                     const QFontMetricsF &fm)
{
    // Measures the unblanked label of every tick, so it can reserve more than the labels Paint
    // draws after RepeatedLabelBlank.
    double width = 0;
    for (double v : ticks)
        width = std::max(width, fm.horizontalAdvance(chart.AxisLabel(axis, v)));
    return width;
}

// A range of zero span has one label, at its value, not the steps of the widened range.
std::vector<double> AxisTicks(const ChartModel &chart, ChartAxisId id, const ChartRange &set, double pixels,
                              double spacing)
{
    // Zero-span ranges return before this widened range is used. A non-finite range is not caught
    // by the test below, so it is ticked over Drawable's fallback of 0 to 1.
    const ChartRange drawable = ChartRenderer::Drawable(set);
    if (set.Min == set.Max && std::isfinite(set.Min))
        return {set.Min};
    return ChartRenderer::Ticks(drawable.Min, drawable.Max, chart.Axis(id).Increment(), pixels, spacing);
}

// A label callback may give neighbouring ticks the same text (minutes on a time axis
// shorter than a minute); the repeats say nothing and are left blank.
QString RepeatedLabelBlank(const QString &text, QString &previous)
{
    // A blank text leaves previous untouched, so a repeat after a blank is still caught. Example:
    // "10:01", "10:01", "10:02" are shown as "10:01", "", "10:02".
    if (!text.isEmpty() && text == previous)
        return QString();
    if (!text.isEmpty())
        previous = text;
    return text;
}

bool AxisShown(const ChartModel &chart, ChartAxisId axis)
{
    return chart.Axis(axis).Visible();
}

QPen SeriesPen(const ChartSeries &series, const QColor &colour)
{
    // The width and the dotted style come from the series. This pen serves line series as well as
    // legend symbols.
    QPen pen(colour, series.Width(), series.Dotted() ? Qt::DotLine : Qt::SolidLine);
    // Flat caps keep the ends of the stroke, and of each dash, at their points.
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// True when every point in [first, last) draws in the series' own colour.
bool OneColour(const ChartSeries &series, int first, int last)
{
    const std::vector<ChartPoint> &points = series.Points();
    for (int i = first; i < last; ++i) {
        const QColor &c = points[static_cast<size_t>(i)].Colour;
        // An invalid point colour counts as the series colour. An empty range gives true.
        if (c.isValid() && c != series.Colour())
            return false;
    }
    return true;
}

// The line through the points in [first, last), skipping points whose y is not finite;
// a fast line keeps only the lowest and highest point of each pixel column
// when there are many more points than columns.
QPolygonF LinePolygon(const ChartSeries &series, const ChartRenderer::Layout &layout, int first, int last)
{
    const std::vector<ChartPoint> &points = series.Points();
    const ChartAxisId axis = series.VerticalAxis();
    QPolygonF polygon;
    // Only non-stair FastLine series are thinned, and only when there are more than twice as many
    // points as the plot is wide in pixels. Example: a plot 500 pixels wide thins 1200 points but
    // not 1000.
    const bool thin = series.Kind() == ChartSeriesKind::FastLine && !series.Stairs()
                      && (last - first) > 2 * std::max(1.0, layout.Plot.width());
    if (!thin) {
        // Stairs add a corner at the new x and the previous y before each point after the first,
        // so the size can reach twice the point count.
        polygon.reserve((last - first) * (series.Stairs() ? 2 : 1));
        bool havePrevious = false;
        double previousY = 0;
        for (int i = first; i < last; ++i) {
            const ChartPoint &p = points[static_cast<size_t>(i)];
            if (!std::isfinite(p.Y))
                continue;
            const double px = layout.MapX(p.X);
            const double py = layout.MapY(axis, p.Y);
            if (series.Stairs() && havePrevious)
                polygon.append(QPointF(px, previousY));
            polygon.append(QPointF(px, py));
            previousY = py;
            havePrevious = true;
        }
        return polygon;
    }
    // Roughly the four points per pixel column that the thinned path can add, plus slack.
    polygon.reserve(static_cast<int>(layout.Plot.width() * 4) + 8);
    bool open = false;
    long column = 0;
    QPointF lowP, highP;
    // One vertical stroke a column, from its lowest to its highest point in the order met.
    const auto flush = [&] {
        // The stroke stands at the centre of the pixel column, whatever the actual x of the points
        // in it.
        const double x = static_cast<double>(column) + 0.5;
        // The extreme met at the smaller x is appended first, so the polyline keeps its
        // left-to-right course between columns.
        if (lowP.x() <= highP.x()) {
            polygon.append(QPointF(x, lowP.y()));
            polygon.append(QPointF(x, highP.y()));
        } else {
            polygon.append(QPointF(x, highP.y()));
            polygon.append(QPointF(x, lowP.y()));
        }
    };
    for (int i = first; i < last; ++i) {
        const ChartPoint &p = points[static_cast<size_t>(i)];
        if (!std::isfinite(p.Y))
            continue;
        const QPointF pt(layout.MapX(p.X), layout.MapY(axis, p.Y));
        const long c = std::lround(std::floor(pt.x()));
        // A change of column flushes the column before it. A column that appears again later,
        // after points from other columns, gets a second stroke.
        if (!open || c != column) {
            if (open)
                flush();
            open = true;
            column = c;
            lowP = highP = pt;
            continue;
        }
        // Screen y grows downwards: "low" is the largest y.
        if (pt.y() > lowP.y())
            lowP = pt;
        if (pt.y() < highP.y())
            highP = pt;
    }
    if (open)
        flush();
    return polygon;
}

// Wide pens stroke a long polyline as one outline, whose cost grows much faster than
// its length; short pieces keep it linear. Shorter lines go in one piece, so their
// antialiased joints show no seams.
void DrawPolyline(QPainter &painter, const QPolygonF &polygon)
{
    // Polygons up to this size go in one call; larger ones go in pieces of kPiece segments.
    constexpr int kOnePiece = 1024;
    constexpr int kPiece = 64;
    const int n = static_cast<int>(polygon.size());
    if (n <= kOnePiece) {
        painter.drawPolyline(polygon);
        return;
    }
    for (int start = 0; start + 1 < n; start += kPiece)
        painter.drawPolyline(polygon.constData() + start, std::min(kPiece + 1, n - start));
}

// A solid pen of a few pixels on a raster device without scaling or antialiasing.
bool FastWidePen(const QPainter &painter, const QPen &pen)
{
    const QPaintDevice *device = painter.device();
    // Images, widgets and pixmaps count as raster devices; any other device, such as a printer,
    // takes the normal path.
    const bool raster = device != nullptr
                        && (device->devType() == QInternal::Image || device->devType() == QInternal::Widget
                            || device->devType() == QInternal::Pixmap);
    // Only widths 2 and 3 qualify, with solid lines, a transform that at most translates, and
    // antialiasing off.
    return raster && pen.style() == Qt::SolidLine && pen.width() >= 2 && pen.width() <= 3
           && painter.transform().type() <= QTransform::TxTranslate
           && !painter.testRenderHint(QPainter::Antialiasing);
}

void PaintLineSeries(const ChartSeries &series, const ChartRenderer::Layout &layout, QPainter &painter,
                     int first, int last)
{
    if (OneColour(series, first, last)) {
        const QPolygonF polygon = LinePolygon(series, layout, first, last);
        const QPen pen = SeriesPen(series, series.Colour());
        if (FastWidePen(painter, pen)) {
            // Thin strokes side by side: the raster engine draws those without outlines.
            QPen thin = pen;
            // A zero width makes a cosmetic one-pixel pen.
            thin.setWidth(0);
            painter.setPen(thin);
            const int w = pen.width();
            for (int dy = 0; dy < w; ++dy)
                for (int dx = 0; dx < w; ++dx) {
                    painter.save();
                    // The offsets centre the copies on the line. For w=3 they are −1, 0 and 1 in
                    // each direction, which is nine passes; for w=2 they are −0.5 and 0.5, which
                    // is four passes.
                    painter.translate(dx - (w - 1) / 2.0, dy - (w - 1) / 2.0);
                    painter.drawPolyline(polygon);
                    painter.restore();
                }
            return;
        }
        painter.setPen(pen);
        DrawPolyline(painter, polygon);
        return;
    }
    // Each stretch takes the colour of the point it leads to.
    const std::vector<ChartPoint> &points = series.Points();
    const ChartAxisId axis = series.VerticalAxis();
    bool havePrevious = false;
    QPointF previous;
    for (int i = first; i < last; ++i) {
        const ChartPoint &p = points[static_cast<size_t>(i)];
        if (!std::isfinite(p.Y))
            continue;
        const QPointF pt(layout.MapX(p.X), layout.MapY(axis, p.Y));
        if (havePrevious) {
            painter.setPen(SeriesPen(series, series.PointColour(i)));
            if (series.Stairs()) {
                const QPointF corner(pt.x(), previous.y());
                painter.drawLine(previous, corner);
                painter.drawLine(corner, pt);
            } else {
                painter.drawLine(previous, pt);
            }
        }
        previous = pt;
        havePrevious = true;
    }
}

void PaintPointSeries(const ChartSeries &series, const ChartRenderer::Layout &layout, QPainter &painter,
                      int first, int last)
{
    const std::vector<ChartPoint> &points = series.Points();
    // PointSize is half the side of the square, so the square measures 2*PointSize.
    const double half = series.PointSize();
    for (int i = first; i < last; ++i) {
        const ChartPoint &p = points[static_cast<size_t>(i)];
        if (!std::isfinite(p.Y))
            continue;
        const QPointF c(layout.MapX(p.X), layout.MapY(series.VerticalAxis(), p.Y));
        // Points outside the plot, with half a pixel of tolerance, are skipped whole. Paint draws
        // these squares without the plot clip, so this test is the only thing keeping them out.
        if (!layout.Plot.adjusted(-0.5, -0.5, 0.5, 0.5).contains(c))
            continue;
        const QColor colour = series.PointColour(i);
        painter.setPen(QPen(colour, 1));
        // PointFill, when valid, fills every square; otherwise the square takes its point's
        // colour.
        painter.setBrush(series.PointFill().isValid() ? series.PointFill() : colour);
        painter.drawRect(QRectF(c.x() - half, c.y() - half, 2 * half, 2 * half));
    }
    // Resets the brush so later shapes are not filled.
    painter.setBrush(Qt::NoBrush);
}

void PaintMarks(const std::vector<ChartRenderer::MarkBox> &marks, QPainter &painter)
{
    for (const ChartRenderer::MarkBox &mark : marks) {
        // The leader line takes the colour of the point it labels.
        painter.setPen(QPen(mark.Series->PointColour(mark.Index), 1));
        // The leader ends on the box's bottom edge when the box is above the anchor and on its top
        // edge otherwise. Its x is clamped into the box, so it meets the box even when the box was
        // pushed sideways.
        const double edge = mark.Box.bottom() <= mark.Anchor.y() ? mark.Box.bottom() : mark.Box.top();
        const double x = std::clamp(mark.Anchor.x(), mark.Box.left(), mark.Box.right());
        painter.drawLine(mark.Anchor, QPointF(x, edge));
        painter.setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
        painter.setBrush(QColor(0xFF, 0xFF, 0xE1));
        painter.drawRect(mark.Box);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(Qt::black);
        painter.drawText(mark.Box, Qt::AlignCenter, mark.Text);
    }
}

// The point labels placed for a layout already computed (Paint has one at hand).
std::vector<ChartRenderer::MarkBox> PlaceMarks(const ChartModel &chart, const ChartRenderer::Layout &layout,
                                               const QRectF &rect, const QFontMetricsF &fm)
{
    using MarkBox = ChartRenderer::MarkBox;
    // Labels are placed in series order and then in point order. Each label must avoid the boxes
    // already placed, so earlier labels get the first pick of free places.
    std::vector<MarkBox> marks;
    // The same half-pixel tolerance PaintPointSeries uses, so a label is kept only where its point
    // can be drawn.
    const QRectF shown = layout.Plot.adjusted(-0.5, -0.5, 0.5, 0.5);
    constexpr double kGap = 8; // between a point and its label
    constexpr int kTries = 6;
    for (const auto &series : chart.Series()) {
        if (!series->Active() || !series->MarksVisible() || series->Count() == 0)
            continue;
        // Only points in the visible x range are labelled; the range is half-open, as the loop
        // shows.
        const auto [first, last] = series->VisibleIndices(layout.Bottom.Min, layout.Bottom.Max);
        const std::vector<ChartPoint> &points = series->Points();
        for (int i = first; i < last; ++i) {
            const ChartPoint &p = points[static_cast<size_t>(i)];
            if (!std::isfinite(p.Y))
                continue;
            const QPointF anchor(layout.MapX(p.X), layout.MapY(series->VerticalAxis(), p.Y));
            if (!shown.contains(anchor))
                continue; // a line off the axis: its label would float over something else
            const QString text = series->MarkText(i);
            if (text.isEmpty())
                continue;
            // Eight pixels of horizontal padding and two of vertical padding around the text.
            const double w = fm.horizontalAdvance(text) + 8;
            const double h = fm.height() + 2;
            // Keeps the box inside rect horizontally. When the box is wider than rect, the upper
            // bound falls back to rect.left(). Example: rect 0..400, w=60 and anchor x=390 give
            // 360, which is clamped to 340.
            const double left = std::clamp(anchor.x() - w / 2, rect.left(), std::max(rect.left(), rect.right() - w));
            // A place is free when it lies wholly inside rect and meets no box placed so far.
            const auto free = [&](const QRectF &box) {
                if (!rect.contains(box))
                    return false;
                return std::none_of(marks.begin(), marks.end(),
                                    [&box](const MarkBox &m) { return m.Box.intersects(box); });
            };
            // Above the point, else below it, then further away on either side, then
            // moved along the line; the first place that is free.
            std::optional<QRectF> place;
            for (int shift = 0; shift < 2 * kTries && !place; ++shift) {
                // The horizontal offsets run 0, −(w+4), +(w+4), −2(w+4), +2(w+4), and so on, up to
                // −6(w+4) at shift 11.
                const double dx = (shift % 2 == 0 ? 1 : -1) * ((shift + 1) / 2) * (w + 4);
                for (int k = 0; k < kTries && !place; ++k) {
                    // At each level k, the place above is tried before the place below. The place
                    // above has its top at anchor.y − 8 − h − k(h+2); the place below has its top
                    // at anchor.y + 8 + k(h+2).
                    for (const double top : {anchor.y() - kGap - h - k * (h + 2), anchor.y() + kGap + k * (h + 2)}) {
                        const QRectF box(left + dx, top, w, h);
                        if (free(box)) {
                            place = box;
                            break;
                        }
                    }
                }
            }
            // This fallback may overlap other labels.
            if (!place) { // no free place in the chart at all: the usual one, kept inside
                QRectF box(left, anchor.y() - kGap - h, w, h);
                // Clamped so the box stays inside rect vertically; a box taller than rect is
                // pinned to rect.top().
                box.moveTop(std::clamp(box.top(), rect.top(), std::max(rect.top(), rect.bottom() - h)));
                place = box;
            }
            // The series pointer does not own its series; it is valid while the chart's series
            // list is unchanged.
            marks.push_back(MarkBox{series.get(), i, anchor, *place, text});
        }
    }
    return marks;
}

} // namespace

// --------------------------------------------------------------------------------- Layout

double ChartRenderer::Layout::MapX(double x) const
{
    // A linear map from Bottom.Min at Plot.left() to Bottom.Max at Plot.right(). Drawable keeps
    // the span nonzero. Example: Bottom 0..10 with a plot 200 wide starting at 50 maps 2.5 to 50 +
    // 0.25*200 = 100.
    return Plot.left() + (x - Bottom.Min) / (Bottom.Max - Bottom.Min) * Plot.width();
}

double ChartRenderer::Layout::MapY(ChartAxisId axis, double y) const
{
    // Any axis other than Right, Bottom included, uses the Left range.
    const ChartRange &r = axis == ChartAxisId::Right ? Right : Left;
    // Inverted, because screen y grows downwards: r.Min lands on Plot.bottom(). Example: Left
    // 0..100 with a plot bottom of 300 and height 200 maps 25 to 300 − 50 = 250.
    return Plot.bottom() - (y - r.Min) / (r.Max - r.Min) * Plot.height();
}

double ChartRenderer::Layout::ValueX(double px) const
{
    // The inverse of MapX. It divides by the plot width, which ComputeLayout keeps at 1 or more.
    return Bottom.Min + (px - Plot.left()) / Plot.width() * (Bottom.Max - Bottom.Min);
}

double ChartRenderer::Layout::ValueY(ChartAxisId axis, double py) const
{
    const ChartRange &r = axis == ChartAxisId::Right ? Right : Left;
    // The inverse of MapY, with the same choice of range.
    return r.Min + (Plot.bottom() - py) / Plot.height() * (r.Max - r.Min);
}

ChartRange ChartRenderer::Drawable(ChartRange range)
{
    // A range with any non-finite end becomes 0 to 1.
    if (!std::isfinite(range.Min) || !std::isfinite(range.Max))
        return {0, 1};
    if (range.Max < range.Min)
        std::swap(range.Min, range.Max);
    if (!(range.Max - range.Min > 0) || !std::isfinite(range.Max - range.Min)) {
        // Equal ends, or so close that their difference vanishes.
        const double half = std::max(0.5, std::abs(range.Min) * 1e-9);
        range.Min -= half;
        range.Max += half;
    }
    return range;
}

std::vector<double> ChartRenderer::Ticks(double lo, double hi, double increment, double pixels, double minSpacing)
{
    std::vector<double> ticks;
    // Non-finite input gives no ticks at all.
    if (!std::isfinite(lo) || !std::isfinite(hi) || !std::isfinite(pixels))
        return ticks;
    if (hi < lo)
        std::swap(lo, hi);
    const double span = hi - lo;
    // A zero span gives a single tick at lo.
    if (!(span > 0) || !std::isfinite(span)) {
        ticks.push_back(lo);
        return ticks;
    }
    // Two steps at least, so a short axis still reads as a scale: three labels.
    const double maxCount = std::max(2.0, std::floor(std::max(1.0, pixels) / std::max(1.0, minSpacing)));
    double step;
    // The increment is used only if at least three of its multiples fall in the range; each larger
    // step must meet the same test.
    if (IncrementFits(lo, hi, increment)) {
        // Multiples of the increment: 1, 2, 5, 10, 20, 50 ... times it.
        step = increment;
        // Cycling ×2, ×2.5, ×2 turns an increment of 1 into 2, 5, 10, 20, 50, 100, and so on.
        const double factors[] = {2, 2.5, 2};
        int f = 0;
        // Growth stops when the step count fits maxCount, when the step stops being finite, or
        // when the next step would leave fewer than three multiples in the range.
        while (span / step > maxCount && std::isfinite(step) && IncrementFits(lo, hi, step * factors[f % 3])) {
            step *= factors[f % 3];
            ++f;
        }
    } else {
        // No increment, or one too large for the range (which would leave the axis with
        // fewer than three labels).
        const double raw = span / maxCount;
        // Picks the smallest of 1, 2, 5 or 10 times the power of ten that is at least raw.
        // Example: span 7 with maxCount 5 gives raw 1.4 and power 1, so the step is 2.
        const double power = std::pow(10.0, std::floor(std::log10(raw)));
        step = power;
        for (double m : {1.0, 2.0, 5.0, 10.0}) {
            step = m * power;
            if (step >= raw)
                break;
        }
    }
    if (!(step > 0) || !std::isfinite(step))
        return ticks;
    // The first multiple of step at or above lo. The tolerance of 1e-9 steps lets a value just
    // below a multiple, through rounding, still count as that multiple.
    const double first = std::ceil(lo / step - 1e-9) * step;
    // At most 1000 ticks.
    for (int i = 0; i < 1000; ++i) {
        double v = first + i * step;
        if (v > hi + step * 1e-9)
            break;
        // Snaps a tick that rounding left near zero to exactly 0.
        if (std::abs(v) < step * 1e-9)
            v = 0;
        ticks.push_back(v);
    }
    return ticks;
}

// Counts the multiples of increment in [lo, hi], with the same 1e-9 tolerance Ticks uses. Example:
// 0..10 with increment 5 has multiples 0 to 2, which is three, so it fits; increment 6 has only 0
// and 1, so it does not.
bool ChartRenderer::IncrementFits(double lo, double hi, double increment)
{
    if (!(increment > 0) || !std::isfinite(increment) || !std::isfinite(lo) || !std::isfinite(hi))
        return false;
    if (hi < lo)
        std::swap(lo, hi);
    const double first = std::ceil(lo / increment - 1e-9);
    const double last = std::floor(hi / increment + 1e-9);
    return last - first + 1 >= 3;
}

std::vector<ChartRenderer::MarkBox> ChartRenderer::MarkBoxes(const ChartModel &chart, const QRectF &rect)
{
    // Recomputes the layout and uses the same font as Paint, so the boxes match what Paint places
    // for an unchanged chart and the same rect.
    return PlaceMarks(chart, ComputeLayout(chart, rect), rect, QFontMetricsF(LabelFont()));
}

ChartRenderer::Layout ChartRenderer::ComputeLayout(const ChartModel &chart, const QRectF &rect)
{
    Layout layout;
    // Each range once: an automatic or growing one scans every point.
    const ChartRange bottom = chart.Range(ChartAxisId::Bottom);
    const ChartRange left = chart.Range(ChartAxisId::Left);
    const ChartRange right = chart.Range(ChartAxisId::Right);
    // The layout keeps the widened ranges for mapping. The raw ranges go to AxisTicks, so a zero
    // span still gets its one label.
    layout.Bottom = Drawable(bottom);
    layout.Left = Drawable(left);
    layout.Right = Drawable(right);
    // The right axis counts as shown only when the chart uses it and the axis is visible.
    layout.RightAxisShown = chart.UsesRightAxis() && AxisShown(chart, ChartAxisId::Right);
    const bool leftShown = AxisShown(chart, ChartAxisId::Left);
    const bool bottomShown = AxisShown(chart, ChartAxisId::Bottom);

    const QFontMetricsF fm(LabelFont());
    const QFontMetricsF tfm(TitleFont());
    const double labelH = fm.height();
    const double titleH = tfm.height();

    double legendH = 0;
    const std::vector<LegendItem> items = LegendItems(chart, fm);
    if (!items.empty())
        legendH = static_cast<double>(LegendRows(items, rect.width() - 2 * kPad).size()) * (labelH + 4) + kPad;

    double bottomMargin = kPad + legendH;
    if (bottomShown) {
        bottomMargin += kTick + 2 + labelH;
        if (!chart.BottomAxis().Title().isEmpty())
            bottomMargin += titleH + 2;
    }
    // Half a label height above the plot, so a tick label centred on the top edge is not cut off.
    const double topMargin = kPad + labelH / 2;
    // The plot height is at least one pixel, so the mapping divisions in Layout never divide by
    // zero.
    const double plotH = std::max(1.0, rect.height() - topMargin - bottomMargin);

    // The ticks come first because the margin depends on the widest of their labels. A hidden axis
    // gets only kPad and keeps an empty tick list.
    const auto vertical = [&](ChartAxisId id, const ChartRange &r, bool shown, std::vector<double> &ticks) {
        if (!shown)
            return kPad;
        // Vertical ticks are spaced at least 1.4 label heights apart.
        ticks = AxisTicks(chart, id, r, plotH, labelH * 1.4);
        double margin = kPad + kTick + 3 + MaxLabelWidth(chart, id, ticks, fm);
        if (!chart.Axis(id).Title().isEmpty())
            margin += titleH + 4;
        return margin;
    };
    double leftMargin = vertical(ChartAxisId::Left, left, leftShown, layout.LeftTicks);
    double rightMargin = vertical(ChartAxisId::Right, right, layout.RightAxisShown, layout.RightTicks);
    // The bottom labels are estimated from the two range ends, with "000" as a floor, because the
    // real ticks depend on the plot width that these margins decide.
    const double widest = std::max({fm.horizontalAdvance(chart.AxisLabel(ChartAxisId::Bottom, layout.Bottom.Min)),
                                    fm.horizontalAdvance(chart.AxisLabel(ChartAxisId::Bottom, layout.Bottom.Max)),
                                    fm.horizontalAdvance(QStringLiteral("000"))});
    if (bottomShown) {
        // Room for half a bottom label beyond each end of the axis.
        leftMargin = std::max(leftMargin, widest / 2 + kPad);
        rightMargin = std::max(rightMargin, widest / 2 + kPad);
    }
    const double plotW = std::max(1.0, rect.width() - leftMargin - rightMargin);
    layout.Plot = QRectF(rect.left() + leftMargin, rect.top() + topMargin, plotW, plotH);

    if (bottomShown) {
        // Bottom ticks can only be chosen once the plot width is known; a hidden bottom axis keeps
        // an empty list.
        layout.BottomTicks = AxisTicks(chart, ChartAxisId::Bottom, bottom, plotW, widest + 12);
    }
    return layout;
}

// ---------------------------------------------------------------------------------- Paint

void ChartRenderer::Paint(const ChartModel &chart, QPainter &painter, const QRectF &rect, const QColor &background)
{
    const Layout layout = ComputeLayout(chart, rect);
    const QRectF &plot = layout.Plot;
    const QFont labelFont = LabelFont();
    const QFont titleFont = TitleFont();
    const QFontMetricsF fm(labelFont);
    const QFontMetricsF tfm(titleFont);

    painter.save();
    // The outer save and restore undo this clip and the render hints set below.
    painter.setClipRect(rect);
    painter.fillRect(rect, background.isValid() ? background : chart.Colour());
    // Grid, axes and lines are drawn without antialiasing unless a series turns it on; text stays
    // antialiased.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);

    // Grid first, under everything.
    QPen gridPen(QColor(0xA0, 0xA8, 0xB8), 1, Qt::DotLine);
    painter.setPen(gridPen);
    if (chart.LeftAxis().Visible() && chart.LeftAxis().Grid())
        for (double v : layout.LeftTicks)
            painter.drawLine(QPointF(plot.left(), layout.MapY(ChartAxisId::Left, v)),
                             QPointF(plot.right(), layout.MapY(ChartAxisId::Left, v)));
    if (layout.RightAxisShown && chart.RightAxis().Grid())
        for (double v : layout.RightTicks)
            painter.drawLine(QPointF(plot.left(), layout.MapY(ChartAxisId::Right, v)),
                             QPointF(plot.right(), layout.MapY(ChartAxisId::Right, v)));
    if (chart.BottomAxis().Visible() && chart.BottomAxis().Grid())
        for (double v : layout.BottomTicks)
            painter.drawLine(QPointF(layout.MapX(v), plot.top()), QPointF(layout.MapX(v), plot.bottom()));

    // Axes, labels and titles.
    painter.setFont(labelFont);
    const QPen axisPen(Qt::black, 1);
    const double labelH = fm.height();
    if (chart.LeftAxis().Visible()) {
        painter.setPen(axisPen);
        painter.drawLine(plot.topLeft(), plot.bottomLeft());
        double widest = 0;
        QString previous;
        for (double v : layout.LeftTicks) {
            const double y = layout.MapY(ChartAxisId::Left, v);
            painter.drawLine(QPointF(plot.left() - kTick, y), QPointF(plot.left(), y));
            const QString text = RepeatedLabelBlank(chart.AxisLabel(ChartAxisId::Left, v), previous);
            widest = std::max(widest, fm.horizontalAdvance(text));
            // The label box runs from rect.left() to just before the tick and is right-aligned
            // against it.
            painter.drawText(QRectF(rect.left(), y - labelH / 2, plot.left() - kTick - 3 - rect.left(), labelH),
                             Qt::AlignRight | Qt::AlignVCenter, text);
        }
        const QString &title = chart.LeftAxis().Title();
        if (!title.isEmpty()) {
            painter.save();
            painter.setFont(titleFont);
            // The title sits just left of the widest label drawn, with a gap of 4. The width is
            // measured after blanking, so repeated labels do not push it further out.
            const double cx = plot.left() - kTick - 3 - widest - 4 - tfm.height() / 2;
            painter.translate(cx, plot.center().y());
            // Turned −90°, the title reads bottom to top. The rectangle is centred on the origin,
            // so the title is centred along the plot's height.
            painter.rotate(-90);
            painter.drawText(QRectF(-plot.height() / 2, -tfm.height() / 2, plot.height(), tfm.height()),
                             Qt::AlignCenter, title);
            painter.restore();
        }
    }
    if (layout.RightAxisShown) {
        painter.setPen(axisPen);
        painter.drawLine(plot.topRight(), plot.bottomRight());
        double widest = 0;
        QString previous;
        for (double v : layout.RightTicks) {
            const double y = layout.MapY(ChartAxisId::Right, v);
            painter.drawLine(QPointF(plot.right(), y), QPointF(plot.right() + kTick, y));
            const QString text = RepeatedLabelBlank(chart.AxisLabel(ChartAxisId::Right, v), previous);
            widest = std::max(widest, fm.horizontalAdvance(text));
            // The labels are left-aligned just right of the tick marks.
            painter.drawText(QRectF(plot.right() + kTick + 3, y - labelH / 2, rect.right() - plot.right(), labelH),
                             Qt::AlignLeft | Qt::AlignVCenter, text);
        }
        const QString &title = chart.RightAxis().Title();
        if (!title.isEmpty()) {
            painter.save();
            painter.setFont(titleFont);
            const double cx = plot.right() + kTick + 3 + widest + 4 + tfm.height() / 2;
            painter.translate(cx, plot.center().y());
            // Turned +90°, so the right title reads top to bottom.
            painter.rotate(90);
            painter.drawText(QRectF(-plot.height() / 2, -tfm.height() / 2, plot.height(), tfm.height()),
                             Qt::AlignCenter, title);
            painter.restore();
        }
    }
    // Tracks the lowest y drawn so far; the legend starts below it.
    double below = plot.bottom();
    if (chart.BottomAxis().Visible()) {
        painter.setPen(axisPen);
        painter.drawLine(plot.bottomLeft(), plot.bottomRight());
        QString previous;
        for (double v : layout.BottomTicks) {
            const double x = layout.MapX(v);
            painter.drawLine(QPointF(x, plot.bottom()), QPointF(x, plot.bottom() + kTick));
            const QString text = RepeatedLabelBlank(chart.AxisLabel(ChartAxisId::Bottom, v), previous);
            // Blanked repeats are skipped, but their tick marks are still drawn.
            if (text.isEmpty())
                continue;
            const double w = fm.horizontalAdvance(text) + 4;
            painter.drawText(QRectF(x - w / 2, plot.bottom() + kTick + 2, w, labelH), Qt::AlignCenter, text);
        }
        below = plot.bottom() + kTick + 2 + labelH;
        const QString &title = chart.BottomAxis().Title();
        if (!title.isEmpty()) {
            painter.setFont(titleFont);
            painter.drawText(QRectF(plot.left(), below + 2, plot.width(), tfm.height()), Qt::AlignCenter, title);
            painter.setFont(labelFont);
            below += tfm.height() + 2;
        }
    }

    // Series, clipped to the plot area, drawing only the points in the visible x range.
    painter.save();
    // The clip grows by one pixel so strokes on the plot edges are not cut in half. IntersectClip
    // keeps the outer clip to rect as well.
    painter.setClipRect(plot.adjusted(-1, -1, 1, 1), Qt::IntersectClip);
    for (const auto &series : chart.Series()) {
        if (!series->Active() || series->Count() == 0)
            continue;
        const auto [first, last] = series->VisibleIndices(layout.Bottom.Min, layout.Bottom.Max);
        if (first >= last)
            continue;
        // Point series are drawn later, outside this clip.
        if (series->Kind() == ChartSeriesKind::Points)
            continue;
        // Only plain Line series are antialiased. With antialiasing off, FastLine series can take
        // the FastWidePen path.
        painter.setRenderHint(QPainter::Antialiasing, series->Kind() == ChartSeriesKind::Line);
        PaintLineSeries(*series, layout, painter, first, last);
        painter.setRenderHint(QPainter::Antialiasing, false);
    }
    painter.restore();
    // Rectangles are drawn whole, also at the ends of an axis; those of points off the
    // plot area not at all.
    for (const auto &series : chart.Series()) {
        if (!series->Active() || series->Count() == 0 || series->Kind() != ChartSeriesKind::Points)
            continue;
        const auto [first, last] = series->VisibleIndices(layout.Bottom.Min, layout.Bottom.Max);
        PaintPointSeries(*series, layout, painter, first, last);
    }
    // Labels are placed with the layout already computed and drawn after all series, so they lie
    // on top of them.
    PaintMarks(PlaceMarks(chart, layout, rect, fm), painter);

    // Legend under the bottom axis, each row centred.
    const std::vector<LegendItem> items = LegendItems(chart, fm);
    if (!items.empty()) {
        double y = below + kPad;
        // The same width as in ComputeLayout, so the rows here match the legend height reserved
        // there.
        for (const auto &row : LegendRows(items, rect.width() - 2 * kPad)) {
            double rowW = 0;
            for (const LegendItem &item : row)
                rowW += item.Width;
            rowW += kLegendItemGap * static_cast<double>(row.size() - 1);
            // Each row is centred but starts at least kPad from the left, so a row wider than rect
            // begins at the padding.
            double x = rect.left() + std::max(kPad, (rect.width() - rowW) / 2);
            for (const LegendItem &item : row) {
                const ChartSeries &s = *item.Series;
                const double cy = y + labelH / 2;
                const double sw = chart.LegendSymbolWidth();
                if (s.Kind() == ChartSeriesKind::Points) {
                    // The square is capped at half a label height so it fits in the row.
                    const double half = std::min<double>(s.PointSize(), labelH / 2);
                    painter.setPen(QPen(s.Colour(), 1));
                    painter.setBrush(s.PointFill().isValid() ? s.PointFill() : s.Colour());
                    painter.drawRect(QRectF(x + sw / 2 - half, cy - half, 2 * half, 2 * half));
                    painter.setBrush(Qt::NoBrush);
                } else {
                    painter.setPen(SeriesPen(s, s.Colour()));
                    painter.drawLine(QPointF(x, cy), QPointF(x + sw, cy));
                }
                painter.setPen(Qt::black);
                // The text box is two pixels wider than the measured title.
                painter.drawText(QRectF(x + sw + kSymbolGap, y, item.Width - sw - kSymbolGap + 2, labelH),
                                 Qt::AlignLeft | Qt::AlignVCenter, s.Title());
                x += item.Width + kLegendItemGap;
            }
            y += labelH + 4;
        }
    }
    painter.restore();
}

void ChartRenderer::RenderInto(const ChartModel &chart, QPainter &painter, const QRectF &target,
                               const QSizeF &logicalSize, const QColor &background)
{
    // An empty logical size means the target size, which gives a scale of 1.
    const QSizeF size = logicalSize.isEmpty() ? target.size() : logicalSize;
    if (size.isEmpty() || target.isEmpty())
        return;
    painter.save();
    painter.translate(target.topLeft());
    // Scales the logical size onto the target, separately in x and y when their ratios differ.
    // Example: 800×600 into 400×300 scales by 0.5, text included. Any scaling also rules out the
    // FastWidePen path.
    painter.scale(target.width() / size.width(), target.height() / size.height());
    Paint(chart, painter, QRectF(QPointF(0, 0), size), background);
    painter.restore();
}

QImage ChartRenderer::RenderImage(const ChartModel &chart, const QSize &size, const QColor &background)
{
    // The image is at least 1×1. The white fill shows only where the background Paint draws is not
    // opaque.
    QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    // The logical size equals the image size, so the chart is painted unscaled.
    RenderInto(chart, painter, QRectF(QPointF(0, 0), QSizeF(image.size())), QSizeF(image.size()), background);
    painter.end();
    return image;
}
