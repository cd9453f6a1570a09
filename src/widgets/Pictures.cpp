/*
 * Turns picture names into pixmaps rendered from SVG resources. Find resolves a name against
 * Entries, and a button entry is reached only through its name plus _UP or _DOWN. Renderer keeps
 * one QSvgRenderer per entry, and Render draws into a transparent image, sunk and darkened for the
 * down state. Get caches the result per name and size, while Names, Exists and NaturalSize answer
 * from the table alone.
 */
#include "widgets/Pictures.h"

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <memory>

namespace {

enum class Kind { Button, Single };

struct Entry
{
    const char *name; // for buttons without the state suffix
    const char *file;
    // Used whenever the caller asks for an empty size; also the size NaturalSize reports.
    QSize size;
    Kind kind;
    // True ignores the aspect ratio and fills the whole requested size, for backgrounds and the
    // scroller track.
    bool stretch;
};

const Entry Entries[] = {
    {"PNG_OK", "ok.svg", {128, 128}, Kind::Button, false},
    {"PNG_CANCEL", "cancel.svg", {128, 128}, Kind::Button, false},
    {"PNG_HOME", "home.svg", {96, 96}, Kind::Button, false},
    {"PNG_BACK", "back.svg", {96, 96}, Kind::Button, false},
    {"PNG_NEXT", "next.svg", {96, 96}, Kind::Button, false},
    {"PNG_PLUS", "plus.svg", {96, 96}, Kind::Button, false},
    {"PNG_MINUS", "minus.svg", {96, 96}, Kind::Button, false},
    {"PNG_SHUTDOWN", "shutdown.svg", {65, 65}, Kind::Button, false},
    {"PNG_PRINTER", "printer.svg", {128, 128}, Kind::Button, false},
    {"PNG_PROMPT_ICON", "prompt.svg", {65, 65}, Kind::Single, false},
    {"PNG_MALE_ICON", "male.svg", {32, 32}, Kind::Single, false},
    {"PNG_FEMALE_ICON", "female.svg", {32, 32}, Kind::Single, false},
    {"PNG_BACKSPACE", "backspace.svg", {48, 36}, Kind::Single, false},
    {"PNG_SCROLLER_TRACK", "scroller_track.svg", {6, 339}, Kind::Single, true},
    {"PNG_SCROLLER_NUB", "scroller_nub.svg", {30, 89}, Kind::Single, false},
    {"PNG_SPLASH_BACKGROUND", "splash_background.svg", {1280, 800}, Kind::Single, true},
    {"PNG_MENU_BACKGROUND", "menu_background.svg", {1280, 800}, Kind::Single, true},
    {"PNG_LOGO", "logo.svg", {440, 120}, Kind::Single, false},
    {"PNG_MENU_AEROBICTEST", "menu_aerobictest.svg", {160, 120}, Kind::Single, false},
    {"PNG_MENU_TRAINING", "menu_training.svg", {160, 120}, Kind::Single, false},
    {"PNG_MENU_SETTINGS", "menu_settings.svg", {160, 120}, Kind::Single, false},
    {"PNG_FOLDER_ICON", "folder.svg", {32, 32}, Kind::Single, false},
    {"PNG_DATABASE_ICON", "database.svg", {32, 32}, Kind::Single, false},
};

const QLatin1String UpSuffix("_UP");
const QLatin1String DownSuffix("_DOWN");

struct Lookup
{
    const Entry *entry = nullptr;
    bool down = false;
};

// A linear scan in table order, where the first match wins; "PNG_OK_UP" finds the OK entry
// unpressed, and a bare "PNG_OK" matches nothing.
Lookup Find(const QString &name)
{
    for (const Entry &e : Entries) {
        const QLatin1String base(e.name);
        if (e.kind == Kind::Single) {
            if (name == base)
                return {&e, false};
            continue;
        }
        if (!name.startsWith(base))
            continue;
        const QStringView rest = QStringView(name).mid(base.size());
        if (rest == UpSuffix)
            return {&e, false};
        if (rest == DownSuffix)
            return {&e, true};
    }
    return {};
}

QSvgRenderer *Renderer(const Entry &entry)
{
    // Kept for the whole process and keyed by entry address; a file that fails to load stays
    // cached as invalid and is not reloaded.
    static QHash<const Entry *, std::shared_ptr<QSvgRenderer>> renderers;
    auto it = renderers.find(&entry);
    if (it == renderers.end()) {
        auto renderer =
            std::make_shared<QSvgRenderer>(QStringLiteral(":/pictures/") + QLatin1String(entry.file));
        renderer->setAspectRatioMode(entry.stretch ? Qt::IgnoreAspectRatio : Qt::KeepAspectRatio);
        it = renderers.insert(&entry, std::move(renderer));
    }
    return it->get();
}

QImage Render(const Entry &entry, const QSize &size, bool down)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so the image is cleared to transparent first.
    image.fill(Qt::transparent);
    QSvgRenderer *renderer = Renderer(entry);
    // An invalid renderer gives a null image, so Get returns an empty pixmap and caches nothing.
    if (!renderer->isValid())
        return {};
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QRectF area(QPointF(0, 0), QSizeF(size));
    if (down) {
        // Pressed: sunk towards the lower right and darker, so a finger sees it took.
        const qreal shift = std::max(1.0, std::min(size.width(), size.height()) / 32.0);
        area = QRectF(shift, shift, size.width() - shift, size.height() - shift);
    }
    renderer->render(&painter, area);
    if (down) {
        // SourceAtop darkens only the pixels the picture covered, so the transparent surround
        // stays transparent.
        painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        painter.fillRect(image.rect(), QColor(0, 0, 0, 80));
    }
    return image;
}

QString CacheKey(const QString &name, const QSize &size)
{
    return name + QLatin1Char('@') + QString::number(size.width()) + QLatin1Char('x') +
           QString::number(size.height());
}

} // namespace

QPixmap Pictures::Get(const QString &name, const QSize &size)
{
    const Lookup found = Find(name);
    if (found.entry == nullptr)
        return {};
    // QSize::isEmpty is true when either side is zero or less, and the entry's natural size is
    // used then.
    const QSize wanted = size.isEmpty() ? found.entry->size : size;
    // A few dozen pictures at a few sizes each; a press or release must not render again.
    static QHash<QString, QPixmap> cache;
    // The name keeps its suffix, so up and down states are cached apart, e.g.
    // "PNG_OK_DOWN@128x128".
    const QString key = CacheKey(name, wanted);
    auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return *it;
    const QImage image = Render(*found.entry, wanted, found.down);
    if (image.isNull())
        return {};
    QPixmap pixmap = QPixmap::fromImage(image);
    // Past 512 entries the whole cache is dropped and pictures are rendered again on demand; this
    // keeps memory bounded.
    if (cache.size() > 512)
        cache.clear();
    cache.insert(key, pixmap);
    return pixmap;
}

bool Pictures::Exists(const QString &name)
{
    return Find(name).entry != nullptr;
}

QSize Pictures::NaturalSize(const QString &name)
{
    const Lookup found = Find(name);
    // Both states of a button share one size; an unknown name gives an empty QSize.
    return found.entry != nullptr ? found.entry->size : QSize();
}

QStringList Pictures::Names()
{
    QStringList names;
    // Follows table order, and each button adds its _UP and _DOWN names.
    for (const Entry &e : Entries) {
        if (e.kind == Kind::Single) {
            names << QLatin1String(e.name);
        } else {
            names << QLatin1String(e.name) + UpSuffix << QLatin1String(e.name) + DownSuffix;
        }
    }
    return names;
}
