#pragma once

#include <QFont>

// The forms' fonts. Their resources name Tahoma and Calibri; this system has DejaVu Sans
// and the metric-compatible Carlito in their place. Sizes are pixel heights, as given.
namespace UiFonts {

QFont Tahoma(int pixelSize, bool bold = false);
QFont Calibri(int pixelSize, bool bold = false);

// Maps the two family names to their stand-ins for fonts made by name elsewhere
// (style sheets, QFont("Tahoma")). The application calls it once at start.
void InstallSubstitutes();

} // namespace UiFonts
