/*
 * Axes and series report every setter to their owning model, whose NotifyChanged runs the one
 * changed handler. Series keep points sorted by x along with cached x and y extents of finite-y
 * points. The model merges the extents of active series into data ranges, BaseRange turns each
 * axis's fixed or automatic ends into a range, and Range puts a zoom before that. Averaged series
 * rebuild from their source only on CheckDataSource.
 */
#include "charts/ChartModel.h"

#include <algorithm>
#include <cmath>

const QColor ChartModel::kDefaultColour(0xD6, 0xE3, 0xF4);

// ---------------------------------------------------------------------------- ChartAxis

ChartAxis::ChartAxis(ChartModel *owner, ChartAxisId id)
    : m_owner(owner)
    , m_id(id)
{
}

// Copies the current base range into ends still marked automatic, so an end switched to fixed
// keeps the value it showed; it must run before the flag is cleared.
void ChartAxis::Freeze(bool minimum, bool maximum)
{
    const ChartRange now = m_owner->BaseRange(m_id);
    if (minimum && m_autoMin)
        m_min = now.Min;
    if (maximum && m_autoMax)
        m_max = now.Max;
}

void ChartAxis::SetMinMax(double minimum, double maximum)
{
    m_min = minimum;
    m_max = maximum;
    m_autoMin = false;
    m_autoMax = false;
    m_owner->NotifyChanged();
}

void ChartAxis::SetMinimum(double minimum)
{
    m_min = minimum;
    m_autoMin = false;
    m_owner->NotifyChanged();
}

void ChartAxis::SetMaximum(double maximum)
{
    m_max = maximum;
    m_autoMax = false;
    m_owner->NotifyChanged();
}

void ChartAxis::SetAutomatic(bool automatic)
{
    // Turning automatic back on freezes nothing; the old fixed values remain stored but BaseRange
    // ignores them.
    if (!automatic)
        Freeze(true, true);
    m_autoMin = automatic;
    m_autoMax = automatic;
    m_owner->NotifyChanged();
}

void ChartAxis::SetAutomaticMinimum(bool automatic)
{
    if (!automatic)
        Freeze(true, false);
    m_autoMin = automatic;
    m_owner->NotifyChanged();
}

void ChartAxis::SetAutomaticMaximum(bool automatic)
{
    if (!automatic)
        Freeze(false, true);
    m_autoMax = automatic;
    m_owner->NotifyChanged();
}

void ChartAxis::SetIncrement(double increment)
{
    m_increment = increment;
    m_owner->NotifyChanged();
}

void ChartAxis::SetTitle(const QString &title)
{
    m_title = title;
    m_owner->NotifyChanged();
}

void ChartAxis::SetGrid(bool grid)
{
    m_grid = grid;
    m_owner->NotifyChanged();
}

void ChartAxis::SetVisible(bool visible)
{
    m_visible = visible;
    m_owner->NotifyChanged();
}

void ChartAxis::SetGrowToFit(bool grow)
{
    m_grow = grow;
    m_owner->NotifyChanged();
}

// -------------------------------------------------------------------------- ChartSeries

ChartSeries::ChartSeries(ChartModel *owner, const QString &name, ChartSeriesKind kind)
    : m_owner(owner)
    , m_name(name)
    , m_kind(kind)
{
}

void ChartSeries::Changed()
{
    m_owner->NotifyChanged();
}

void ChartSeries::Extend(const ChartPoint &point)
{
    // Non-finite y leaves both extents untouched, so such a point moves neither the x nor the y
    // range.
    if (!std::isfinite(point.Y))
        return;
    const auto take = [](std::optional<ChartRange> &extent, double v) {
        if (!extent)
            extent = ChartRange{v, v};
        extent->Min = std::min(extent->Min, v);
        extent->Max = std::max(extent->Max, v);
    };
    take(m_xExtent, point.X);
    take(m_yExtent, point.Y);
}

void ChartSeries::SetTitle(const QString &title)
{
    m_title = title;
    Changed();
}

void ChartSeries::SetColour(const QColor &colour)
{
    m_colour = colour;
    Changed();
}

void ChartSeries::SetWidth(int width)
{
    m_width = std::max(1, width);
    Changed();
}

void ChartSeries::SetDotted(bool dotted)
{
    m_dotted = dotted;
    Changed();
}

void ChartSeries::SetStairs(bool stairs)
{
    m_stairs = stairs;
    Changed();
}

void ChartSeries::SetVerticalAxis(ChartAxisId axis)
{
    m_axis = axis == ChartAxisId::Right ? ChartAxisId::Right : ChartAxisId::Left;
    Changed();
}

void ChartSeries::SetShowInLegend(bool show)
{
    m_inLegend = show;
    Changed();
}

void ChartSeries::SetActive(bool active)
{
    m_active = active;
    Changed();
}

void ChartSeries::SetMarksVisible(bool visible)
{
    m_marks = visible;
    Changed();
}

void ChartSeries::SetOnGetMarkText(MarkTextHandler handler)
{
    m_markText = std::move(handler);
    Changed();
}

void ChartSeries::SetPointSize(int halfSide)
{
    m_pointSize = std::max(1, halfSide);
    Changed();
}

void ChartSeries::SetPointFill(const QColor &fill)
{
    m_pointFill = fill;
    Changed();
}

int ChartSeries::AddXY(double x, double y, const QString &label, const QColor &colour)
{
    // Rejected before storing anything, because NaN x would break the ordering the binary searches
    // need.
    if (!std::isfinite(x))
        return -1;
    int index;
    // Appending at or after the last x costs one push_back; otherwise upper_bound puts an equal x
    // after existing ones: x 2 into 1, 2, 3 lands at index 2.
    if (m_points.empty() || x >= m_points.back().X) {
        m_points.push_back(ChartPoint{x, y, label, colour});
        index = Count() - 1;
    } else {
        const auto at = std::upper_bound(m_points.begin(), m_points.end(), x,
                                         [](double v, const ChartPoint &p) { return v < p.X; });
        index = static_cast<int>(at - m_points.begin());
        m_points.insert(at, ChartPoint{x, y, label, colour});
    }
    // Extents only grow here; points are removed only by Clear and CheckDataSource, which reset
    // them.
    Extend(m_points[static_cast<size_t>(index)]);
    Changed();
    return index;
}

void ChartSeries::Clear()
{
    m_points.clear();
    m_xExtent.reset();
    m_yExtent.reset();
    Changed();
}

QColor ChartSeries::PointColour(int index) const
{
    const QColor &own = m_points[static_cast<size_t>(index)].Colour;
    return own.isValid() ? own : m_colour;
}

QString ChartSeries::MarkText(int index) const
{
    const QString &label = m_points[static_cast<size_t>(index)].Label;
    return m_markText ? m_markText(index, label) : label;
}

void ChartSeries::SetDataSource(const ChartSeries &source, int period)
{
    // Only a weak reference is kept, so a destroyed source leaves CheckDataSource with nothing to
    // copy; the weak pointer is empty unless the source is owned by a shared_ptr, as AddSeries
    // makes it.
    m_source = source.weak_from_this();
    m_period = std::max(0, period);
    Changed();
}

void ChartSeries::ClearDataSource()
{
    m_source.reset();
    m_period = 0;
    Changed();
}

void ChartSeries::CheckDataSource()
{
    // Clearing first means a missing source, or a series that is its own source, ends up empty.
    m_points.clear();
    const std::shared_ptr<const ChartSeries> source = m_source.lock();
    if (source && source.get() != this) {
        const std::vector<ChartPoint> &in = source->Points();
        if (m_period <= 1) {
            m_points.reserve(in.size());
            for (const ChartPoint &p : in)
                m_points.push_back(ChartPoint{p.X, p.Y, {}, {}});
        } else {
            const size_t period = static_cast<size_t>(m_period);
            // Groups are consecutive runs of period points: period 3 over five points gives groups
            // 0-2 and 3-4, the last averaged over two; x is the midpoint of the group's first and
            // last x.
            for (size_t first = 0; first < in.size(); first += period) {
                const size_t end = std::min(in.size(), first + period);
                double sum = 0;
                int n = 0;
                for (size_t i = first; i < end; ++i) {
                    if (std::isfinite(in[i].Y)) {
                        sum += in[i].Y;
                        ++n;
                    }
                }
                // A group whose y values are all non-finite yields no point.
                if (n > 0)
                    m_points.push_back(ChartPoint{(in[first].X + in[end - 1].X) / 2, sum / n, {}, {}});
            }
        }
    }
    m_xExtent.reset();
    m_yExtent.reset();
    for (const ChartPoint &p : m_points)
        Extend(p);
    Changed();
}

std::pair<int, int> ChartSeries::VisibleIndices(double lo, double hi) const
{
    if (hi < lo)
        std::swap(lo, hi);
    const auto byX = [](const ChartPoint &p, double v) { return p.X < v; };
    auto first = std::lower_bound(m_points.begin(), m_points.end(), lo, byX);
    auto last = std::upper_bound(m_points.begin(), m_points.end(), hi,
                                 [](double v, const ChartPoint &p) { return v < p.X; });
    // Points at x 0, 10, 20, 30 with lo 12 and hi 18: both searches stop at index 2, widening
    // gives [1, 3), the points at 10 and 20 either side of the range.
    if (first != m_points.begin())
        --first;
    if (last != m_points.end())
        ++last;
    return {static_cast<int>(first - m_points.begin()), static_cast<int>(last - m_points.begin())};
}

// --------------------------------------------------------------------------- ChartModel

ChartModel::ChartModel()
    : m_left(this, ChartAxisId::Left)
    , m_right(this, ChartAxisId::Right)
    , m_bottom(this, ChartAxisId::Bottom)
{
}

ChartAxis &ChartModel::Axis(ChartAxisId id)
{
    // Bottom falls through to the return after the switch, which also gives an out-of-range id the
    // bottom axis.
    switch (id) {
    case ChartAxisId::Left:
        return m_left;
    case ChartAxisId::Right:
        return m_right;
    case ChartAxisId::Bottom:
        break;
    }
    return m_bottom;
}

const ChartAxis &ChartModel::Axis(ChartAxisId id) const
{
    return const_cast<ChartModel *>(this)->Axis(id);
}

ChartSeries &ChartModel::AddSeries(const QString &name, ChartSeriesKind kind)
{
    // The shared_ptr lets SetDataSource hold a weak reference, and the returned reference survives
    // vector reallocation.
    m_series.push_back(std::make_shared<ChartSeries>(this, name, kind));
    NotifyChanged();
    return *m_series.back();
}

ChartSeries *ChartModel::FindSeries(const QString &name)
{
    // Returns the first match; names are not checked for duplicates, so later series with the same
    // name are never found.
    for (const auto &series : m_series)
        if (series->Name() == name)
            return series.get();
    return nullptr;
}

const ChartSeries *ChartModel::FindSeries(const QString &name) const
{
    return const_cast<ChartModel *>(this)->FindSeries(name);
}

void ChartModel::SetColour(const QColor &colour)
{
    m_colour = colour;
    NotifyChanged();
}

void ChartModel::SetLegendVisible(bool visible)
{
    m_legend = visible;
    NotifyChanged();
}

void ChartModel::SetLegendSymbolWidth(int width)
{
    m_symbolWidth = std::max(4, width);
    NotifyChanged();
}

void ChartModel::SetOnGetAxisLabel(AxisLabelHandler handler)
{
    m_axisLabel = std::move(handler);
    NotifyChanged();
}

QString ChartModel::FormatValue(double value)
{
    if (!std::isfinite(value))
        return {};
    // Trailing zeros and a bare point are dropped: 2.500 becomes 2.5, and -0.0001 gives -0.000,
    // then -0, replaced by 0.
    QString text = QString::number(value, 'f', 3);
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}

QString ChartModel::AxisLabel(ChartAxisId axis, double value) const
{
    const QString text = FormatValue(value);
    return m_axisLabel ? m_axisLabel(axis, value, text) : text;
}

std::optional<ChartRange> ChartModel::DataRange(ChartAxisId axis) const
{
    std::optional<ChartRange> range;
    for (const auto &series : m_series) {
        // The bottom axis takes the x extent of every active series; vertical axes take only
        // series bound to them.
        if (!series->Active())
            continue;
        if (axis != ChartAxisId::Bottom && series->VerticalAxis() != axis)
            continue;
        const std::optional<ChartRange> &extent = axis == ChartAxisId::Bottom ? series->XExtent() : series->YExtent();
        if (!extent)
            continue;
        if (!range)
            range = extent;
        range->Min = std::min(range->Min, extent->Min);
        range->Max = std::max(range->Max, extent->Max);
    }
    return range;
}

ChartRange ChartModel::Range(ChartAxisId axis) const
{
    if (m_zoom) {
        switch (axis) {
        case ChartAxisId::Left:
            return m_zoom->Left;
        case ChartAxisId::Right:
            return m_zoom->Right;
        case ChartAxisId::Bottom:
            return m_zoom->Bottom;
        }
    }
    return BaseRange(axis);
}

ChartRange ChartModel::BaseRange(ChartAxisId axis) const
{
    const ChartAxis &a = Axis(axis);
    ChartRange range{a.Minimum(), a.Maximum()};
    // Each end follows the data separately, so one can be fixed while the other is automatic; with
    // no data an automatic end is 0.
    if (a.AutomaticMinimum() || a.AutomaticMaximum()) {
        const std::optional<ChartRange> data = DataRange(axis);
        if (a.AutomaticMinimum())
            range.Min = data ? data->Min : 0;
        if (a.AutomaticMaximum())
            range.Max = data ? data->Max : 0;
    } else if (a.GrowToFit() && range.Min <= range.Max) {
        // Grows only fixed ends in order: fixed 0 to 100 with data 10 to 120 gives margin 0.08 ×
        // 120 = 9.6, minimum 0 and maximum 129.6.
        if (const std::optional<ChartRange> data = DataRange(axis)) {
            const double margin = ChartAxis::kGrowMargin
                                  * (std::max(range.Max, data->Max) - std::min(range.Min, data->Min));
            // With non-negative data the margin cannot take the minimum below 0: fixed 5 to 100,
            // data 2 to 50 gives lowest -5.84, raised to 0; a fixed minimum already below 0 is
            // kept.
            const double lowest = std::min(range.Min, data->Min - margin);
            // Values that never go below 0 (a workload at rest, a pedal rate) need no axis below it.
            range.Min = data->Min >= 0 ? std::max(lowest, std::min(range.Min, 0.0)) : lowest;
            range.Max = std::max(range.Max, data->Max + margin);
        }
    }
    return range;
}

bool ChartModel::UsesRightAxis() const
{
    return std::any_of(m_series.begin(), m_series.end(), [](const auto &s) {
        return s->Active() && s->VerticalAxis() == ChartAxisId::Right;
    });
}

void ChartModel::SetZoom(const ChartRange &bottom, const ChartRange &left, const ChartRange &right)
{
    m_zoom = Zoom{bottom, left, right};
    NotifyChanged();
}

void ChartModel::ResetZoom()
{
    m_zoom.reset();
    NotifyChanged();
}

void ChartModel::NotifyChanged() const
{
    // Without a handler changes go unreported; with one, it runs synchronously once per setter
    // call.
    if (m_changed)
        m_changed();
}
