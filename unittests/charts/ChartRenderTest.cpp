/*
 * Renders charts to images, PDF pages and a live widget, and checks the output against positions
 * from ChartRenderer::ComputeLayout. Pixel tests render with RenderImage and then turn data values
 * into pixels through the layout's MapX and MapY, built for the same rectangle as the image. PDF
 * tests paint with RenderInto and read the page back as text through the external pdftotext tool,
 * so they check which labels were drawn as text. The view test sends mouse events and then calls
 * ZoomStep by hand to run the zoom animation one frame at a time.
 */
#include "charts/ChartModel.h"
#include "charts/ChartRenderer.h"
#include "charts/ChartView.h"

#include "support/TempDir.h"

#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The colour a new chart fills its background with, since the probe chart never sets one and the
// test checks chart.Colour() against it.
const QColor kBackground(0xD6, 0xE3, 0xF4);

// Colours compared loosely: antialiased edges blend a little.
bool Near(const QColor &a, const QColor &b, int tolerance = 40)
{
    // Sums the absolute channel differences and ignores alpha, so with the default of 40 a pixel
    // of red 230 and green 15 still matches pure red (25 + 15 = 40).
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) <= tolerance;
}

QColor Pixel(const QImage &image, double x, double y)
{
    // Floors rather than rounds, so a mapped coordinate such as 123.7 reads column 123, the pixel
    // that contains it.
    return image.pixelColor(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)));
}

// Fixed axes, a thick red line on the left axis, a green stairs line on the right axis,
// blue point rectangles, and a black one-point series that is inactive.
struct ProbeChart
{
    ChartModel chart;
    ProbeChart()
    {
        chart.BottomAxis().SetMinMax(0, 100);
        chart.LeftAxis().SetMinMax(0, 200);
        chart.RightAxis().SetMinMax(-50, 50);
        // Grid lines are off on all three axes so they cannot colour the background pixels the
        // tests probe.
        chart.LeftAxis().SetGrid(false);
        chart.BottomAxis().SetGrid(false);
        chart.RightAxis().SetGrid(false);
        ChartSeries &red = chart.AddSeries("Red", ChartSeriesKind::FastLine);
        red.SetColour(Qt::red);
        red.SetWidth(5);
        red.AddXY(0, 150);
        red.AddXY(50, std::numeric_limits<double>::quiet_NaN()); // skipped
        red.AddXY(100, 150);
        ChartSeries &green = chart.AddSeries("Green", ChartSeriesKind::Line);
        green.SetColour(Qt::green);
        green.SetWidth(5);
        green.SetStairs(true);
        // On the right axis, which spans -50..50, the steps at -25 and 25 sit a quarter and three
        // quarters of the way up the plot.
        green.SetVerticalAxis(ChartAxisId::Right);
        green.AddXY(10, -25);
        green.AddXY(60, 25);
        green.AddXY(90, 25);
        ChartSeries &points = chart.AddSeries("Points", ChartSeriesKind::Points);
        points.SetColour(Qt::blue);
        points.SetPointSize(5);
        points.AddXY(80, 50);
        points.AddXY(30, 100, {}, QColor(Qt::magenta));
        ChartSeries &hidden = chart.AddSeries("Hidden", ChartSeriesKind::Points);
        hidden.SetColour(Qt::black);
        hidden.SetPointSize(6);
        hidden.AddXY(45, 190);
        // The series becomes inactive only after its point is added, so the probe at (45, 190)
        // shows that inactivity alone keeps it from being drawn.
        hidden.SetActive(false);
    }
};

} // namespace

TEST(ChartRender, SeriesColoursWhereExpectedOnTheChartBackground)
{
    ProbeChart c;
    const QSize size(600, 400);
    const QImage image = ChartRenderer::RenderImage(c.chart, size);
    const ChartRenderer::Layout at = ChartRenderer::ComputeLayout(c.chart, QRectF(QPointF(0, 0), QSizeF(size)));
    // The green series is on the right axis, so the axis must be shown for the right-axis MapY
    // positions to be drawn places.
    ASSERT_TRUE(at.RightAxisShown);

    EXPECT_TRUE(Near(Pixel(image, 2, 2), kBackground));
    // A spot no series covers: left 100 is half way up, while the stairs at x 45 are still at -25,
    // a quarter up.
    EXPECT_TRUE(Near(Pixel(image, at.MapX(45), at.MapY(ChartAxisId::Left, 100)), kBackground));
    // The red line over the NaN point joins its neighbours.
    EXPECT_TRUE(Near(Pixel(image, at.MapX(50), at.MapY(ChartAxisId::Left, 150)), Qt::red));
    EXPECT_TRUE(Near(Pixel(image, at.MapX(20), at.MapY(ChartAxisId::Left, 150)), Qt::red));
    // Stairs on the right axis: flat at -25 until x 60, then up, flat at 25.
    EXPECT_TRUE(Near(Pixel(image, at.MapX(40), at.MapY(ChartAxisId::Right, -25)), Qt::green));
    // At x 60 the stairs rise straight up, so the middle of the right axis at that x lies on the
    // vertical step.
    EXPECT_TRUE(Near(Pixel(image, at.MapX(60), at.MapY(ChartAxisId::Right, 0)), Qt::green));
    EXPECT_TRUE(Near(Pixel(image, at.MapX(75), at.MapY(ChartAxisId::Right, 25)), Qt::green));
    // No diagonal: the straight line's middle stays background.
    EXPECT_TRUE(Near(Pixel(image, at.MapX(35), at.MapY(ChartAxisId::Right, 0)), kBackground));
    // Rectangles in the series' colour and in a point's own colour.
    EXPECT_TRUE(Near(Pixel(image, at.MapX(80), at.MapY(ChartAxisId::Left, 50)), Qt::blue));
    // The point's own magenta overrides the series' blue.
    EXPECT_TRUE(Near(Pixel(image, at.MapX(30), at.MapY(ChartAxisId::Left, 100)), Qt::magenta));
    // The inactive series draws nothing.
    EXPECT_TRUE(Near(Pixel(image, at.MapX(45), at.MapY(ChartAxisId::Left, 190)), kBackground));

    // A report picture: white behind, the series unchanged, the chart keeps its colour.
    const QImage white = ChartRenderer::RenderImage(c.chart, size, Qt::white);
    // Exact equality here, because the corner is plain fill with no antialiased edge.
    EXPECT_EQ(Pixel(white, 2, 2), QColor(Qt::white));
    EXPECT_TRUE(Near(Pixel(white, at.MapX(45), at.MapY(ChartAxisId::Left, 100)), Qt::white));
    EXPECT_TRUE(Near(Pixel(white, at.MapX(20), at.MapY(ChartAxisId::Left, 150)), Qt::red));
    // Passing a background to RenderImage leaves the model's colour as it was; only SetColour
    // changes what a plain render fills.
    EXPECT_EQ(c.chart.Colour(), kBackground);
    c.chart.SetColour(Qt::white);
    EXPECT_EQ(Pixel(ChartRenderer::RenderImage(c.chart, size), 2, 2), QColor(Qt::white));
}

TEST(ChartRender, OnlyTheVisibleRangeOfALongSeriesIsDrawn)
{
    ChartModel chart;
    // The window covers the last 480 s of 36000 points, all of them at 180, so the level 20 must
    // not appear.
    chart.BottomAxis().SetMinMax(35520, 36000);
    chart.LeftAxis().SetMinMax(0, 200);
    ChartSeries &s = chart.AddSeries("S", ChartSeriesKind::FastLine);
    s.SetColour(Qt::red);
    s.SetWidth(3);
    for (int t = 0; t < 36000; ++t)
        s.AddXY(t, t < 35000 ? 20 : 180);
    const QImage image = ChartRenderer::RenderImage(chart, QSize(500, 300));
    const auto at = ChartRenderer::ComputeLayout(chart, QRectF(0, 0, 500, 300));
    EXPECT_TRUE(Near(Pixel(image, at.MapX(35800), at.MapY(ChartAxisId::Left, 180)), Qt::red));
    // Only points outside the window are at 20, so this pixel stays background.
    EXPECT_TRUE(Near(Pixel(image, at.MapX(35800), at.MapY(ChartAxisId::Left, 20)), kBackground));

    // The whole of it, thinned per pixel column, still reaches both levels.
    chart.BottomAxis().SetAutomatic(true);
    const QImage all = ChartRenderer::RenderImage(chart, QSize(500, 300));
    const auto whole = ChartRenderer::ComputeLayout(chart, QRectF(0, 0, 500, 300));
    // The thinned line must still reach both levels: 20 early on and 180 near the end.
    EXPECT_TRUE(Near(Pixel(all, whole.MapX(17000), whole.MapY(ChartAxisId::Left, 20)), Qt::red));
    EXPECT_TRUE(Near(Pixel(all, whole.MapX(35500), whole.MapY(ChartAxisId::Left, 180)), Qt::red));
}

TEST(ChartRender, APdfPageHoldsTheAxisLabelsAsText)
{
    TempDir dir;
    const QString path = dir.File("chart.pdf");

    ChartModel chart;
    chart.BottomAxis().SetMinMax(0, 480);
    // The bottom ticks fall every 60 s from 0 to 480, which the handler below turns into the
    // minute numbers 0 to 8.
    chart.BottomAxis().SetIncrement(60);
    chart.BottomAxis().SetTitle("Time in minutes");
    chart.LeftAxis().SetMinMax(0, 220);
    chart.LeftAxis().SetTitle("Heart rate");
    chart.SetOnGetAxisLabel([](ChartAxisId axis, double value, const QString &text) {
        if (axis != ChartAxisId::Bottom)
            return text;
        // Whole minutes become their number, for example 120 gives "2"; any other value gives an
        // empty label.
        return std::fmod(value, 60) == 0 ? QString::number(static_cast<int>(value / 60)) : QString();
    });
    ChartSeries &hr = chart.AddSeries("HeartRateSeries", ChartSeriesKind::FastLine);
    hr.SetTitle("HeartRate");
    for (int t = 0; t <= 480; ++t)
        hr.AddXY(t, 90 + t / 8.0);
    // Only shown series are listed, and only the marks the handler keeps are drawn.
    ChartSeries &max = chart.AddSeries("TMaxHRSeries", ChartSeriesKind::Line);
    max.SetTitle("Hidden line");
    // Left out of the legend, so "Hidden line" must not appear anywhere in the text.
    max.SetShowInLegend(false);
    max.SetMarksVisible(true);
    // Keeps only the label of index 1, "Max"; the labels at both ends become empty and must not
    // appear.
    max.SetOnGetMarkText([](int index, const QString &label) { return index == 1 ? label : QString(); });
    max.AddXY(0, 190, "Left end");
    max.AddXY(96, 190, "Max");
    max.AddXY(480, 190, "Right end");
    ChartSeries &off = chart.AddSeries("WHOVerticalSeries", ChartSeriesKind::Line);
    off.SetTitle("Inactive line");
    off.AddXY(100, 100, "Never");
    off.SetMarksVisible(true);
    // Made inactive after its marks are switched on, so neither its "Never" mark nor its title may
    // be drawn.
    off.SetActive(false);
    chart.SetLegendVisible(true);
    {
        QPdfWriter writer(path);
        writer.setResolution(600);
        QPainter painter(&writer);
        // The chart fills the top half of the page; the block ends the painter so the file is
        // written before pdftotext reads it.
        const QRectF page(0, 0, writer.width(), writer.height() / 2.0);
        ChartRenderer::RenderInto(chart, painter, page, QSizeF(800, 400), Qt::white);
    }

    QProcess pdftotext;
    // -layout keeps the text's positions, so labels in one row come out on one line; "-" sends the
    // text to standard output.
    pdftotext.start("pdftotext", {"-layout", path, "-"});
    // Waits up to 30 s; the test fails if pdftotext does not finish, for example when it cannot be
    // started.
    ASSERT_TRUE(pdftotext.waitForFinished(30000));
    const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
    EXPECT_TRUE(text.contains("Time in minutes")) << text.toStdString();
    EXPECT_TRUE(text.contains("Heart rate")) << text.toStdString();
    EXPECT_TRUE(text.contains("HeartRate")) << text.toStdString();
    EXPECT_TRUE(text.contains("Max")) << text.toStdString();
    for (const char *absent : {"Hidden line", "Inactive line", "Never", "Left end", "Right end"})
        EXPECT_FALSE(text.contains(absent)) << absent;
    // The bottom labels read 0 to 8 in order on one line.
    bool found = false;
    for (const QString &line : text.split('\n')) {
        // simplified() collapses the runs of spaces that -layout puts between the labels.
        if (line.simplified() == "0 1 2 3 4 5 6 7 8")
            found = true;
    }
    EXPECT_TRUE(found) << text.toStdString();
}

TEST(ChartRender, PointLabelsStayInTheChartAndNeverOverlap)
{
    // The test page's reference lines: one label each, a fifth along the time axis.
    struct Line
    {
        double y;
        const char *label;
    };
    struct Case
    {
        const char *what;
        std::vector<Line> lines;
        QSizeF size;
    };
    const Case cases[] = {
        {"maximal 186 and 75 %, 1280 x 800", {{186, "Max"}, {139.5, "75 %"}}, QSizeF(1030, 500)},
        {"maximal 186 and 75 %, 1024 x 768", {{186, "Max"}, {139.5, "75 %"}}, QSizeF(774, 468)},
        {"close lines", {{150, "Max"}, {148, "75 %"}, {149, "PWC 150"}}, QSizeF(774, 468)},
        {"a low maximum", {{100, "Max"}, {75, "75 %"}}, QSizeF(774, 200)},
        {"at the top of the axis", {{147.4, "Max"}, {110.55, "75 %"}}, QSizeF(774, 468)},
    };
    for (const Case &c : cases) {
        ChartModel chart;
        chart.BottomAxis().SetMinMax(0, 480);
        chart.BottomAxis().SetIncrement(60);
        chart.LeftAxis().SetMinMax(0, 147.4);
        // Growing lets the 186 line, above the designed maximum of 147.4, stay inside the plot
        // together with its label.
        chart.LeftAxis().SetGrowToFit(true);
        for (const Line &line : c.lines) {
            ChartSeries &s = chart.AddSeries(QLatin1String(line.label), ChartSeriesKind::Line);
            s.SetMarksVisible(true);
            s.AddXY(0, line.y);
            // Only the middle point, at x 96 (a fifth of 480), carries a label, so each series
            // gives exactly one mark.
            s.AddXY(96, line.y, QLatin1String(line.label));
            s.AddXY(480, line.y);
        }
        const QRectF rect(QPointF(0, 0), c.size);
        const ChartRenderer::Layout layout = ChartRenderer::ComputeLayout(chart, rect);
        const std::vector<ChartRenderer::MarkBox> marks = ChartRenderer::MarkBoxes(chart, rect);
        ASSERT_EQ(marks.size(), c.lines.size()) << c.what;
        for (size_t i = 0; i < marks.size(); ++i) {
            // Each label box must lie wholly inside the chart's rectangle, margins included, not
            // only inside the plot.
            EXPECT_TRUE(rect.contains(marks[i].Box)) << c.what << ": " << marks[i].Text.toStdString();
            // Its line lies in the plot area: the label belongs to something shown.
            EXPECT_GE(marks[i].Anchor.y(), layout.Plot.top() - 0.5) << c.what;
            // Each pair of labels is compared once.
            for (size_t j = i + 1; j < marks.size(); ++j)
                EXPECT_FALSE(marks[i].Box.intersects(marks[j].Box))
                    << c.what << ": " << marks[i].Text.toStdString() << " over " << marks[j].Text.toStdString();
        }
    }

    // A line above a fixed axis is not shown, and neither is its label.
    ChartModel fixed;
    fixed.BottomAxis().SetMinMax(0, 480);
    fixed.LeftAxis().SetMinMax(0, 147.4);
    ChartSeries &max = fixed.AddSeries("Max", ChartSeriesKind::Line);
    max.SetMarksVisible(true);
    max.AddXY(96, 186, "Max");
    // Without growing, 186 lies above the 147.4 maximum, so MarkBoxes returns no box at all.
    EXPECT_TRUE(ChartRenderer::MarkBoxes(fixed, QRectF(0, 0, 774, 468)).empty());
}

TEST(ChartRender, PointsAtTheEndsOfAnAxisAreDrawnWhole)
{
    // The YMCA chart: workloads 300 to 2100 kpm/min, the first stage at 300.
    ChartModel chart;
    // The first and last points sit exactly on the ends of the bottom axis, so half of each 5 px
    // rectangle lies outside the plot area.
    chart.BottomAxis().SetMinMax(300, 2100);
    chart.LeftAxis().SetMinMax(0, 220);
    chart.BottomAxis().SetGrid(false);
    chart.LeftAxis().SetGrid(false);
    ChartSeries &points = chart.AddSeries("Points", ChartSeriesKind::Points);
    points.SetColour(Qt::blue);
    points.SetPointFill(Qt::blue);
    points.SetPointSize(5);
    points.AddXY(300, 100);
    points.AddXY(2100, 150);
    // This point sits on the top of the left axis, so its upper half lies above the plot.
    points.AddXY(1200, 220);
    points.AddXY(250, 60); // off the axis: not drawn
    const QSize size(600, 300);
    const QImage image = ChartRenderer::RenderImage(chart, size);
    const ChartRenderer::Layout at = ChartRenderer::ComputeLayout(chart, QRectF(QPointF(0, 0), QSizeF(size)));
    // Three pixels beyond the ends, outside the plot area: the rectangles still show.
    EXPECT_TRUE(Near(Pixel(image, at.MapX(300) - 3, at.MapY(ChartAxisId::Left, 100)), Qt::blue));
    EXPECT_TRUE(Near(Pixel(image, at.MapX(2100) + 3, at.MapY(ChartAxisId::Left, 150)), Qt::blue));
    EXPECT_TRUE(Near(Pixel(image, at.MapX(1200), at.MapY(ChartAxisId::Left, 220) - 3), Qt::blue));
    // 250 is below the axis minimum of 300, so the point must not be drawn even though its
    // position can be mapped.
    EXPECT_FALSE(Near(Pixel(image, at.MapX(250), at.MapY(ChartAxisId::Left, 60)), Qt::blue));
}

TEST(ChartRender, NeighbouringTicksWithTheSameLabelShowItOnce)
{
    // A test of 30 s on a minutes axis: every tick reads "0"; the repeats are left out.
    TempDir dir;
    const QString path = dir.File("short.pdf");
    ChartModel chart;
    chart.BottomAxis().SetMinMax(0, 30);
    // An increment of 60 cannot fit on a 30 s axis, so finer ticks are used, and the handler turns
    // every one of them into "0".
    chart.BottomAxis().SetIncrement(60);
    chart.LeftAxis().SetMinMax(0, 200);
    chart.SetOnGetAxisLabel([](ChartAxisId axis, double value, const QString &text) {
        return axis == ChartAxisId::Bottom ? QString::number(static_cast<int>(value / 60)) : text;
    });
    {
        QPdfWriter writer(path);
        writer.setResolution(600);
        QPainter painter(&writer);
        ChartRenderer::RenderInto(chart, painter, QRectF(0, 0, writer.width(), writer.height() / 2.0),
                                  QSizeF(800, 400), Qt::white);
    }
    QProcess pdftotext;
    pdftotext.start("pdftotext", {"-layout", path, "-"});
    ASSERT_TRUE(pdftotext.waitForFinished(30000));
    const QStringList lines = QString::fromUtf8(pdftotext.readAllStandardOutput()).split('\n');
    // The left axis keeps its own labels; the bottom line holds a single "0".
    int zeroLines = 0;
    for (const QString &line : lines) {
        if (line.simplified() == "0")
            ++zeroLines;
        // A line starting with "0 0" would mean repeated zero labels side by side.
        EXPECT_FALSE(line.simplified().startsWith("0 0")) << line.toStdString();
    }
    EXPECT_GE(zeroLines, 1);
}

TEST(ChartView, DragZoomsInSixStepsAndDraggingBackReturns)
{
    ChartView view;
    view.resize(600, 400);
    view.SetZoomEnabled(true);
    ChartModel &chart = view.Model();
    chart.BottomAxis().SetMinMax(0, 100);
    chart.LeftAxis().SetMinMax(0, 100);
    chart.AddSeries("S", ChartSeriesKind::Line).AddXY(0, 0);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    // Maps data to widget pixels using the view's whole rectangle.
    const auto at = ChartRenderer::ComputeLayout(chart, QRectF(view.rect()));
    // A drag from data (20, 80) down and right to (60, 40) selects x 20..60 and y 40..80.
    const QPoint from(qRound(at.MapX(20)), qRound(at.MapY(ChartAxisId::Left, 80)));
    const QPoint to(qRound(at.MapX(60)), qRound(at.MapY(ChartAxisId::Left, 40)));
    QTest::mousePress(&view, Qt::LeftButton, {}, from);
    QTest::mouseMove(&view, to);
    QTest::mouseRelease(&view, Qt::LeftButton, {}, to);
    ASSERT_TRUE(view.Animating());

    std::vector<double> lefts;
    // Each frame is stepped by hand, and the bottom minimum is recorded after each one.
    while (view.Animating()) {
        view.ZoomStep();
        lefts.push_back(chart.Range(ChartAxisId::Bottom).Min);
    }
    ASSERT_EQ(lefts.size(), 6u);
    // After three of the six steps, the minimum is half way from 0 to 20.
    EXPECT_NEAR(lefts[2], 10, 1); // half way from 0 to 20
    EXPECT_TRUE(chart.Zoomed());
    EXPECT_NEAR(chart.Range(ChartAxisId::Bottom).Min, 20, 1);
    EXPECT_NEAR(chart.Range(ChartAxisId::Bottom).Max, 60, 1);
    EXPECT_NEAR(chart.Range(ChartAxisId::Left).Min, 40, 1);
    EXPECT_NEAR(chart.Range(ChartAxisId::Left).Max, 80, 1);
    // The axes' own ranges are untouched.
    EXPECT_EQ(chart.BaseRange(ChartAxisId::Bottom), (ChartRange{0, 100}));

    // Dragging back, towards the upper left.
    QTest::mousePress(&view, Qt::LeftButton, {}, to);
    // Dragging towards the upper left undoes the zoom instead of zooming to the new rectangle.
    QTest::mouseMove(&view, from);
    QTest::mouseRelease(&view, Qt::LeftButton, {}, from);
    int steps = 0;
    while (view.Animating()) {
        view.ZoomStep();
        ++steps;
    }
    // Zooming back also takes six steps.
    EXPECT_EQ(steps, 6);
    EXPECT_FALSE(chart.Zoomed());

    // A double tap resets too, here through the animation timer.
    view.ZoomToRect(QRect(from, to));
    // ZoomToRect zooms to the same rectangle without a drag, stepped to its end by hand.
    while (view.Animating())
        view.ZoomStep();
    ASSERT_TRUE(chart.Zoomed());
    QTest::mouseDClick(&view, Qt::LeftButton, {}, from);
    // ZoomStep is not called here: qWaitFor runs the event loop so the view's timer plays the
    // reset, and the check fails after 5 s.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !chart.Zoomed(); }, 5000));

    // Switched off: a drag changes nothing.
    view.SetZoomEnabled(false);
    // With zoom off, the same drag must not start any animation.
    QTest::mousePress(&view, Qt::LeftButton, {}, from);
    QTest::mouseMove(&view, to);
    QTest::mouseRelease(&view, Qt::LeftButton, {}, to);
    EXPECT_FALSE(view.Animating());
}
