#pragma once

#include <QPixmap>
#include <QString>

// The named pictures of the dialogs, drawn by the program itself:
//   "PNG_OK_UP", "PNG_OK_DOWN", "PNG_CANCEL_UP", "PNG_CANCEL_DOWN"  (128 x 128)
//   "PNG_PROMPT_ICON"                                                (65 x 65)
// A null pixmap for any other name.
namespace DialogImages {

QPixmap Load(const QString &name);

} // namespace DialogImages
