/*
 * Picks the overlay's screen by comparing each screen's rectangle with the active window's
 * rectangle in device pixels, falling back to the screen under the pointer and then the primary
 * screen.
 */
#include "OverlayScreen.h"

#include "platform/windowsystem/WindowSystem.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace OverlayScreen {

namespace {

qint64 area(const QRect &rect)
{
    // Empty intersections count as zero, and the product is taken in 64 bits so large rectangles
    // cannot overflow an int.
    return rect.isEmpty() ? 0 : qint64(rect.width()) * rect.height();
}

// A screen in the window system's pixels: Qt keeps a screen's origin and scales its size.
QRect deviceGeometry(const QScreen *screen)
{
    const QRect geometry = screen->geometry();
    // Only the size is scaled: a 1920×1080 screen at ratio 2 becomes 3840×2160 from the same
    // top-left corner.
    return {geometry.topLeft(), (QSizeF(geometry.size()) * screen->devicePixelRatio()).toSize()};
}

} // namespace

int screenHoldingWindow(const QList<QRect> &screens, const std::optional<QRect> &window)
{
    if (!window)
        return -1;
    int best = -1;
    qint64 bestArea = 0;
    for (int index = 0; index < screens.size(); ++index) {
        const qint64 shared = area(screens.at(index).intersected(*window));
        // Only a strictly larger share wins, so ties keep the earlier screen and a window touching
        // no screen leaves -1.
        if (shared > bestArea) {
            best = index;
            bestArea = shared;
        }
    }
    return best;
}

QScreen *current(const WindowSystem *windowSystem)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    if (windowSystem) {
        QList<QRect> geometries;
        for (const QScreen *screen : screens)
            geometries.append(deviceGeometry(screen));
        const int index = screenHoldingWindow(geometries, windowSystem->activeWindowGeometry());
        // The geometries were built in the order of screens, so the index maps straight back to a
        // QScreen.
        if (index >= 0)
            return screens.at(index);
    }
    if (QScreen *underPointer = QGuiApplication::screenAt(QCursor::pos()))
        return underPointer;
    return QGuiApplication::primaryScreen();
}

} // namespace OverlayScreen
