#include "charts/ChartModel.h"
#include "charts/ChartRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

std::vector<double> Xs(const ChartSeries &s)
{
    std::vector<double> xs;
    for (const ChartPoint &p : s.Points())
        xs.push_back(p.X);
    return xs;
}

std::vector<double> Ys(const ChartSeries &s)
{
    std::vector<double> ys;
    for (const ChartPoint &p : s.Points())
        ys.push_back(p.Y);
    return ys;
}

// The extent of the points with a finite y, counted the long way.
std::optional<ChartRange> Scan(const ChartSeries &s, bool x)
{
    std::optional<ChartRange> r;
    for (const ChartPoint &p : s.Points()) {
        if (!std::isfinite(p.Y))
            continue;
        const double v = x ? p.X : p.Y;
        r = r ? ChartRange{std::min(r->Min, v), std::max(r->Max, v)} : ChartRange{v, v};
    }
    return r;
}

} // namespace

TEST(ChartAxis, RangesAreAppliedWhateverTheOldRangeWas)
{
    ChartModel chart;
    ChartAxis &right = chart.RightAxis();

    right.SetMinMax(0, 600);
    EXPECT_EQ(chart.Range(ChartAxisId::Right), (ChartRange{0, 600}));
    // A custom protocol whose smallest value lies above the old maximum.
    right.SetMinMax(900, 1000);
    EXPECT_EQ(chart.Range(ChartAxisId::Right), (ChartRange{900, 1000}));
    // Set one end at a time: the minimum first, above the maximum in force.
    right.SetMinMax(0, 600);
    right.SetMinimum(700);
    EXPECT_EQ(chart.Range(ChartAxisId::Right), (ChartRange{700, 600}));
    right.SetMaximum(800);
    EXPECT_EQ(chart.Range(ChartAxisId::Right), (ChartRange{700, 800}));
    EXPECT_FALSE(right.AutomaticMinimum());
    EXPECT_FALSE(right.AutomaticMaximum());
}

TEST(ChartAxis, AutomaticEndsFollowTheActiveSeriesOnTheAxis)
{
    ChartModel chart;
    ChartSeries &hr = chart.AddSeries("HR", ChartSeriesKind::FastLine);
    ChartSeries &load = chart.AddSeries("Load", ChartSeriesKind::Line);
    load.SetVerticalAxis(ChartAxisId::Right);
    ChartSeries &off = chart.AddSeries("Off", ChartSeriesKind::Line);
    off.SetActive(false);

    // Nothing to follow: both ends 0.
    EXPECT_EQ(chart.Range(ChartAxisId::Left), (ChartRange{0, 0}));
    EXPECT_EQ(chart.Range(ChartAxisId::Bottom), (ChartRange{0, 0}));

    hr.AddXY(1, 90);
    hr.AddXY(2, kNaN); // stored, never counted
    hr.AddXY(3, 150);
    load.AddXY(0, 50);
    load.AddXY(400, 250);
    off.AddXY(-100, 1000);

    EXPECT_EQ(chart.Range(ChartAxisId::Left), (ChartRange{90, 150}));
    EXPECT_EQ(chart.Range(ChartAxisId::Right), (ChartRange{50, 250}));
    EXPECT_EQ(chart.Range(ChartAxisId::Bottom), (ChartRange{0, 400}));
    EXPECT_TRUE(chart.UsesRightAxis());

    // An analysis time axis: minimum 0 fixed, maximum automatic.
    chart.BottomAxis().SetMinimum(0);
    chart.BottomAxis().SetAutomaticMaximum(true);
    load.AddXY(420, 0);
    EXPECT_EQ(chart.Range(ChartAxisId::Bottom), (ChartRange{0, 420}));

    // The test screen's scrolling: non-automatic (keeping the range it had), both ends
    // moved on by one.
    chart.BottomAxis().SetAutomatic(false);
    EXPECT_EQ(chart.BottomAxis().Maximum(), 420);
    chart.BottomAxis().SetMinMax(chart.BottomAxis().Minimum() + 1, chart.BottomAxis().Maximum() + 1);
    EXPECT_EQ(chart.Range(ChartAxisId::Bottom), (ChartRange{1, 421}));
}

TEST(ChartAxis, AGrowingAxisHoldsWhatItDrawsWithAMargin)
{
    struct Case
    {
        const char *what;
        ChartRange designed;
        std::vector<double> values; // on the axis, one active series each
        ChartRange range;
    };
    constexpr double m = ChartAxis::kGrowMargin;
    const Case cases[] = {
        {"nothing drawn", {0, 147.4}, {}, {0, 147.4}},
        {"well inside", {0, 147.4}, {0, 60, 128}, {0, 147.4}},
        // Astrand: heart rate up to 170 and the maximal heart-rate line at 186.
        {"maximal heart rate", {0, 147.4}, {0, 55, 140, 170, 139.5, 186}, {0, 186 + m * 186}},
        // PWC 170: the target line, the heart rate reaching it.
        {"target line", {0, 147.4}, {60, 120, 170}, {0, 170 + m * 170}},
        {"heart rate just under the top", {0, 147.4}, {145}, {0, 145 + m * 147.4}},
        // A custom axis from the lightest step, a cool-down at 0 W: down to 0, not below.
        {"cool-down under the steps", {30, 170}, {0, 50, 150}, {0, 170}},
        {"negative values", {0, 10}, {-5, 5}, {-5 - m * 15, 10}},
    };
    for (const Case &c : cases) {
        ChartModel chart;
        chart.LeftAxis().SetMinMax(c.designed.Min, c.designed.Max);
        chart.LeftAxis().SetGrowToFit(true);
        for (double v : c.values) {
            ChartSeries &s = chart.AddSeries("S", ChartSeriesKind::Line);
            s.AddXY(0, v);
            s.AddXY(10, v);
        }
        // Neither an inactive series nor one on the other axis counts.
        ChartSeries &off = chart.AddSeries("Off", ChartSeriesKind::Line);
        off.AddXY(0, 1000);
        off.SetActive(false);
        chart.AddSeries("Right", ChartSeriesKind::Line).AddXY(0, -1000);
        chart.FindSeries("Right")->SetVerticalAxis(ChartAxisId::Right);

        const ChartRange r = chart.Range(ChartAxisId::Left);
        EXPECT_NEAR(r.Min, c.range.Min, 1e-9) << c.what;
        EXPECT_NEAR(r.Max, c.range.Max, 1e-9) << c.what;
        EXPECT_EQ(chart.LeftAxis().Minimum(), c.designed.Min) << c.what; // the designed range stays
        EXPECT_EQ(chart.LeftAxis().Maximum(), c.designed.Max) << c.what;
    }

    // Without growing, a fixed axis keeps its range whatever it draws.
    ChartModel fixed;
    fixed.LeftAxis().SetMinMax(0, 147.4);
    fixed.AddSeries("HR", ChartSeriesKind::Line).AddXY(0, 186);
    EXPECT_EQ(fixed.Range(ChartAxisId::Left), (ChartRange{0, 147.4}));
}

TEST(ChartAxis, DrawableRangesNeverDivideByZero)
{
    struct Case
    {
        ChartRange in;
        ChartRange out;
    };
    const Case cases[] = {
        {{0, 480}, {0, 480}},
        {{0, 0}, {-0.5, 0.5}},         // all-zero manual test
        {{-0.5, 3.0}, {-0.5, 3.0}},    // negative minimum
        {{900, 600}, {600, 900}},      // minimum set above the maximum
        {{kNaN, 5}, {0, 1}},
        {{0, kInf}, {0, 1}},
        {{1e300, 1e300}, {1e300 - 1e291, 1e300 + 1e291}},
    };
    for (const Case &c : cases) {
        const ChartRange r = ChartRenderer::Drawable(c.in);
        EXPECT_NEAR(r.Min, c.out.Min, std::abs(c.out.Min) * 1e-12) << c.in.Min << ".." << c.in.Max;
        EXPECT_NEAR(r.Max, c.out.Max, std::abs(c.out.Max) * 1e-12) << c.in.Min << ".." << c.in.Max;
        EXPECT_GT(r.Max - r.Min, 0);
    }

    // A whole chart with a zero-span right axis and no points maps to finite pixels.
    ChartModel chart;
    chart.RightAxis().SetMinMax(0, 0);
    chart.AddSeries("W", ChartSeriesKind::Line).SetVerticalAxis(ChartAxisId::Right);
    const ChartRenderer::Layout layout = ChartRenderer::ComputeLayout(chart, QRectF(0, 0, 400, 300));
    EXPECT_TRUE(std::isfinite(layout.MapY(ChartAxisId::Right, 0)));
    EXPECT_TRUE(std::isfinite(layout.MapX(0)));
    EXPECT_EQ(layout.RightTicks, (std::vector<double>{0}));
}

TEST(ChartAxis, LabelPositions)
{
    struct Case
    {
        double lo, hi, increment, pixels, spacing;
        std::vector<double> ticks;
    };
    const Case cases[] = {
        // The test screen's time axis: every minute.
        {0, 480, 60, 1000, 40, {0, 60, 120, 180, 240, 300, 360, 420, 480}},
        // Scrolled by one second: the labels stay on whole minutes.
        {1, 481, 60, 1000, 40, {60, 120, 180, 240, 300, 360, 420, 480}},
        // Too narrow for every minute: multiples of it.
        {0, 480, 60, 200, 40, {0, 120, 240, 360, 480}},
        // A negative minimum, chosen step.
        {-0.5, 3.0, 0, 200, 40, {0, 1, 2, 3}},
        // An increment of 100 on an axis of 0.6 to 3.4 l/min: a chosen step instead.
        {0.6, 3.4, 100, 200, 40, {1, 2, 3}},
        {0, 0, 10, 300, 20, {0}},
        {kNaN, 10, 1, 300, 20, {}},
        // A test stopped at 40 s on a minutes axis: finer steps, never the single 0.
        {0, 40, 60, 600, 40, {0, 5, 10, 15, 20, 25, 30, 35, 40}},
        // 90 s: the minutes would give two labels only.
        {0, 90, 60, 600, 40, {0, 10, 20, 30, 40, 50, 60, 70, 80, 90}},
        // Three whole minutes fit: minutes it is.
        {0, 130, 60, 600, 40, {0, 60, 120}},
        // A short axis asks for fewer labels than three: three all the same.
        {0, 40, 60, 60, 40, {0, 20, 40}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ChartRenderer::Ticks(c.lo, c.hi, c.increment, c.pixels, c.spacing), c.ticks)
            << c.lo << ".." << c.hi << " by " << c.increment;

    struct Fit
    {
        double lo, hi, increment;
        bool fits;
    };
    const Fit fits[] = {{0, 480, 60, true},  {0, 130, 60, true},  {0, 119, 60, false}, {0, 40, 60, false},
                        {30, 170, 60, false}, {1, 121, 60, false}, {0, 120, 60, true}, {0, 40, 0, false},   {0.6, 3.4, 100, false}};
    for (const Fit &f : fits)
        EXPECT_EQ(ChartRenderer::IncrementFits(f.lo, f.hi, f.increment), f.fits) << f.lo << ".." << f.hi;

    // Increment 1 over 138..598 on a short axis: whole numbers, not crowded.
    const std::vector<double> workload = ChartRenderer::Ticks(138, 598, 1, 400, 20);
    ASSERT_FALSE(workload.empty());
    EXPECT_LE(workload.size(), 21u);
    for (double v : workload)
        EXPECT_EQ(v, std::floor(v));
    // An increment far too small for the span never runs away.
    EXPECT_LE(ChartRenderer::Ticks(0, 1e12, 1e-12, 1e9, 1).size(), 1000u);
}

TEST(ChartAxis, LabelTextsAndTheirHandler)
{
    struct Case
    {
        double value;
        const char *text;
    };
    const Case cases[] = {
        {0, "0"}, {60, "60"}, {1200, "1200"}, {2.5, "2.5"}, {0.1234, "0.123"}, {-0.0001, "0"}, {-0.5, "-0.5"},
        {27.5, "27.5"}, {kNaN, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ChartModel::FormatValue(c.value), QString::fromLatin1(c.text)) << c.value;

    ChartModel chart;
    chart.SetOnGetAxisLabel([](ChartAxisId axis, double value, const QString &text) {
        if (axis != ChartAxisId::Bottom)
            return text;
        return std::fmod(value, 60) == 0 ? QString::number(static_cast<int>(value / 60)) : QString();
    });
    EXPECT_EQ(chart.AxisLabel(ChartAxisId::Bottom, 120), "2");
    EXPECT_EQ(chart.AxisLabel(ChartAxisId::Bottom, 90), "");
    EXPECT_EQ(chart.AxisLabel(ChartAxisId::Left, 90), "90");
}

TEST(ChartSeries, TheExtentsFollowEveryChangeOfThePoints)
{
    ChartModel chart;
    ChartSeries &hr = chart.AddSeries("HR", ChartSeriesKind::FastLine);
    ChartSeries &avg = chart.AddSeries("Average", ChartSeriesKind::Line);
    avg.SetDataSource(hr, 2);
    const auto same = [&](const char *step) {
        for (const ChartSeries *s : {&hr, &avg}) {
            EXPECT_EQ(s->XExtent(), Scan(*s, true)) << step << " " << s->Name().toStdString();
            EXPECT_EQ(s->YExtent(), Scan(*s, false)) << step << " " << s->Name().toStdString();
        }
    };
    same("empty");
    hr.AddXY(5, kNaN); // a gap: no extent from it
    same("a gap only");
    EXPECT_FALSE(hr.XExtent());
    hr.AddXY(10, 120);
    hr.AddXY(2, 90); // before the others
    hr.AddXY(7, 200);
    hr.AddXY(kNaN, 500); // refused
    hr.AddXY(20, kInf);
    same("added");
    EXPECT_EQ(hr.XExtent(), (ChartRange{2, 10}));
    avg.CheckDataSource();
    same("averaged");
    hr.Clear();
    same("cleared");
    EXPECT_FALSE(hr.YExtent());
    hr.AddXY(1, 60);
    avg.CheckDataSource();
    same("again");
    EXPECT_EQ(avg.YExtent(), (ChartRange{60, 60}));
}

TEST(ChartSeries, PointsStaySortedAndNonFiniteXIsRefused)
{
    ChartModel chart;
    ChartSeries &s = chart.AddSeries("S", ChartSeriesKind::Line);
    EXPECT_EQ(s.AddXY(10, 1), 0);
    EXPECT_EQ(s.AddXY(30, 3), 1);
    EXPECT_EQ(s.AddXY(20, 2, "mid", Qt::blue), 1);
    EXPECT_EQ(s.AddXY(20, 4), 2); // after the equal x
    EXPECT_EQ(s.AddXY(kNaN, 5), -1);
    EXPECT_EQ(s.AddXY(-kInf, 5), -1);
    EXPECT_EQ(s.AddXY(40, kInf), 4); // kept, drawn as a gap
    EXPECT_EQ(Xs(s), (std::vector<double>{10, 20, 20, 30, 40}));
    EXPECT_EQ(s.Points()[1].Label, "mid");
    EXPECT_EQ(s.PointColour(1), QColor(Qt::blue));
    EXPECT_EQ(s.PointColour(0), s.Colour());

    // The visible part of a long series, with one point beyond each edge.
    ChartSeries &hours = chart.AddSeries("Hours", ChartSeriesKind::FastLine);
    for (int t = 0; t < 36000; ++t)
        hours.AddXY(t, t % 200);
    EXPECT_EQ(hours.VisibleIndices(35520, 36000), (std::pair<int, int>{35519, 36000}));
    EXPECT_EQ(hours.VisibleIndices(100.5, 200.5), (std::pair<int, int>{100, 202}));
    EXPECT_EQ(hours.VisibleIndices(40000, 50000), (std::pair<int, int>{35999, 36000}));

    s.Clear();
    EXPECT_EQ(s.Count(), 0);
}

TEST(ChartSeries, MarkTextsGoThroughTheHandler)
{
    ChartModel chart;
    ChartSeries &max = chart.AddSeries("MaxHRSeries", ChartSeriesKind::Line);
    max.SetMarksVisible(true);
    max.AddXY(0, 190, " ");
    max.AddXY(96, 190, "Max");
    max.AddXY(480, 190, " ");
    EXPECT_EQ(max.MarkText(0), " ");
    max.SetOnGetMarkText([](int index, const QString &label) { return index == 1 ? label : QString(); });
    EXPECT_EQ(max.MarkText(0), "");
    EXPECT_EQ(max.MarkText(1), "Max");
    EXPECT_EQ(max.MarkText(2), "");
}

TEST(ChartSeries, AveragesOfASourceSeriesAreReadOnDemand)
{
    ChartModel testChart;
    ChartSeries &hr = testChart.AddSeries("HeartRateSeries", ChartSeriesKind::FastLine);
    for (int t = 1; t <= 12; ++t)
        hr.AddXY(t, t * 10);
    hr.AddXY(13, kNaN);

    ChartModel kindChart;
    ChartSeries &copy = kindChart.AddSeries("AstrandHRSeries", ChartSeriesKind::Line);
    ChartSeries &avg5 = kindChart.AddSeries("AstrandAverageHRSeries", ChartSeriesKind::Line);
    ChartSeries &avg10 = kindChart.AddSeries("PWCAverageHRSeries", ChartSeriesKind::Line);
    copy.SetDataSource(hr);
    avg5.SetDataSource(hr, 5);
    avg10.SetDataSource(hr, 10);

    // Nothing until asked.
    EXPECT_EQ(avg5.Count(), 0);
    copy.CheckDataSource();
    avg5.CheckDataSource();
    avg10.CheckDataSource();

    EXPECT_EQ(copy.Count(), 13);
    EXPECT_EQ(Xs(avg5), (std::vector<double>{3, 8, 12}));
    EXPECT_EQ(Ys(avg5), (std::vector<double>{30, 80, 115})); // the last group: 110, 120 and a gap
    EXPECT_EQ(Xs(avg10), (std::vector<double>{5.5, 12}));
    EXPECT_EQ(Ys(avg10), (std::vector<double>{55, 115}));

    // Later points of the source show after the next re-read only.
    hr.AddXY(14, 200);
    EXPECT_EQ(avg5.Count(), 3);
    avg5.CheckDataSource();
    EXPECT_EQ(Ys(avg5).back(), (110 + 120 + 200) / 3.0);

    // An empty source, and a source that is gone, give an empty series.
    ChartModel empty;
    ChartSeries &none = empty.AddSeries("CustomHRSeries", ChartSeriesKind::Line);
    avg10.SetDataSource(none, 10);
    avg10.CheckDataSource();
    EXPECT_EQ(avg10.Count(), 0);
    {
        auto gone = std::make_unique<ChartModel>();
        avg5.SetDataSource(gone->AddSeries("Gone", ChartSeriesKind::Line), 5);
    }
    avg5.CheckDataSource();
    EXPECT_EQ(avg5.Count(), 0);
    EXPECT_FALSE(avg5.HasDataSource());
}

TEST(ChartModel, ChangesReachTheHandler)
{
    ChartModel chart;
    int changes = 0;
    chart.SetChangedHandler([&] { ++changes; });
    ChartSeries &s = chart.AddSeries("S", ChartSeriesKind::Points);
    s.AddXY(1, 1);
    chart.LeftAxis().SetMinMax(0, 10);
    chart.SetColour(Qt::white);
    EXPECT_EQ(changes, 4);
    EXPECT_EQ(chart.FindSeries("S"), &s);
    EXPECT_EQ(chart.FindSeries("T"), nullptr);
}
