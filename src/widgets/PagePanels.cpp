/*
 * Builds the pages' shared pieces: the background colour and frameless panels owned by their
 * parent.
 */
#include "widgets/PagePanels.h"

#include <QFrame>

QColor PageColour()
{
    return QColor(0xD6, 0xE3, 0xF4);
}

QFrame *MakePanel(QWidget *parent, const char *name)
{
    auto *panel = new QFrame(parent);
    panel->setObjectName(QLatin1String(name));
    panel->setFrameShape(QFrame::NoFrame);
    return panel;
}
