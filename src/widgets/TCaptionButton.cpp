/*
 * Lays a button caption out to fit the button's caption area and paints it through the style. Fit
 * first tries the whole caption on one line, stepping the font down one unit at a time to 85 % of
 * its size. It then breaks the caption greedily into word lines, stepping down again from full
 * size to 75 %. paintEvent calls FittedCaption on every paint, so the layout follows each resize,
 * text change and font change.
 */
#include "widgets/TCaptionButton.h"

#include <QFontMetricsF>
#include <QRegularExpression>
#include <QStyleOptionButton>
#include <QStylePainter>

#include <algorithm>
#include <cmath>

namespace {

// Room kept between the caption and the button's edge on each side.
constexpr int CaptionMargin = 6;
// A caption shrinks this far to stay on one line before it breaks into lines...
constexpr double OneLineScale = 0.85;
// ...and this far when even its lines do not fit.
constexpr double SmallestScale = 0.75;

// Drops each '&' that has a character after it and keeps that character, so "&&" becomes one "&"
// and "&Save" becomes "Save"; a '&' at the very end stays.
QString WithoutMnemonics(const QString &text)
{
    QString plain;
    plain.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        plain += text[i];
    }
    return plain;
}

// A step of 0 gives an equal copy; pixel-sized fonts lose step pixels, point-sized ones step
// points.
QFont Scaled(const QFont &font, int step)
{
    QFont scaled = font;
    if (font.pixelSize() > 0)
        scaled.setPixelSize(font.pixelSize() - step);
    else
        scaled.setPointSizeF(font.pointSizeF() - step);
    return scaled;
}

int Size(const QFont &font)
{
    return font.pixelSize() > 0 ? font.pixelSize() : static_cast<int>(std::lround(font.pointSizeF()));
}

// Greedy lines of whole words; a word wider than the width stands on a line of its own.
QStringList Lines(const QStringList &words, const QFontMetricsF &metrics, double width)
{
    QStringList lines;
    for (const QString &word : words) {
        if (!lines.isEmpty()) {
            const QString joined = lines.back() + QLatin1Char(' ') + word;
            if (metrics.horizontalAdvance(joined) <= width) {
                lines.back() = joined;
                continue;
            }
        }
        lines.append(word);
    }
    return lines;
}

bool FitsArea(const QStringList &lines, const QFontMetricsF &metrics, const QSize &area)
{
    for (const QString &line : lines) {
        if (metrics.horizontalAdvance(line) > area.width())
            return false;
    }
    // n lines take n-1 line spacings plus one line's height, so a single line needs only
    // metrics.height().
    const double height = (lines.size() - 1) * metrics.lineSpacing() + metrics.height();
    return height <= area.height();
}

} // namespace

TCaptionButton::TCaptionButton(const QString &text, QWidget *parent)
    : QPushButton(text, parent)
{
}

TCaptionButton::Fitted TCaptionButton::Fit(const QString &caption, const QFont &font, const QSize &area)
{
    static const QRegularExpression Space(QStringLiteral("\\s+"));
    const QStringList words = WithoutMnemonics(caption).split(Space, Qt::SkipEmptyParts);
    const int size = Size(font);
    Fitted fitted;
    // Example: a 16-pixel font gives ceil(13.6) = 14, so the one-line pass tries 16, 15 and 14;
    // max keeps the bound at 1 or more for tiny fonts.
    const int oneLineSmallest = std::max(1, static_cast<int>(std::ceil(size * OneLineScale)));
    for (int step = 0; size - step >= oneLineSmallest; ++step) {
        fitted.Font = Scaled(font, step);
        fitted.Lines = QStringList{words.join(QLatin1Char(' '))};
        if (FitsArea(fitted.Lines, QFontMetricsF(fitted.Font), area)) {
            fitted.Fits = true;
            return fitted;
        }
    }
    // With the same 16-pixel font, floor(12.0) = 12, so the line-breaking pass starts again at 16
    // and goes down to 12.
    const int smallest = std::max(1, static_cast<int>(std::floor(size * SmallestScale)));
    for (int step = 0; size - step >= smallest; ++step) {
        fitted.Font = Scaled(font, step);
        const QFontMetricsF metrics(fitted.Font);
        fitted.Lines = Lines(words, metrics, area.width());
        if (FitsArea(fitted.Lines, metrics, area)) {
            fitted.Fits = true;
            return fitted;
        }
    }
    // Neither pass fitted: the font and lines of the last, smallest try come back with Fits still
    // false.
    return fitted;
}

QSize TCaptionButton::CaptionArea() const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    const QRect contents = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    // Only the left and right sides lose CaptionMargin; the height of the contents area stays
    // whole.
    return contents.adjusted(CaptionMargin, 0, -CaptionMargin, 0).size();
}

void TCaptionButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const Fitted fitted = FittedCaption();
    // The style draws each newline-separated part as its own line.
    option.text = fitted.Lines.join(QLatin1Char('\n'));
    // A literal ampersand must not turn into a marker again.
    option.text.replace(QLatin1Char('&'), QStringLiteral("&&"));
    option.fontMetrics = QFontMetrics(fitted.Font);
    painter.setFont(fitted.Font);
    painter.drawControl(QStyle::CE_PushButton, option);
}
