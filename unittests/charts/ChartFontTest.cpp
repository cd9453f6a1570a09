/*
 * Builds a chart with titles on both axes, a visible legend and one two-point line series, paints
 * it through ChartRenderer onto a PaintedTexts device, and checks that every text the device
 * recorded resolves to the family UiFonts::Family() returns.
 */
#include "charts/ChartModel.h"
#include "charts/ChartRenderer.h"
#include "support/PaintedTexts.h"

#include "core/UiFonts.h"

#include <QFontInfo>
#include <QPainter>

#include <gtest/gtest.h>

// The axes' labels and titles and the legend in the program's one typeface, as painted.
TEST(ChartFont, EveryTextIsInTheOneFamily)
{
    ChartModel chart;
    chart.BottomAxis().SetMinMax(0, 600);
    chart.LeftAxis().SetMinMax(60, 180);
    chart.LeftAxis().SetTitle(QStringLiteral("Heart rate"));
    chart.BottomAxis().SetTitle(QStringLiteral("Time"));
    chart.SetLegendVisible(true);
    ChartSeries &series = chart.AddSeries("Pulse", ChartSeriesKind::Line);
    series.AddXY(0, 80);
    series.AddXY(600, 150);

    PaintedTexts device(QSize(760, 265));
    {
        QPainter painter(&device);
        ChartRenderer::Paint(chart, painter, QRectF(0, 0, 760, 265));
    }
    // More than four texts must be recorded, so a capture with few or no texts cannot pass the
    // family loop by default.
    ASSERT_GT(device.Texts().size(), 4u);
    for (const PaintedTexts::Text &text : device.Texts())
        EXPECT_EQ(QFontInfo(text.Font).family(), UiFonts::Family()) << "\"" << text.String.toStdString() << "\"";
}
