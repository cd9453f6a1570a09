#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QScreen>
#include <QString>

// On a real display (xcb under Xvfb, say) a widget's grab() does not show what the window
// system makes of it: a translucent or shaped window looks different with and without a
// compositor. This saves what the screen shows in the area, as a person would see it, and
// does nothing on the offscreen platform. Returns false only when the picture could not be saved.
inline bool SaveRealScreen(const QRect &area, const QString &file)
{
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        return true;
    QScreen *screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return true;
    // The window system draws asynchronously; give it a moment.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return screen->grabWindow(0, area.x(), area.y(), area.width(), area.height()).save(file);
}
