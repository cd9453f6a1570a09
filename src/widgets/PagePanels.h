#pragma once

#include <QColor>

class QFrame;
class QWidget;

// What the full-screen pages are built from.

// The pages' light blue background (#D6E3F4).
QColor PageColour();

// A frameless panel that groups a page's controls, named as the page's designs name it.
QFrame *MakePanel(QWidget *parent, const char *name);
