#pragma once

#include <QColor>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The chart layer: a chart is plain data (ChartModel with three axes and its series),
// drawn by ChartRenderer with a QPainter onto anything that takes one (a widget through
// ChartView, a QImage, a QPdfWriter or QPrinter page as vectors). Nothing here uses
// widgets, so controllers and tests build and read charts without a screen.
//
//   ChartModel chart;
//   chart.BottomAxis().SetMinMax(0, 480);          // fixed range, turns automatic off
//   chart.BottomAxis().SetIncrement(60);           // smallest label step
//   chart.SetOnGetAxisLabel([](ChartAxisId a, double v, const QString &text) { ... });
//   ChartSeries &hr = chart.AddSeries("HRSeries", ChartSeriesKind::FastLine);
//   hr.SetColour(Qt::red); hr.SetWidth(2);
//   hr.AddXY(12, 131);                             // label and point colour optional
//   ChartSeries &avg = other.AddSeries("Avg", ChartSeriesKind::Line);
//   avg.SetDataSource(hr, 5); avg.CheckDataSource(); // average of every 5 points
//
// Axes: a range is applied whatever the old one was (a new minimum above the old maximum
// included); an automatic end follows the active series bound to the axis; a zoom range,
// while set, overrides both. Ranges with zero span, ends swapped or not finite are drawn
// around a span of one, never divided by.
// Series keep their points sorted by x; appending at or after the last x costs one
// push_back, so hours of samples stay cheap, and only the visible x range is drawn.
// Points with a y that is not finite are stored but never drawn nor counted in ranges;
// a point whose x is not finite is refused (AddXY returns -1).
//
// Every change calls the model's changed handler (a ChartView repaints on it).

enum class ChartAxisId { Left, Right, Bottom };

enum class ChartSeriesKind {
    Line,     // every point joined
    FastLine, // joined, thinned to a few points per pixel column when dense
    Points,   // a rectangle at each point
};

struct ChartPoint
{
    double X = 0;
    double Y = 0;
    QString Label;
    QColor Colour; // invalid: the series' colour
};

struct ChartRange
{
    double Min = 0;
    double Max = 0;
    bool operator==(const ChartRange &) const = default;
};

class ChartModel;

class ChartAxis
{
public:
    ChartAxis(ChartModel *owner, ChartAxisId id);

    // Fixed ends; each turns its automatic flag off.
    void SetMinMax(double minimum, double maximum);
    void SetMinimum(double minimum);
    void SetMaximum(double maximum);
    double Minimum() const { return m_min; }
    double Maximum() const { return m_max; }

    // Turning an end's automatic off keeps the value it had as its fixed value.
    void SetAutomatic(bool automatic);
    void SetAutomaticMinimum(bool automatic);
    void SetAutomaticMaximum(bool automatic);
    bool AutomaticMinimum() const { return m_autoMin; }
    bool AutomaticMaximum() const { return m_autoMax; }
    bool Automatic() const { return m_autoMin && m_autoMax; }

    // The smallest step between labels; larger multiples of it are taken where labels
    // would crowd. 0 or less: a step of 1, 2 or 5 times a power of ten is chosen.
    void SetIncrement(double increment);
    double Increment() const { return m_increment; }

    void SetTitle(const QString &title);
    const QString &Title() const { return m_title; }
    void SetGrid(bool grid);
    bool Grid() const { return m_grid; }
    // A hidden axis draws neither line, labels nor title (its series still draw).
    void SetVisible(bool visible);
    bool Visible() const { return m_visible; }

    // A fixed range that is the least the axis shows: it widens to hold every active
    // series bound to it (marker lines included), with a margin of kGrowMargin of the
    // span beyond the outermost value. Data that never goes below 0 never takes the axis
    // below 0. Automatic ends and the zoom are not affected.
    static constexpr double kGrowMargin = 0.08;
    void SetGrowToFit(bool grow);
    bool GrowToFit() const { return m_grow; }

private:
    void Freeze(bool minimum, bool maximum);

    ChartModel *m_owner;
    ChartAxisId m_id;
    double m_min = 0;
    double m_max = 0;
    bool m_autoMin = true;
    bool m_autoMax = true;
    double m_increment = 0;
    QString m_title;
    bool m_grid = true;
    bool m_visible = true;
    bool m_grow = false;
};

class ChartSeries : public std::enable_shared_from_this<ChartSeries>
{
public:
    // The label a point shows, given its index and its own label; "" shows none.
    using MarkTextHandler = std::function<QString(int index, const QString &label)>;

    ChartSeries(ChartModel *owner, const QString &name, ChartSeriesKind kind);

    const QString &Name() const { return m_name; }
    ChartSeriesKind Kind() const { return m_kind; }

    // The legend text; the name until set.
    void SetTitle(const QString &title);
    QString Title() const { return m_title.isNull() ? m_name : m_title; }
    void SetColour(const QColor &colour);
    const QColor &Colour() const { return m_colour; }
    void SetWidth(int width);
    int Width() const { return m_width; }
    void SetDotted(bool dotted);
    bool Dotted() const { return m_dotted; }
    // Lines only: horizontal to the next x, then vertical.
    void SetStairs(bool stairs);
    bool Stairs() const { return m_stairs; }
    // Left or Right; the bottom axis is always the x axis.
    void SetVerticalAxis(ChartAxisId axis);
    ChartAxisId VerticalAxis() const { return m_axis; }
    void SetShowInLegend(bool show);
    bool ShowInLegend() const { return m_inLegend; }
    // An inactive series is neither drawn, in the legend, nor in automatic ranges.
    void SetActive(bool active);
    bool Active() const { return m_active; }
    void SetMarksVisible(bool visible);
    bool MarksVisible() const { return m_marks; }
    void SetOnGetMarkText(MarkTextHandler handler);
    // Points kind: half the side of the rectangle, and its fill (invalid: point colour).
    void SetPointSize(int halfSide);
    int PointSize() const { return m_pointSize; }
    void SetPointFill(const QColor &fill);
    const QColor &PointFill() const { return m_pointFill; }

    // Inserts in x order (after points of equal x) and returns the index; -1 when x is
    // not finite.
    int AddXY(double x, double y, const QString &label = {}, const QColor &colour = {});
    void Clear();
    const std::vector<ChartPoint> &Points() const { return m_points; }
    int Count() const { return static_cast<int>(m_points.size()); }
    // The x and the y extent of the points whose y is finite, if any. Kept as points come
    // and go: the ranges that follow the data are asked for at every paint.
    const std::optional<ChartRange> &XExtent() const { return m_xExtent; }
    const std::optional<ChartRange> &YExtent() const { return m_yExtent; }
    // The point's own colour, or the series' colour.
    QColor PointColour(int index) const;
    // The label after the mark-text handler.
    QString MarkText(int index) const;

    // Points follow another series (in any chart): a copy with period 0, otherwise the
    // average of every `period` points (x the middle of the group; a shorter last group
    // averages what it has; points with a y that is not finite left out). Read on
    // CheckDataSource only. A source that no longer exists leaves the series empty.
    void SetDataSource(const ChartSeries &source, int period = 0);
    void ClearDataSource();
    bool HasDataSource() const { return !m_source.expired(); }
    int AveragePeriod() const { return m_period; }
    void CheckDataSource();

    // The indices [first, last) of the points whose x lies in [lo, hi], with one more
    // point on each side so lines leaving the range are drawn to the edge.
    std::pair<int, int> VisibleIndices(double lo, double hi) const;

private:
    void Changed();
    void Extend(const ChartPoint &point);

    ChartModel *m_owner;
    QString m_name;
    ChartSeriesKind m_kind;
    QString m_title;
    QColor m_colour = Qt::red;
    int m_width = 1;
    bool m_dotted = false;
    bool m_stairs = false;
    ChartAxisId m_axis = ChartAxisId::Left;
    bool m_inLegend = true;
    bool m_active = true;
    bool m_marks = false;
    MarkTextHandler m_markText;
    int m_pointSize = 4;
    QColor m_pointFill;
    std::vector<ChartPoint> m_points;
    std::optional<ChartRange> m_xExtent, m_yExtent;
    std::weak_ptr<const ChartSeries> m_source;
    int m_period = 0;
};

class ChartModel
{
public:
    // The label text of an axis value, given the value and its default text.
    using AxisLabelHandler = std::function<QString(ChartAxisId axis, double value, const QString &text)>;

    static const QColor kDefaultColour; // #D6E3F4

    ChartModel();
    ChartModel(const ChartModel &) = delete;
    ChartModel &operator=(const ChartModel &) = delete;

    ChartAxis &Axis(ChartAxisId id);
    const ChartAxis &Axis(ChartAxisId id) const;
    ChartAxis &LeftAxis() { return m_left; }
    ChartAxis &RightAxis() { return m_right; }
    ChartAxis &BottomAxis() { return m_bottom; }
    const ChartAxis &LeftAxis() const { return m_left; }
    const ChartAxis &RightAxis() const { return m_right; }
    const ChartAxis &BottomAxis() const { return m_bottom; }

    // Series draw in the order they were added.
    ChartSeries &AddSeries(const QString &name, ChartSeriesKind kind);
    ChartSeries *FindSeries(const QString &name);
    const ChartSeries *FindSeries(const QString &name) const;
    const std::vector<std::shared_ptr<ChartSeries>> &Series() const { return m_series; }

    // The background of the whole chart (white for report pictures).
    void SetColour(const QColor &colour);
    const QColor &Colour() const { return m_colour; }
    void SetLegendVisible(bool visible);
    bool LegendVisible() const { return m_legend; }
    void SetLegendSymbolWidth(int width);
    int LegendSymbolWidth() const { return m_symbolWidth; }

    void SetOnGetAxisLabel(AxisLabelHandler handler);
    // "###0.###": up to three decimals, no grouping, never "-0".
    static QString FormatValue(double value);
    // The default text through the axis-label handler.
    QString AxisLabel(ChartAxisId axis, double value) const;

    // The range in force: the zoom range while zoomed, else each end fixed or automatic
    // (over the active series on that axis; 0 for an automatic end without points).
    // As set: ends may be equal or swapped.
    ChartRange Range(ChartAxisId axis) const;
    // The same without the zoom.
    ChartRange BaseRange(ChartAxisId axis) const;
    // The finite data extent of the active series on that axis, if any.
    std::optional<ChartRange> DataRange(ChartAxisId axis) const;
    // True when an active series is bound to the right axis.
    bool UsesRightAxis() const;

    void SetZoom(const ChartRange &bottom, const ChartRange &left, const ChartRange &right);
    void ResetZoom();
    bool Zoomed() const { return m_zoom.has_value(); }

    void SetChangedHandler(std::function<void()> handler) { m_changed = std::move(handler); }
    void NotifyChanged() const;

private:
    ChartAxis m_left;
    ChartAxis m_right;
    ChartAxis m_bottom;
    std::vector<std::shared_ptr<ChartSeries>> m_series;
    QColor m_colour = kDefaultColour;
    bool m_legend = false;
    int m_symbolWidth = 50;
    AxisLabelHandler m_axisLabel;
    struct Zoom
    {
        ChartRange Bottom, Left, Right;
    };
    std::optional<Zoom> m_zoom;
    std::function<void()> m_changed;
};
