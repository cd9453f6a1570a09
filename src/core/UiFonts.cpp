#include "core/UiFonts.h"

#include <QStringList>

namespace {

QFont Make(const QString &standIn, const QString &original, int pixelSize, bool bold)
{
    QFont font(standIn);
    // The original stays second in line where it is installed after all.
    font.setFamilies({standIn, original});
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

} // namespace

QFont UiFonts::Tahoma(int pixelSize, bool bold)
{
    return Make(QStringLiteral("DejaVu Sans"), QStringLiteral("Tahoma"), pixelSize, bold);
}

QFont UiFonts::Calibri(int pixelSize, bool bold)
{
    return Make(QStringLiteral("Carlito"), QStringLiteral("Calibri"), pixelSize, bold);
}

void UiFonts::InstallSubstitutes()
{
    QFont::insertSubstitution(QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans"));
    QFont::insertSubstitution(QStringLiteral("Calibri"), QStringLiteral("Carlito"));
}
