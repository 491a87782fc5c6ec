#pragma once

#include <QList>
#include <QRect>

#include <optional>

class QScreen;
class WindowSystem;

// The screen the overlay appears on: the one the user works on, which holds the active window;
// while no window is active, the one under the pointer; else the primary screen.
namespace OverlayScreen {

// The index in `screens` of the screen holding the largest part of `window` (all in device
// pixels); -1 without a window or when the window lies on no screen.
int screenHoldingWindow(const QList<QRect> &screens, const std::optional<QRect> &window);

// The screen to show the overlay on now; `windowSystem` may be null.
QScreen *current(const WindowSystem *windowSystem);

} // namespace OverlayScreen
