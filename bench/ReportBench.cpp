// The time from a filled report to its finished PDF file (goal: well under half a second,
// so printing never holds up the screen), with charts drawn as vectors and as images.
#include "screens/ReportLayout.h"
#include "screens/ReportProject.h"
#include "screens/ReportSystem.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// A chart-like drawing: axes, a grid, 600 points of a curve and a few labels.
ReportPicture VectorChart()
{
    return ReportPicture([](QPainter &painter, const QRectF &target) {
        const double pt = painter.device()->logicalDpiY() / 72.0;
        const QRectF plot = target.adjusted(30 * pt, 10 * pt, -10 * pt, -20 * pt);
        painter.setPen(QPen(Qt::lightGray, 0.5 * pt));
        for (int i = 0; i <= 10; ++i) {
            const double x = plot.left() + plot.width() * i / 10;
            painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
            painter.drawText(QPointF(x, target.bottom() - 4 * pt), QString::number(i));
        }
        QPainterPath curve;
        for (int s = 0; s < 600; ++s) {
            const QPointF p(plot.left() + plot.width() * s / 600, plot.bottom() - plot.height() * (0.3 + 0.5 * s / 600.0));
            s == 0 ? curve.moveTo(p) : curve.lineTo(p);
        }
        painter.setPen(QPen(Qt::red, 1.5 * pt));
        painter.drawPath(curve);
    });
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
            project.SetParam(field.value, field.wraps ? QStringLiteral("A long remark, ").repeated(12)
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
        project.SetPicture(field, images ? ImageChart() : VectorChart());
}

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
    state.SetLabel(images ? "image charts" : "vector charts");
}
BENCHMARK(WriteReportPdf)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
