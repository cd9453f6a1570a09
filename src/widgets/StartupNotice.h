#pragma once

#include <QString>

class QWidget;

// A notice that does not wait: shown above the main window, closed by its OK, deleted
// after closing. Returns the panel to register for touch.
QWidget *ShowStartupNotice(const QString &text);
