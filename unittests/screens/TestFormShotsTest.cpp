// Pictures of the test page and of charts like the analysis screen's, for a person to
// look at. Runs only when TORVAN_SHOTS_DIR names a folder: the PNGs go there.
#include "charts/ChartModel.h"
#include "charts/ChartRenderer.h"
#include "charts/ChartView.h"
#include "screens/TTestForm.h"

#include "core/CKytSettings.h"
#include "core/TextCtrl.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cmath>

namespace {

QString ShotsDir()
{
    return qEnvironmentVariable("TORVAN_SHOTS_DIR");
}

void Save(const QImage &image, const QString &name)
{
    // The file goes into the shots folder, and a failed save prints its path.
    const QString file = QDir(ShotsDir()).filePath(name);
    EXPECT_TRUE(image.save(file)) << file.toStdString();
}

double HeartRate(int t)
{
    // Rises from 92 towards 140 with a time constant of 90 s, plus a ripple of 3 with a period of
    // about 69 s. At t = 247 it gives about 135.6, shown as 136.
    return 92 + 48 * (1 - std::exp(-t / 90.0)) + 3 * std::sin(t / 11.0);
}

// A test of `seconds` seconds on the test page's series, as the controller plots it.
void FillTestPage(TTestForm &form, int seconds)
{
    // The series below belong to this model, and the right axis is set to 0 to 1600 before any
    // data is added.
    ChartModel &chart = form.Chart();
    chart.RightAxis().SetMinMax(0, 1600);
    chart.RightAxis().SetTitle(QStringLiteral("Workload (kpm/min)"));
    for (int t = 0; t <= seconds; ++t) {
        // The workload steps from 300 to 600 at 120 s, the same shape as the power series in the
        // analysis chart.
        const int workload = t < 120 ? 300 : 600;
        form.HRSeries().AddXY(t, HeartRate(t), {}, Qt::red);
        form.RPMSeries().AddXY(t, 50 + 2 * std::sin(t / 7.0), {}, Qt::green);
        form.WorkloadSeries().AddXY(t, workload, {}, Qt::blue);
    }
    // The limit lines run to the bottom axis maximum as it stands after all the series points have
    // been added.
    const double max = chart.BottomAxis().Maximum();
    // Each limit line has three points. The two ends carry a blank label and the point at 20 % of
    // the width carries the name. 142.5 is 75 % of 190.
    for (auto [series, hr, label] : {std::tuple{&form.MaxHRSeries(), 190.0, "Max"},
                                     std::tuple{&form.SeventyFivePercentHrSeries(), 142.5, "75 %"}}) {
        series->AddXY(0, hr, QStringLiteral(" "), Qt::red);
        series->AddXY(max * 0.2, hr, QLatin1String(label), Qt::red);
        series->AddXY(max, hr, QStringLiteral(" "), Qt::red);
    }
    form.HeadLabel()->setText(QStringLiteral("Doe John - Astrand test"));
    form.SetInstruction(QStringLiteral("Keep the pedal rate at 50 rpm. The workload can be changed with the plus "
                                       "and minus buttons during the first minute."));
    form.HeartRateLabel()->setText(QString::number(std::lround(HeartRate(seconds))));
    form.RpmLabel()->setText(QStringLiteral("51"));
    // 04:07 is the 247 seconds passed to this function.
    form.TimeLabel()->setText(QStringLiteral("04:07"));
    form.SetWorkloadRange(300, 1500, 150, 300, 600);
    form.SetWorkload(600);
    form.TestButton()->setText(QStringLiteral("STOP"));
    form.TestButton()->setEnabled(true);
}

QString MinuteLabel(ChartAxisId axis, double value, const QString &text)
{
    if (axis != ChartAxisId::Bottom)
        return text;
    // Only the bottom axis changes, and it is labelled at whole minutes alone: 120 gives "2",
    // while 90 and any negative value give an empty label. Other axes keep the text they were
    // given.
    return std::fmod(value, 60) == 0 && value >= 0 ? QString::number(static_cast<int>(value / 60)) : QString();
}

} // namespace

TEST(TestFormShots, BothResolutions)
{
    if (ShotsDir().isEmpty())
        GTEST_SKIP() << "TORVAN_SHOTS_DIR not set";
    TextCtrl::Instance().LoadFile(QStringLiteral("Languages/English.xml"));
    // Resolution 1 then 0, with file names 1280x800 and 1024x768. A new form is built inside the
    // loop after each change.
    for (int resolution : {1, 0}) {
        CKytSettings::Instance().Resolution = resolution;
        TTestForm form(nullptr, nullptr);
        form.TranslateForm();
        FillTestPage(form, 247);
        form.StopTimers();
        const QString size = resolution == 1 ? QStringLiteral("1280x800") : QStringLiteral("1024x768");
        Save(form.grab().toImage(), QStringLiteral("testform-%1.png").arg(size));

        // A fresh page: START disabled, nothing plotted yet.
        TTestForm fresh(nullptr, nullptr);
        fresh.TranslateForm();
        fresh.StopTimers();
        fresh.HeadLabel()->setText(QStringLiteral("Doe John - WHO test"));
        fresh.SetInstruction(TextCtrl::Instance().GetText(QStringLiteral("CKytTestCtrl"), QStringLiteral("_WHOStartInfo")));
        fresh.SetWorkloadRange(0, 700, 5, 10, 20);
        fresh.SetWorkload(75);
        Save(fresh.grab().toImage(), QStringLiteral("testform-fresh-%1.png").arg(size));
        // The longest end line: a PWC test at its target heart rate.
        fresh.HeadLabel()->setText(QStringLiteral("Doe John - PWC test"));
        fresh.SetInstruction(
            TextCtrl::Instance().GetText(QStringLiteral("CKytTestCtrl"), QStringLiteral("_PWCTargetReached")));
        Save(fresh.grab().toImage(), QStringLiteral("testform-pwc-end-%1.png").arg(size));
    }
    // Leaves Resolution at 0 after the loop.
    CKytSettings::Instance().Resolution = 0;
}

TEST(TestFormShots, AnalysisLikeCharts)
{
    if (ShotsDir().isEmpty())
        GTEST_SKIP() << "TORVAN_SHOTS_DIR not set";

    // The analysis test chart: legend at the bottom, three fast lines, the two limit lines.
    ChartModel test;
    // Time runs in seconds from 0 to 390 with a step of 60, so MinuteLabel shows the minutes 0 to
    // 6.
    test.BottomAxis().SetMinMax(0, 390);
    test.BottomAxis().SetIncrement(60);
    test.BottomAxis().SetTitle(QStringLiteral("Time (min)"));
    test.LeftAxis().SetMinMax(1, 220);
    test.LeftAxis().SetIncrement(10);
    test.LeftAxis().SetTitle(QStringLiteral("Heart rate / pedal rate"));
    test.RightAxis().SetMinMax(0, 1600);
    test.RightAxis().SetIncrement(100);
    test.RightAxis().SetGrid(false);
    test.RightAxis().SetTitle(QStringLiteral("Workload (kpm/min)"));
    test.SetLegendVisible(true);
    test.SetOnGetAxisLabel(MinuteLabel);
    ChartSeries &rpm = test.AddSeries(QStringLiteral("FastLineSeries1"), ChartSeriesKind::FastLine);
    rpm.SetTitle(QStringLiteral("Rpm"));
    rpm.SetColour(Qt::green);
    rpm.SetWidth(2);
    ChartSeries &power = test.AddSeries(QStringLiteral("PowerSeries"), ChartSeriesKind::FastLine);
    power.SetTitle(QStringLiteral("Power"));
    power.SetColour(Qt::blue);
    power.SetWidth(2);
    // Power is measured against the right axis, 0 to 1600, while rpm and heart rate use the left
    // axis, 1 to 220.
    power.SetVerticalAxis(ChartAxisId::Right);
    ChartSeries &hr = test.AddSeries(QStringLiteral("HeartRateSeries"), ChartSeriesKind::FastLine);
    hr.SetTitle(QStringLiteral("HeartRate"));
    hr.SetColour(Qt::red);
    hr.SetWidth(2);
    ChartSeries &max = test.AddSeries(QStringLiteral("TMaxHRSeries"), ChartSeriesKind::Line);
    max.SetColour(Qt::red);
    max.SetShowInLegend(false);
    ChartSeries &max75 = test.AddSeries(QStringLiteral("TSeventyFiveMaxHRSeries"), ChartSeriesKind::Line);
    max75.SetColour(Qt::red);
    max75.SetDotted(true);
    max75.SetShowInLegend(false);
    for (int t = 0; t <= 390; ++t) {
        rpm.AddXY(t, 50 + 2 * std::sin(t / 7.0));
        // 50 and 100 times 6 give 300 and 600, matching the test page's workload step at 120 s,
        // with a ripple of 4.
        power.AddXY(t, (t < 120 ? 50 : 100) * 6 + 4 * std::sin(t / 3.0));
        hr.AddXY(t, HeartRate(t));
    }
    // 78 is 20 % of 390, the spot where FillTestPage puts the label point.
    for (double x : {0.0, 78.0, 390.0}) {
        max.AddXY(x, 190);
        max75.AddXY(x, 142.5);
    }
    // The same model is rendered twice: at 760 x 265 on the default background and at 1030 x 531
    // on white.
    Save(ChartRenderer::RenderImage(test, QSize(760, 265)), QStringLiteral("chart-test-760x265.png"));
    Save(ChartRenderer::RenderImage(test, QSize(1030, 531), Qt::white), QStringLiteral("chart-test-white.png"));

    // The Astrand chart: stairs workload on the right, heart rate and its average of 5.
    ChartModel astrand;
    astrand.BottomAxis().SetMinimum(0);
    astrand.BottomAxis().SetIncrement(60);
    astrand.BottomAxis().SetTitle(QStringLiteral("Time (min)"));
    astrand.LeftAxis().SetMinMax(0, 220);
    astrand.LeftAxis().SetTitle(QStringLiteral("Heart rate"));
    astrand.RightAxis().SetMinMax(210.54, 1600);
    astrand.RightAxis().SetGrid(false);
    astrand.RightAxis().SetTitle(QStringLiteral("Workload (kpm/min)"));
    astrand.SetOnGetAxisLabel(MinuteLabel);
    ChartSeries &load = astrand.AddSeries(QStringLiteral("AstrandWorkloadSeries"), ChartSeriesKind::Line);
    load.SetColour(Qt::blue);
    load.SetWidth(2);
    load.SetStairs(true);
    load.SetVerticalAxis(ChartAxisId::Right);
    for (int t = 0; t <= 390; t += 1)
        load.AddXY(t, t < 120 ? 300 : 600);
    ChartSeries &copy = astrand.AddSeries(QStringLiteral("AstrandHRSeries"), ChartSeriesKind::Line);
    copy.SetColour(Qt::red);
    copy.SetDotted(true);
    // copy and avg take their points from hr in the test chart's model rather than their own.
    // CheckDataSource follows each SetDataSource call.
    copy.SetDataSource(hr);
    copy.CheckDataSource();
    ChartSeries &avg = astrand.AddSeries(QStringLiteral("AstrandAverageHRSeries"), ChartSeriesKind::Line);
    avg.SetColour(Qt::red);
    avg.SetWidth(2);
    avg.SetDataSource(hr, 5);
    avg.CheckDataSource();
    Save(ChartRenderer::RenderImage(astrand, QSize(760, 265)), QStringLiteral("chart-astrand.png"));

    // The WHO chart: measured points, the heart-rate line, legend.
    ChartModel who;
    who.BottomAxis().SetMinMax(0, 500);
    who.BottomAxis().SetTitle(QStringLiteral("Workload (W)"));
    who.LeftAxis().SetMinMax(0, 220);
    who.LeftAxis().SetTitle(QStringLiteral("Heart rate"));
    who.SetLegendVisible(true);
    ChartSeries &line = who.AddSeries(QStringLiteral("WHOHRLineSeries"), ChartSeriesKind::Line);
    line.SetTitle(QStringLiteral("Heart rate line"));
    line.SetColour(QColor(0, 255, 0));
    line.SetWidth(2);
    // The line rises from 98 at 30 W to 190 at 262 W, about 0.4 beats per watt. The three measured
    // points lie near it.
    line.AddXY(30, 98);
    line.AddXY(262, 190);
    ChartSeries &points = who.AddSeries(QStringLiteral("WHOHRPointsSeries"), ChartSeriesKind::Points);
    points.SetTitle(QStringLiteral("Measured points"));
    points.SetColour(Qt::blue);
    for (auto [w, r] : {std::pair{50.0, 106.0}, std::pair{100.0, 125.0}, std::pair{150.0, 146.0}})
        points.AddXY(w, r);
    Save(ChartRenderer::RenderImage(who, QSize(760, 265)), QStringLiteral("chart-who.png"));

    // The PWC chart: the target line labelled once, the prescribed workload; zero-span and
    // negative axes of an all-zero manual test beside it.
    ChartModel pwc;
    pwc.BottomAxis().SetMinMax(0, 600);
    pwc.BottomAxis().SetIncrement(60);
    pwc.LeftAxis().SetMinMax(0, 220);
    pwc.RightAxis().SetMinMax(0, 1600);
    pwc.RightAxis().SetGrid(false);
    pwc.SetOnGetAxisLabel(MinuteLabel);
    ChartSeries &limit = pwc.AddSeries(QStringLiteral("PWCLimitSeries"), ChartSeriesKind::Line);
    limit.SetColour(QColor(0xF3, 0x9C, 0x35));
    limit.SetMarksVisible(true);
    // Only the point at index 1 gets a mark text, so "PWC 150" appears once.
    limit.SetOnGetMarkText([](int index, const QString &label) { return index == 1 ? label : QString(); });
    limit.AddXY(0, 150, {}, Qt::red);
    limit.AddXY(120, 150, QStringLiteral("PWC 150"), Qt::red);
    limit.AddXY(610, 150, {}, Qt::red);
    ChartSeries &steps = pwc.AddSeries(QStringLiteral("PWCWorkloadSeries"), ChartSeriesKind::Line);
    steps.SetColour(QColor(0x44, 0x66, 0xA3));
    steps.SetVerticalAxis(ChartAxisId::Right);
    for (int s = 1; s <= 600; ++s)
        steps.AddXY(s, 50 + 25 * (s / 120));
    Save(ChartRenderer::RenderImage(pwc, QSize(760, 265)), QStringLiteral("chart-pwc.png"));

    ChartModel manual;
    manual.BottomAxis().SetMinimum(0);
    manual.LeftAxis().SetMinMax(0, 220);
    // The right axis spans from negative zero to zero, and every point of the series below is 0.
    manual.RightAxis().SetMinMax(-0.0, 0.0);
    manual.RightAxis().SetTitle(QStringLiteral("O2 uptake (l/min)"));
    ChartSeries &zero = manual.AddSeries(QStringLiteral("ManualWorkloadSeries"), ChartSeriesKind::Line);
    zero.SetVerticalAxis(ChartAxisId::Right);
    zero.SetStairs(true);
    zero.SetColour(Qt::blue);
    for (int t = 0; t < 300; ++t)
        zero.AddXY(t, 0);
    Save(ChartRenderer::RenderImage(manual, QSize(760, 265)), QStringLiteral("chart-manual-zero.png"));

    // The test chart zoomed into its middle.
    ChartView view;
    view.resize(1030, 531);
    view.SetZoomEnabled(true);
    view.Model().BottomAxis().SetMinMax(0, 390);
    view.Model().BottomAxis().SetIncrement(60);
    view.Model().LeftAxis().SetMinMax(1, 220);
    view.Model().SetOnGetAxisLabel(MinuteLabel);
    ChartSeries &zoomed = view.Model().AddSeries(QStringLiteral("HeartRateSeries"), ChartSeriesKind::FastLine);
    zoomed.SetColour(Qt::red);
    zoomed.SetWidth(2);
    for (int t = 0; t <= 390; ++t)
        zoomed.AddXY(t, HeartRate(t));
    // The layout maps data to pixels for the view's rectangle. The zoom box runs from (100 s, 160)
    // at the top left to (250 s, 100) at the bottom right.
    const auto at = ChartRenderer::ComputeLayout(view.Model(), QRectF(view.rect()));
    view.ZoomToRect(QRect(QPoint(int(at.MapX(100)), int(at.MapY(ChartAxisId::Left, 160))),
                          QPoint(int(at.MapX(250)), int(at.MapY(ChartAxisId::Left, 100)))));
    // The zoom animation is stepped by hand until it ends, so the grab shows the final zoom.
    while (view.Animating())
        view.ZoomStep();
    Save(view.grab().toImage(), QStringLiteral("chart-zoomed.png"));
}
