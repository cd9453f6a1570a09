#include "core/UiFonts.h"

#include <QGuiApplication>
#include <QStringList>

namespace {

const QStringList NamedFamilies = {QStringLiteral("Tahoma"), QStringLiteral("Calibri"), QStringLiteral("Arial")};

} // namespace

QString UiFonts::Family()
{
    return QStringLiteral("Carlito");
}

QFont UiFonts::Font(int pixelSize, bool bold)
{
    QFont font(Family());
    // Calibri stays second in line where it is installed after all.
    font.setFamilies({Family(), QStringLiteral("Calibri")});
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

QFont UiFonts::Tahoma(int pixelSize, bool bold)
{
    return Font(pixelSize, bold);
}

QFont UiFonts::Calibri(int pixelSize, bool bold)
{
    return Font(pixelSize, bold);
}

void UiFonts::InstallSubstitutes()
{
    for (const QString &name : NamedFamilies)
        QFont::insertSubstitution(name, Family());
    // Widgets that set no font of their own (message boxes, list headers) inherit this one.
    QFont application = QGuiApplication::font();
    application.setFamilies({Family()});
    QGuiApplication::setFont(application);
}
