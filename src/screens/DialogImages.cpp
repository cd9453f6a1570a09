/*
 * Draws the dialog images in code instead of reading files. Load maps five names to a tick or
 * cross key, each in an up or a down state, or to a round question-mark icon, and returns an empty
 * pixmap for any other name. Keys are 128 pixels square on a transparent background; the icon is
 * 65.
 */
#include "screens/DialogImages.h"

#include <QPainter>
#include <QPainterPath>

namespace {

enum class Glyph { Tick, Cross };

// A round key: raised when up, sunk and darker when down.
QPixmap DrawKey(Glyph glyph, bool down)
{
    constexpr int Size = 128;
    QPixmap pixmap(Size, Size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);

    const QColor base = glyph == Glyph::Tick ? QColor(46, 160, 67) : QColor(200, 48, 48);
    const QColor face = down ? base.darker(135) : base;
    const int shift = down ? 4 : 0;
    // The circle is 108 pixels across (128 − 20); a down key moves 4 pixels right and down, onto
    // where the up key's shadow lies.
    const QRectF outer(8 + shift, 8 + shift, Size - 20, Size - 20);

    // Only the up key casts a shadow, which makes it look raised.
    if (!down) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 90));
        p.drawEllipse(outer.translated(4, 4));
    }
    // The highlight sits up and left of centre and is lighter on an up key (140) than on a down
    // one (110).
    QRadialGradient gradient(outer.center() - QPointF(18, 18), outer.width() * 0.75);
    gradient.setColorAt(0, face.lighter(down ? 110 : 140));
    gradient.setColorAt(1, face);
    p.setBrush(gradient);
    p.setPen(QPen(face.darker(150), 3));
    p.drawEllipse(outer);

    QPen stroke(Qt::white, 12, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(stroke);
    p.setBrush(Qt::NoBrush);
    // Glyph points are offsets from the circle's centre, so the tick or cross moves with the down
    // shift.
    const QPointF c = outer.center();
    if (glyph == Glyph::Tick) {
        QPainterPath tick;
        tick.moveTo(c + QPointF(-26, 2));
        tick.lineTo(c + QPointF(-8, 20));
        tick.lineTo(c + QPointF(26, -18));
        p.drawPath(tick);
    } else {
        p.drawLine(c + QPointF(-20, -20), c + QPointF(20, 20));
        p.drawLine(c + QPointF(20, -20), c + QPointF(-20, 20));
    }
    return pixmap;
}

QPixmap DrawPromptIcon()
{
    constexpr int Size = 65;
    QPixmap pixmap(Size, Size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(20, 70, 150), 2));
    p.setBrush(QColor(50, 110, 200));
    p.drawEllipse(QRectF(2, 2, Size - 4, Size - 4));
    // Qt substitutes another font where Tahoma is not installed.
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(44);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, Size, Size), Qt::AlignCenter, QStringLiteral("?"));
    return pixmap;
}

} // namespace

QPixmap DialogImages::Load(const QString &name)
{
    if (name == QLatin1String("PNG_OK_UP"))
        return DrawKey(Glyph::Tick, false);
    if (name == QLatin1String("PNG_OK_DOWN"))
        return DrawKey(Glyph::Tick, true);
    if (name == QLatin1String("PNG_CANCEL_UP"))
        return DrawKey(Glyph::Cross, false);
    if (name == QLatin1String("PNG_CANCEL_DOWN"))
        return DrawKey(Glyph::Cross, true);
    if (name == QLatin1String("PNG_PROMPT_ICON"))
        return DrawPromptIcon();
    // An unknown name gives a null pixmap.
    return {};
}
