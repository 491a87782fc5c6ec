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
    if (window->windowState().testFlag(Qt::WindowMinimized))
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    FloatingWindows::floatAgain(window);
    window->activateWindow();
}
