// The time from a filled report to its finished PDF file (goal: well under half a second,
// so printing never holds up the screen), with the charts drawn as vectors and as images.
#include "charts/ChartModel.h"
#include "reports/ReportChartPicture.h"
#include "reports/ReportLayout.h"
#include "reports/ReportProject.h"
#include "reports/ReportSystem.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// The heart-rate chart of a 10-minute test: one sample a second, axis titles, grid.
ChartModel &HeartRateChart()
{
    static ChartModel chart;
    if (chart.Series().empty()) {
        chart.LeftAxis().SetTitle(QStringLiteral("Heart rate [bpm]"));
        chart.BottomAxis().SetTitle(QStringLiteral("Time [min]"));
        ChartSeries &hr = chart.AddSeries(QStringLiteral("HeartRateSeries"), ChartSeriesKind::FastLine);
        hr.SetColour(Qt::red);
        for (int s = 0; s <= 600; ++s)
            hr.AddXY(s, 90 + s / 10 + s % 7);
    }
    return chart;
}

ReportPicture ImageChart()
{
    QImage image(1000, 265, QImage::Format_RGB32);
    image.fill(QColor(0xD6, 0xE3, 0xF4));
    QPainter painter(&image);
    painter.setPen(QPen(Qt::red, 2));
    for (int x = 0; x < 980; x += 2)
        painter.drawLine(x, 200 - x / 8, x + 2, 200 - (x + 2) / 8);
    painter.end();
    return ReportPicture::FromImage(image);
}

void Fill(ReportProject &project, bool images)
{
    project.Open();
    project.SelectReport(QStringLiteral("AstrandReport"));
    const ReportLayout &layout = *ReportLayouts::Find(QStringLiteral("AstrandReport"));
    auto fill = [&](const ReportColumn &column) {
        project.SetParam(column.heading, QStringLiteral("Heading"));
        for (const ReportField &field : column.fields) {
            project.SetParam(field.caption, QStringLiteral("A caption"));
            project.SetParam(field.value, field.freeText ? QStringLiteral("A long remark, ").repeated(12)
                                                         : QStringLiteral("123.45"));
        }
    };
    fill(layout.person);
    fill(layout.test);
    for (const ReportColumn &column : layout.results)
        fill(column);
    project.SetParam(QStringLiteral("Caption"), QStringLiteral("Fitness Test Report"));
    project.SetParam(QStringLiteral("TestType"), QStringLiteral("\u00C5strand"));
    for (const QString &field : layout.pictureFields)
        project.SetPicture(field, images ? ImageChart() : ChartPicture(HeartRateChart()));
}

// The first report of a run also loads the fonts: what the user waits for the first time.
void WriteFirstReportPdf(benchmark::State &state)
{
    QTemporaryDir dir;
    ReportSystem system;
    ReportProject project(system);
    Fill(project, false);
    for (auto _ : state) {
        if (!ReportSystem::WritePdf(project.Document(), dir.filePath(QStringLiteral("first.pdf"))).Done())
            state.SkipWithError("the PDF was not written");
    }
}
BENCHMARK(WriteFirstReportPdf)->Iterations(1)->Unit(benchmark::kMillisecond);

void WriteReportPdf(benchmark::State &state)
{
    const bool images = state.range(0) != 0;
    QTemporaryDir dir;
    ReportSystem system;
    ReportProject project(system);
    Fill(project, images);
    const QString path = dir.filePath(QStringLiteral("report.pdf"));
    for (auto _ : state) {
        const ReportOutcome outcome = ReportSystem::WritePdf(project.Document(), path);
        if (!outcome.Done())
            state.SkipWithError("the PDF was not written");
    }
    state.SetLabel(images ? "image charts" : "charts as vectors");
}
BENCHMARK(WriteReportPdf)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
