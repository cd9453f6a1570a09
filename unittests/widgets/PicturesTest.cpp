/*
 * Checks the picture catalogue only through its static calls: Names lists the pictures, Get draws
 * one by name at its natural size or at a requested size, and NaturalSize and Exists answer about
 * a name without drawing it. The tests compare the returned pixmaps and images, and an unknown
 * name must give a null pixmap.
 */
#include "widgets/Pictures.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

// Something is drawn: at least one pixel in fifty is not transparent (a wide logo squeezed
// into a narrow box covers little of it).
bool Drawn(const QPixmap &pixmap)
{
    // Converting to ARGB32 lets qAlpha read every pixel the same way, whatever format the pixmap
    // was stored in.
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    int opaque = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            opaque += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
    // Multiplying instead of dividing keeps the check in exact integers: for the 57 by 83 box
    // (4731 pixels), 95 non-transparent pixels pass since 95 * 50 = 4750, but 94 fail since 94 *
    // 50 = 4700.
    return opaque * 50 >= image.width() * image.height();
}

TEST(Pictures, EveryNameDrawsSomethingAtItsOwnSizeAndAtTheSizeAsked)
{
    const QStringList names = Pictures::Names();
    // The lower bound keeps an empty or short list from letting the loop below pass without
    // checking anything.
    ASSERT_GE(names.size(), 30);
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        const QPixmap natural = Pictures::Get(name);
        ASSERT_FALSE(natural.isNull());
        EXPECT_EQ(natural.size(), Pictures::NaturalSize(name));
        EXPECT_TRUE(Drawn(natural));
        // The scaled draw must come back at exactly the size asked, in both directions, not at a
        // size that keeps the picture's own proportions.
        const QPixmap asked = Pictures::Get(name, QSize(57, 83));
        ASSERT_FALSE(asked.isNull());
        EXPECT_EQ(asked.size(), QSize(57, 83));
        EXPECT_TRUE(Drawn(asked));
    }
}

TEST(Pictures, ThePagesAndDialogsNamesAreThere)
{
    for (const char *name :
         {"PNG_OK_UP", "PNG_OK_DOWN", "PNG_CANCEL_UP", "PNG_CANCEL_DOWN", "PNG_HOME_UP", "PNG_HOME_DOWN",
          "PNG_BACK_UP", "PNG_BACK_DOWN", "PNG_NEXT_UP", "PNG_NEXT_DOWN", "PNG_PLUS_UP", "PNG_PLUS_DOWN",
          "PNG_MINUS_UP", "PNG_MINUS_DOWN", "PNG_SHUTDOWN_UP", "PNG_SHUTDOWN_DOWN", "PNG_PRINTER_UP",
          "PNG_PRINTER_DOWN", "PNG_MALE_ICON", "PNG_FEMALE_ICON", "PNG_PROMPT_ICON"})
        EXPECT_TRUE(Pictures::Names().contains(QLatin1String(name))) << name;
}

TEST(Pictures, APressedPictureDiffersFromTheReleasedOne)
{
    for (const QString &name : Pictures::Names()) {
        if (!name.endsWith(QLatin1String("_UP")))
            continue;
        // Drops the three-letter "_UP" suffix and appends "_DOWN", so PNG_OK_UP is compared with
        // PNG_OK_DOWN.
        const QString down = name.left(name.size() - 3) + QStringLiteral("_DOWN");
        EXPECT_NE(Pictures::Get(name).toImage(), Pictures::Get(down).toImage()) << name.toStdString();
    }
    // Different buttons must not share one picture either.
    EXPECT_NE(Pictures::Get(QStringLiteral("PNG_OK_UP")).toImage(),
              Pictures::Get(QStringLiteral("PNG_CANCEL_UP")).toImage());
}

TEST(Pictures, UnknownNamesGiveNoPicture)
{
    // Covers a missing suffix, an extra character, a suffix on a name that takes none, lower case
    // (so lookup is case-sensitive) and the empty string.
    for (const char *name : {"PNG_NONE", "PNG_OK", "PNG_OK_UPX", "PNG_MALE_ICON_UP", "png_ok_up", ""}) {
        EXPECT_TRUE(Pictures::Get(QLatin1String(name)).isNull()) << name;
        EXPECT_FALSE(Pictures::Exists(QLatin1String(name))) << name;
    }
}

} // namespace
