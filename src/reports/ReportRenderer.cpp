#include "reports/ReportRenderer.h"

#include "core/UiFonts.h"
#include "reports/ReportDocument.h"
#include "reports/ReportLayout.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>
#include <functional>
#include <vector>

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
constexpr double kMinPictureHeight = 130.0; // about the chart's shape on the screen
constexpr double kLineHeight = 12.5;        // between the lines of one wrapped value
constexpr qsizetype kKeptLines = 4;         // a value of up to so many lines is not split by a page break
constexpr qsizetype kColumnFreeTextLines = 8; // a free text longer than this in its column goes across the page
constexpr double kTitleGap = 12.0;
constexpr double kTitleLineHeight = 24.0;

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

// Where the flow of the report has got to: a page and a height on it.
struct Cursor
{
    int page = 0;
    double y = 0;
};

Cursor Lower(const Cursor &a, const Cursor &b)
{
    if (a.page != b.page)
        return a.page > b.page ? a : b;
    return a.y > b.y ? a : b;
}

// Lays the report out first, as pieces each bound to a page, then paints the pages in
// turn: a paged device cannot go back to a page it has left, and the two top columns
// may each run onto the next page.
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
        Layout();
        int last = 0;
        for (const Piece &piece : m_pieces)
            last = std::max(last, piece.page);
        auto *paged = dynamic_cast<QPagedPaintDevice *>(m_painter.device());
        for (int page = 0; page <= last; ++page) {
            if (page > 0 && (paged == nullptr || !paged->newPage()))
                return;
            for (const Piece &piece : m_pieces)
                if (piece.page == page)
                    piece.paint();
        }
    }

private:
    struct Piece
    {
        int page;
        std::function<void()> paint;
    };

    void Layout()
    {
        const ReportLayout &layout = *m_document.layout;
        const double left = kMarginX;
        const double width = m_pageWidth - 2 * kMarginX;
        Cursor at{0, kMarginTop};

        at = Title(layout, left, at, width);
        at.y += kBlockGap;

        const double columnWidth = (width - kColumnGap) / 2;
        std::vector<ReportField> across;
        const ReportColumn person = WithoutLongFreeText(layout.person, columnWidth, across);
        const ReportColumn test = WithoutLongFreeText(layout.test, columnWidth, across);
        const Cursor personEnd = Column(person, left, at, columnWidth);
        const Cursor testEnd = Column(test, left + columnWidth + kColumnGap, at, columnWidth);
        at = Lower(personEnd, testEnd);
        at.y += kBlockGap;
        if (!across.empty()) {
            at = Fields(across, left, at, width);
            at.y += kBlockGap;
        }

        if (!layout.results.empty()) {
            at = Results(layout.results, left, at, width);
            at.y += kBlockGap;
        }

        Pictures(layout.pictureFields, left, at, width);
    }

    // The column without its free texts that would run longer than a few lines in it;
    // those go to `across`, to be printed across the page, where they take fewer lines.
    ReportColumn WithoutLongFreeText(const ReportColumn &column, double width, std::vector<ReportField> &across) const
    {
        ReportColumn kept = column;
        kept.fields.clear();
        const double valueWidth = width - CaptionWidth(column.fields, width);
        for (const ReportField &field : column.fields) {
            if (field.freeText && Wrapped(ReportFont(10), Param(field.value), valueWidth).size() > kColumnFreeTextLines)
                across.push_back(field);
            else
                kept.fields.push_back(field);
        }
        return kept;
    }

    double Px(double points) const { return points * m_scale; }
    QRectF Px(const QRectF &r) const { return {Px(r.x()), Px(r.y()), Px(r.width()), Px(r.height())}; }
    double Bottom() const { return m_pageHeight - kMarginBottom; }

    QString Param(const QString &name) const { return name.isEmpty() ? QString() : m_document.Param(name); }

    double Width(const QFont &font, const QString &text) const
    {
        return QFontMetricsF(font, m_painter.device()).horizontalAdvance(text) / m_scale;
    }

    QString Elide(const QFont &font, const QString &text, double width) const
    {
        return QFontMetricsF(font, m_painter.device()).elidedText(text, Qt::ElideRight, Px(std::max(width, 0.0)));
    }

    // Starts the next page when `height` does not fit below the cursor; a page already
    // begun at its top takes whatever comes. The results panel is laid out unpaged and
    // moved as a whole.
    void Keep(Cursor &at, double height) const
    {
        if (m_paging && at.y + height > Bottom() && at.y > kMarginTop + 0.5) {
            ++at.page;
            at.y = kMarginTop;
        }
    }

    void Place(int page, std::function<void()> paint) { m_pieces.push_back({page, std::move(paint)}); }

    void Text(int page, double x, double baseline, const QFont &font, const QColor &colour, const QString &text)
    {
        if (text.isEmpty())
            return;
        Place(page, [this, x, baseline, font, colour, text] {
            m_painter.setFont(font);
            m_painter.setPen(colour);
            m_painter.drawText(QPointF(Px(x), Px(baseline)), text);
        });
    }

    void Rule(int page, double x, double y, double width, double thickness, const QColor &colour)
    {
        Place(page, [this, x, y, width, thickness, colour] {
            m_painter.fillRect(Px(QRectF(x, y, width, thickness)), colour);
        });
    }

    // The text in lines no wider than `width`, broken between words where it can and
    // inside a word too long for a line; the lines hold the whole text.
    QStringList Wrapped(const QFont &font, const QString &text, double width) const
    {
        QStringList lines;
        QString flat = text;
        flat.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        flat.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        flat.replace(QLatin1Char('\n'), QChar::LineSeparator);
        QTextLayout layout(flat, font, m_painter.device());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(Px(std::max(width, 1.0)));
            lines << flat.mid(line.textStart(), line.textLength()).remove(QChar::LineSeparator).trimmed();
        }
        layout.endLayout();
        while (lines.size() > 1 && lines.back().isEmpty())
            lines.removeLast();
        return lines;
    }

    double Widest(const QFont &font, const QStringList &lines) const
    {
        double widest = 0;
        for (const QString &line : lines)
            widest = std::max(widest, Width(font, line));
        return widest;
    }

    // The caption on the left, the report's kind on the right, a rule beneath. A long kind
    // (a custom protocol's name) first gets a little smaller, then takes more lines.
    Cursor Title(const ReportLayout &layout, double left, Cursor at, double width)
    {
        const QFont titleFont = ReportFont(20, true);
        const QString title = Param(layout.title);
        const QString kind = Param(layout.subtitle);
        const double kindRoom = std::max(width / 2, width - Width(titleFont, title) - kTitleGap);
        double kindPoints = 15;
        while (kindPoints > 12 && Width(ReportFont(kindPoints, true), kind) > kindRoom)
            kindPoints -= 1;
        const QFont kindFont = ReportFont(kindPoints, true);
        const QStringList kindLines = Wrapped(kindFont, kind, kindRoom);
        const double kindWidth = kind.isEmpty() ? 0 : Widest(kindFont, kindLines) + kTitleGap;
        const QStringList titleLines = Wrapped(titleFont, title, width - kindWidth);

        const double baseline = at.y + 20;
        double last = baseline;
        for (qsizetype i = 0; i < titleLines.size(); ++i) {
            last = std::max(last, baseline + double(i) * kTitleLineHeight);
            Text(at.page, left, baseline + double(i) * kTitleLineHeight, titleFont, kAccent, titleLines[i]);
        }
        const double kindLineHeight = kindPoints * 1.25;
        for (qsizetype i = 0; i < kindLines.size() && !kind.isEmpty(); ++i) {
            last = std::max(last, baseline + double(i) * kindLineHeight);
            Text(at.page, left + width - Width(kindFont, kindLines[i]), baseline + double(i) * kindLineHeight, kindFont,
                 kAccent, kindLines[i]);
        }
        Rule(at.page, left, last + 8, width, 1.5, kAccent);
        return {at.page, last + 9.5};
    }

    Cursor Heading(const QString &param, double x, Cursor at, double width)
    {
        if (param.isEmpty())
            return at;
        // Never the last line of a page.
        Keep(at, kHeadingHeight + kRowHeight);
        Text(at.page, x, at.y + 13, ReportFont(11, true), kAccent, Param(param));
        Rule(at.page, x, at.y + 17, width, 0.6, kRule);
        at.y += kHeadingHeight;
        return at;
    }

    double CaptionWidth(const std::vector<ReportField> &fields, double columnWidth) const
    {
        const QFont font = ReportFont(9.5);
        double widest = 0;
        for (const ReportField &field : fields)
            widest = std::max(widest, Width(font, Param(field.caption)));
        return std::clamp(widest + 10, 70.0, columnWidth * 0.55);
    }

    // The value's size: the usual one, or a little smaller when that keeps it on one line.
    QFont ValueFont(const QString &value, double width) const
    {
        for (const double points : {10.0, 9.5, 9.0}) {
            const QFont font = ReportFont(points);
            if (Width(font, value) <= width)
                return font;
        }
        return ReportFont(10);
    }

    // One caption-value row per field; a value too long for its place wraps, and the rows
    // below move down. A page break may fall between the lines of a long value.
    Cursor Fields(const std::vector<ReportField> &fields, double x, Cursor at, double width)
    {
        const QFont captionFont = ReportFont(9.5);
        const QFont unitFont = ReportFont(9);
        const double captionWidth = CaptionWidth(fields, width);
        const double valueX = x + captionWidth;
        const double valueWidth = width - captionWidth;
        for (const ReportField &field : fields) {
            const QString value = Param(field.value);
            const QString unit = field.unitParam.isEmpty() ? field.unit : Param(field.unitParam);
            const double unitWidth = unit.isEmpty() ? 0 : Width(unitFont, unit) + 3;
            const QFont valueFont = ValueFont(value, valueWidth - unitWidth);
            const QStringList captionLines = Wrapped(captionFont, Param(field.caption), captionWidth - 6);
            const QStringList valueLines = Wrapped(valueFont, value, valueWidth - unitWidth);
            const qsizetype lines = std::max<qsizetype>({1, captionLines.size(), valueLines.size()});

            // A row of a few lines stays together.
            Keep(at, kRowHeight + double(std::min<qsizetype>(lines, kKeptLines) - 1) * kLineHeight);
            for (qsizetype i = 0; i < lines; ++i) {
                if (i > 0) {
                    at.y += kLineHeight;
                    Keep(at, kLineHeight);
                }
                const double baseline = at.y + 10.5;
                if (i < captionLines.size())
                    Text(at.page, x, baseline, captionFont, kCaption, captionLines[i]);
                if (i < valueLines.size())
                    Text(at.page, valueX, baseline, valueFont, kValue, valueLines[i]);
                if (!unit.isEmpty() && i == std::max<qsizetype>(valueLines.size(), 1) - 1) {
                    const double after = i < valueLines.size() ? Width(valueFont, valueLines[i]) + 3 : 0;
                    Text(at.page, valueX + after, baseline, unitFont, kUnit, unit);
                }
            }
            at.y += kRowHeight;
        }
        return at;
    }

    // Column captions over the values, row captions on the left; each value with its unit.
    // Values are numbers: they line up on their last digit.
    Cursor Table(const ReportTable &table, double x, Cursor at, double width)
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
            Text(at.page, cellX(c) + (cellWidth - Width(headFont, head)) / 2, at.y + 10.5, headFont, kCaption, head);
        }
        at.y += kRowHeight;
        Rule(at.page, x, at.y, width, 0.5, kRule);
        at.y += 2;
        for (const ReportTable::Row &row : table.rows) {
            const double baseline = at.y + 10.5;
            Text(at.page, x, baseline, captionFont, kCaption,
                 Elide(captionFont, Param(row.caption), rowCaptionWidth - 6));
            for (size_t c = 0; c < size_t(row.values.size()) && c < table.columns.size(); ++c) {
                const QString unit = table.columns[c].unit;
                const QString value = Elide(valueFont, Param(row.values[qsizetype(c)]), cellWidth / 2 + 10);
                // Numbers right-aligned a little right of the cell's middle, units after them.
                const double left = cellX(c) + cellWidth / 2 + 10 - Width(valueFont, value);
                Text(at.page, left, baseline, valueFont, kValue, value);
                // A value not taken is left empty, and so is its unit.
                if (!unit.isEmpty() && !value.isEmpty())
                    Text(at.page, left + Width(valueFont, value) + 3, baseline, unitFont, kUnit, unit);
            }
            at.y += kRowHeight;
        }
        at.y += 4;
        return at;
    }

    Cursor Column(const ReportColumn &column, double x, Cursor at, double width)
    {
        at = Heading(column.heading, x, at, width);
        for (const ReportTable &table : column.tables)
            at = Table(table, x, at, width);
        return Fields(column.fields, x, at, width);
    }

    // The kind's values on a tinted panel, its columns side by side; the panel is never
    // split: where it does not fit, it starts the next page.
    Cursor Results(const std::vector<ReportColumn> &columns, double x, Cursor at, double width)
    {
        const double n = double(columns.size());
        const double columnWidth = (width - 2 * kPanelPadding - (n - 1) * kColumnGap) / n;
        const size_t first = m_pieces.size();
        m_paging = false;
        double height = 0;
        for (int attempt = 0; attempt < 2; ++attempt) {
            m_pieces.resize(first);
            double inner = 0;
            for (size_t i = 0; i < columns.size(); ++i) {
                const Cursor end = Column(columns[i], x + kPanelPadding + double(i) * (columnWidth + kColumnGap),
                                          {at.page, at.y + kPanelPadding}, columnWidth);
                inner = std::max(inner, end.y - at.y - kPanelPadding);
            }
            height = inner + 2 * kPanelPadding;
            if (at.y + height <= Bottom() || at.y <= kMarginTop + 0.5)
                break;
            ++at.page;
            at.y = kMarginTop;
        }
        m_paging = true;
        const QRectF box(x, at.y, width, height);
        m_pieces.insert(m_pieces.begin() + std::ptrdiff_t(first), Piece{at.page, [this, box] {
            QPainterPath panel;
            panel.addRoundedRect(Px(box), Px(4), Px(4));
            m_painter.fillPath(panel, kPanel);
        }});
        at.y += height;
        return at;
    }

    // The pictures share the rest of the page, one under the other, each framed; where
    // too little is left for them to be read, they share the next page.
    void Pictures(const QStringList &fields, double x, Cursor at, double width)
    {
        if (fields.isEmpty())
            return;
        const double n = double(fields.size());
        if (Bottom() - at.y < n * kMinPictureHeight + (n - 1) * kPictureGap) {
            ++at.page;
            at.y = kMarginTop;
        }
        const double height = (Bottom() - at.y - (n - 1) * kPictureGap) / n;
        for (qsizetype i = 0; i < fields.size(); ++i) {
            const QRectF frame(x, at.y + double(i) * (height + kPictureGap), width, height);
            const auto found = m_document.pictures.find(fields[i]);
            const ReportPicture *picture = found != m_document.pictures.end() ? &found->second : nullptr;
            Place(at.page, [this, frame, picture] {
                if (picture != nullptr)
                    picture->Paint(m_painter, Px(frame.adjusted(1, 1, -1, -1)));
                QPen pen(kRule);
                pen.setWidthF(Px(0.6));
                m_painter.setPen(pen);
                m_painter.setBrush(Qt::NoBrush);
                m_painter.drawRect(Px(frame));
            });
        }
    }

    QPainter &m_painter;
    const ReportDocument &m_document;
    double m_scale = 1.0;
    double m_pageWidth = 0;
    double m_pageHeight = 0;
    bool m_paging = true;
    std::vector<Piece> m_pieces;
};

} // namespace

void ReportRenderer::PaintPages(QPainter &painter, const ReportDocument &document)
{
    if (document.layout == nullptr)
        return;
    const PainterStateGuard state(painter);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    PagePainter(painter, document).Paint();
}
