#include "reports/ReportRenderer.h"

#include "core/UiFonts.h"
#include "reports/ReportDocument.h"
#include "reports/ReportLayout.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>

namespace {

// The design in points (1/72 inch); everything is scaled to the device when drawn.
constexpr double kMarginX = 45.0;
constexpr double kMarginTop = 40.0;
constexpr double kMarginBottom = 40.0;
constexpr double kColumnGap = 24.0;
constexpr double kBlockGap = 16.0;
constexpr double kRowHeight = 14.5;
constexpr double kHeadingHeight = 22.0;
constexpr double kPanelPadding = 10.0;
constexpr double kPictureGap = 10.0;
constexpr int kWrappedLines = 4;

const QColor kAccent(0x1F, 0x4E, 0x79);
const QColor kRule(0x9F, 0xB3, 0xC8);
const QColor kCaption(0x4A, 0x55, 0x62);
const QColor kValue(0x11, 0x11, 0x11);
const QColor kUnit(0x6B, 0x77, 0x85);
const QColor kPanel(0xEE, 0xF3, 0xF8);

QFont ReportFont(double points, bool bold = false)
{
    QFont font(UiFonts::Family());
    // No ligatures: a PDF reader must find "information", not "informa on".
    font.setStyleHint(QFont::SansSerif, QFont::PreferNoShaping);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

class PagePainter
{
public:
    PagePainter(QPainter &painter, const ReportDocument &document)
        : m_painter(painter), m_document(document)
    {
        QPaintDevice *device = painter.device();
        m_scale = device->logicalDpiY() / 72.0;
        m_pageWidth = device->width() / m_scale;
        m_pageHeight = device->height() / m_scale;
    }

    void Paint()
    {
        const ReportLayout &layout = *m_document.layout;
        const double left = kMarginX;
        const double width = m_pageWidth - 2 * kMarginX;
        double y = kMarginTop;

        y = Title(layout, left, y, width) + kBlockGap;

        const double columnWidth = (width - kColumnGap) / 2;
        const double personBottom = Column(layout.person, left, y, columnWidth);
        const double testBottom = Column(layout.test, left + columnWidth + kColumnGap, y, columnWidth);
        y = std::max(personBottom, testBottom) + kBlockGap;

        if (!layout.results.empty())
            y = Results(layout.results, left, y, width) + kBlockGap;

        Pictures(layout.pictureFields, left, y, width, m_pageHeight - kMarginBottom);
    }

private:
    double Px(double points) const { return points * m_scale; }
    QRectF Px(const QRectF &r) const { return {Px(r.x()), Px(r.y()), Px(r.width()), Px(r.height())}; }

    QString Param(const QString &name) const { return name.isEmpty() ? QString() : m_document.Param(name); }

    double Width(const QFont &font, const QString &text) const
    {
        return QFontMetricsF(font, m_painter.device()).horizontalAdvance(text) / m_scale;
    }

    QString Elide(const QFont &font, const QString &text, double width) const
    {
        return QFontMetricsF(font, m_painter.device()).elidedText(text, Qt::ElideRight, Px(std::max(width, 0.0)));
    }

    void Text(double x, double baseline, const QFont &font, const QColor &colour, const QString &text)
    {
        m_painter.setFont(font);
        m_painter.setPen(colour);
        m_painter.drawText(QPointF(Px(x), Px(baseline)), text);
    }

    void Rule(double x, double y, double width, double thickness, const QColor &colour)
    {
        m_painter.fillRect(Px(QRectF(x, y, width, thickness)), colour);
    }

    // The caption on the left, the report's kind on the right, a rule beneath.
    double Title(const ReportLayout &layout, double left, double y, double width)
    {
        const QFont titleFont = ReportFont(20, true);
        const QFont kindFont = ReportFont(15, true);
        const QString kind = Param(layout.subtitle);
        const double kindWidth = std::min(Width(kindFont, kind), width / 2);
        const double baseline = y + 20;
        Text(left, baseline, titleFont, kAccent, Elide(titleFont, Param(layout.title), width - kindWidth - 12));
        const QString kindText = Elide(kindFont, kind, kindWidth);
        Text(left + width - Width(kindFont, kindText), baseline, kindFont, kAccent, kindText);
        Rule(left, baseline + 8, width, 1.5, kAccent);
        return baseline + 9.5;
    }

    double Heading(const QString &param, double x, double y, double width)
    {
        if (param.isEmpty())
            return y;
        Text(x, y + 13, ReportFont(11, true), kAccent, Param(param));
        Rule(x, y + 17, width, 0.6, kRule);
        return y + kHeadingHeight;
    }

    double CaptionWidth(const std::vector<ReportField> &fields, double columnWidth) const
    {
        const QFont font = ReportFont(9.5);
        double widest = 0;
        for (const ReportField &field : fields)
            widest = std::max(widest, Width(font, Param(field.caption)));
        return std::clamp(widest + 10, 70.0, columnWidth * 0.55);
    }

    QStringList WrappedLines(const QFont &font, const QString &text, double width) const
    {
        QStringList lines;
        QString flat = text;
        flat.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        flat.replace(QLatin1Char('\n'), QChar::LineSeparator);
        QTextLayout layout(flat, font, m_painter.device());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(Px(width));
            if (lines.size() == kWrappedLines - 1) {
                // The last line that fits takes the rest of the text, elided.
                lines << Elide(font, flat.mid(line.textStart()).replace(QChar::LineSeparator, QLatin1Char(' ')), width);
                break;
            }
            lines << flat.mid(line.textStart(), line.textLength()).remove(QChar::LineSeparator).trimmed();
        }
        layout.endLayout();
        return lines;
    }

    double Fields(const std::vector<ReportField> &fields, double x, double y, double width)
    {
        const QFont captionFont = ReportFont(9.5);
        const QFont valueFont = ReportFont(10);
        const QFont unitFont = ReportFont(9);
        const double captionWidth = CaptionWidth(fields, width);
        const double valueX = x + captionWidth;
        const double valueWidth = width - captionWidth;
        for (const ReportField &field : fields) {
            const double baseline = y + 10.5;
            Text(x, baseline, captionFont, kCaption, Elide(captionFont, Param(field.caption), captionWidth - 6));
            const QString value = Param(field.value);
            if (field.wraps) {
                const QStringList lines = WrappedLines(valueFont, value, valueWidth);
                for (qsizetype i = 0; i < lines.size(); ++i)
                    Text(valueX, baseline + i * kRowHeight, valueFont, kValue, lines[i]);
                y += kRowHeight * std::max<qsizetype>(1, lines.size());
                continue;
            }
            const QString unit = field.unitParam.isEmpty() ? field.unit : Param(field.unitParam);
            const double unitWidth = unit.isEmpty() ? 0 : Width(unitFont, unit) + 3;
            const QString shown = Elide(valueFont, value, valueWidth - unitWidth);
            Text(valueX, baseline, valueFont, kValue, shown);
            if (!unit.isEmpty())
                Text(valueX + Width(valueFont, shown) + 3, baseline, unitFont, kUnit, unit);
            y += kRowHeight;
        }
        return y;
    }

    // Column captions over the values, row captions on the left; each value with its unit.
    // Values are numbers: they line up on their last digit.
    double Table(const ReportTable &table, double x, double y, double width)
    {
        const QFont headFont = ReportFont(9.5, true);
        const QFont captionFont = ReportFont(9.5);
        const QFont valueFont = ReportFont(10);
        const QFont unitFont = ReportFont(9);
        double rowCaptionWidth = 0;
        for (const ReportTable::Row &row : table.rows)
            rowCaptionWidth = std::max(rowCaptionWidth, Width(captionFont, Param(row.caption)));
        rowCaptionWidth = std::clamp(rowCaptionWidth + 10, 60.0, width * 0.4);
        const double cellWidth = (width - rowCaptionWidth) / double(std::max<size_t>(1, table.columns.size()));
        auto cellX = [&](size_t c) { return x + rowCaptionWidth + double(c) * cellWidth; };

        for (size_t c = 0; c < table.columns.size(); ++c) {
            const QString head = Elide(headFont, Param(table.columns[c].caption), cellWidth - 4);
            Text(cellX(c) + (cellWidth - Width(headFont, head)) / 2, y + 10.5, headFont, kCaption, head);
        }
        y += kRowHeight;
        Rule(x, y, width, 0.5, kRule);
        y += 2;
        for (const ReportTable::Row &row : table.rows) {
            const double baseline = y + 10.5;
            Text(x, baseline, captionFont, kCaption, Elide(captionFont, Param(row.caption), rowCaptionWidth - 6));
            for (size_t c = 0; c < size_t(row.values.size()) && c < table.columns.size(); ++c) {
                const QString unit = table.columns[c].unit;
                const QString value = Elide(valueFont, Param(row.values[qsizetype(c)]), cellWidth / 2 + 10);
                // Numbers right-aligned a little right of the cell's middle, units after them.
                const double left = cellX(c) + cellWidth / 2 + 10 - Width(valueFont, value);
                Text(left, baseline, valueFont, kValue, value);
                if (!unit.isEmpty())
                    Text(left + Width(valueFont, value) + 3, baseline, unitFont, kUnit, unit);
            }
            y += kRowHeight;
        }
        return y + 4;
    }

    double Column(const ReportColumn &column, double x, double y, double width)
    {
        y = Heading(column.heading, x, y, width);
        for (const ReportTable &table : column.tables)
            y = Table(table, x, y, width);
        return Fields(column.fields, x, y, width);
    }

    double ColumnHeight(const ReportColumn &column) const
    {
        double height = column.heading.isEmpty() ? 0 : kHeadingHeight;
        for (const ReportTable &table : column.tables)
            height += kRowHeight * double(table.rows.size() + 1) + 6;
        for (const ReportField &field : column.fields)
            height += kRowHeight * (field.wraps ? kWrappedLines : 1);
        return height;
    }

    // The kind's values on a tinted panel, its columns side by side.
    double Results(const std::vector<ReportColumn> &columns, double x, double y, double width)
    {
        double inner = 0;
        for (const ReportColumn &column : columns)
            inner = std::max(inner, ColumnHeight(column));
        const double height = inner + 2 * kPanelPadding;
        QPainterPath panel;
        panel.addRoundedRect(Px(QRectF(x, y, width, height)), Px(4), Px(4));
        m_painter.fillPath(panel, kPanel);

        const double n = double(columns.size());
        const double columnWidth = (width - 2 * kPanelPadding - (n - 1) * kColumnGap) / n;
        for (size_t i = 0; i < columns.size(); ++i)
            Column(columns[i], x + kPanelPadding + double(i) * (columnWidth + kColumnGap), y + kPanelPadding,
                   columnWidth);
        return y + height;
    }

    // The pictures share the rest of the page, one under the other, each framed.
    void Pictures(const QStringList &fields, double x, double top, double width, double bottom)
    {
        if (fields.isEmpty())
            return;
        const double n = double(fields.size());
        const double height = (bottom - top - (n - 1) * kPictureGap) / n;
        if (height <= 0)
            return;
        for (qsizetype i = 0; i < fields.size(); ++i) {
            const QRectF frame(x, top + double(i) * (height + kPictureGap), width, height);
            const auto picture = m_document.pictures.find(fields[i]);
            const QRectF target = Px(frame.adjusted(1, 1, -1, -1));
            if (picture != m_document.pictures.end())
                picture->second.Paint(m_painter, target);
            QPen pen(kRule);
            pen.setWidthF(Px(0.6));
            m_painter.setPen(pen);
            m_painter.setBrush(Qt::NoBrush);
            m_painter.drawRect(Px(frame));
        }
    }

    QPainter &m_painter;
    const ReportDocument &m_document;
    double m_scale = 1.0;
    double m_pageWidth = 0;
    double m_pageHeight = 0;
};

} // namespace

void ReportRenderer::PaintPage(QPainter &painter, const ReportDocument &document)
{
    if (document.layout == nullptr)
        return;
    const PainterStateGuard state(painter);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    PagePainter(painter, document).Paint();
}
