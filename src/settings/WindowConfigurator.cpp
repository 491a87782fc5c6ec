/*
 * A zero-size child that ignores the mouse and exists only to put its window at the floating
 * level. If the window is not yet shown, this happens in the constructor; otherwise a zero-delay
 * timer does it once from the event loop.
 */
#include "WindowConfigurator.h"

#include "app/windows/WindowLevel.h"

#include <QPointer>
#include <QTimer>

WindowConfigurator::WindowConfigurator(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("windowConfigurator"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(0, 0);
    // With no parent there is no window to inspect, so the work falls to the timer path.
    QWidget *window = parent ? parent->window() : nullptr;
    if (window && !window->isVisible()) {
        configureHostingWindow(this);
        return;
    }
    // this is the timer's context, so if the configurator is destroyed first, the call never runs.
    QTimer::singleShot(0, this, [this] { configureHostingWindow(this); });
}

void WindowConfigurator::configureHostingWindow(QWidget *view)
{
    QWidget *window = view ? view->window() : nullptr;
    // When the configurator is its own window (no parent), there is nothing to restyle.
    if (!window || window == view)
        return;
    // The window system draws the title bar; only the level has a counterpart here.
    setFloatingLevel(window);
}
