#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>
#include <QStringList>

// The program's pictures by name, drawn from the SVG files of data/pictures (compiled in)
// at the size a control asks for, so they stay sharp at every screen size.
//
// Image buttons come in two states, "<NAME>_UP" and "<NAME>_DOWN" (the pressed look is
// the released picture sunk and darkened): PNG_OK, PNG_CANCEL, PNG_HOME, PNG_BACK,
// PNG_NEXT, PNG_PLUS, PNG_MINUS, PNG_SHUTDOWN, PNG_PRINTER.
// Single pictures: PNG_PROMPT_ICON (the dialogs' icon), PNG_MALE_ICON, PNG_FEMALE_ICON,
// PNG_BACKSPACE, PNG_SCROLLER_TRACK, PNG_SCROLLER_NUB, PNG_SPLASH_BACKGROUND,
// PNG_MENU_BACKGROUND, PNG_LOGO, PNG_MENU_AEROBICTEST, PNG_MENU_TRAINING,
// PNG_MENU_SETTINGS, PNG_FOLDER_ICON, PNG_DATABASE_ICON.
//
// Backgrounds and the scroller track stretch to the size asked; every other picture
// keeps its proportions, centred on a transparent ground. User-interface thread only.
namespace Pictures {

// Null for an unknown name; an empty size means the picture's own size.
QPixmap Get(const QString &name, const QSize &size = QSize());

bool Exists(const QString &name);
// The picture's own size (the one its drawing was made for); empty for an unknown name.
QSize NaturalSize(const QString &name);
// Every name Get knows, the two states of a button each.
QStringList Names();

} // namespace Pictures
