#include "WindowLevel.h"

#include "platform/floating/FloatingWindows.h"

#include <QWidget>

void setFloatingLevel(QWidget *window)
{
    if (!window || isFloating(window))
        return;
    const bool shown = window->isVisible();
    window->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    if (shown)
        window->show();
}

bool isFloating(const QWidget *window)
{
    return window && window->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

void bringToFront(QWidget *window)
{
    if (!window)
        return;
    // The windows that made room for another application float again first, so that none of them
    // rises above this one later, when the user's return to it would have floated it again.
    FloatingWindows::floatAllAgain();
    if (window->windowState().testFlag(Qt::WindowMinimized))
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}
