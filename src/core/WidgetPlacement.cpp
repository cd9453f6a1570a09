/*
 * Moves a widget so that its frame is centred in its screen's available area.
 */
#include "core/WidgetPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

void CentreOnScreen(QWidget *widget)
{
    if (!widget)
        return;
    QScreen *screen = widget->screen() != nullptr ? widget->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    QRect frame = widget->geometry();
    // The available area leaves out panels and docks; the widget keeps its size.
    frame.moveCenter(screen->availableGeometry().center());
    widget->move(frame.topLeft());
}
