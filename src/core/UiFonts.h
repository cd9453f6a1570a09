#pragma once

#include <QFont>
#include <QString>

// The program's one typeface. The forms' resources name Tahoma, Calibri and Arial; all of
// them are drawn in Carlito (Calibri's metric twin), which the pages use too, so that a
// dialog, a chart or a report looks like the page under it. Sizes are pixel heights, as given.
namespace UiFonts {

// The family every text is drawn in; the chart and report renderers take it from here.
QString Family();
QFont Font(int pixelSize, bool bold = false);

// The names of the forms' resources; both give the one family.
QFont Tahoma(int pixelSize, bool bold = false);
QFont Calibri(int pixelSize, bool bold = false);

// Makes the one family the application font and maps the resource names to it for fonts
// made by name elsewhere (style sheets, QFont("Tahoma")). The application calls it once at start.
void InstallSubstitutes();

} // namespace UiFonts
