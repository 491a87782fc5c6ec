/*
 * Collects the visible top-level windows of the application in window-system order and picks the
 * settings window from such a list. It then lifts that window to the floating level and to the
 * front, or posts an open request when none is found.
 */
#include "SettingsWindowFinder.h"

#include "AppNotifier.h"
#include "WindowLevel.h"
#include "WindowRouter.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {

QString windowId(const QWidget *window)
{
    // The router's id property wins, and a window without it falls back to its object name.
    const QVariant id = window->property(WindowRouter::windowIdProperty);
    return id.isValid() ? id.toString() : window->objectName();
}

bool isApplicationWindow(const QWidget *widget)
{
    if (!widget->isWindow() || !widget->isVisible())
        return false;
    const Qt::WindowType type = widget->windowType();
    // Popups, tooltips and other window types are left out.
    return type == Qt::Window || type == Qt::Dialog || type == Qt::Tool;
}

} // namespace

QList<QWidget *> applicationWindows()
{
    QList<QWidget *> windows;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (isApplicationWindow(widget))
            windows.append(widget);
    }
    // The widget list has no order of its own; the window system's list has.
    const QList<QWindow *> order = QGuiApplication::topLevelWindows();
    std::stable_sort(windows.begin(), windows.end(), [&order](QWidget *a, QWidget *b) {
        const auto rank = [&order](QWidget *w) {
            const qsizetype index = order.indexOf(w->windowHandle());
            // A widget whose handle is not in the window list ranks after all listed ones: with
            // three listed windows it gets rank 3, and stable_sort keeps such widgets in their
            // original order.
            return index < 0 ? order.size() : index;
        };
        return rank(a) < rank(b);
    });
    return windows;
}

QWidget *findSettingsWindow(const QList<QWidget *> &windows)
{
    for (QWidget *window : windows) {
        if (window->windowTitle().contains(QLatin1String("Settings"), Qt::CaseSensitive)
            || windowId(window) == QLatin1String(WindowRouter::settingsId))
            return window;
    }
    return nullptr;
}

void showSettingsWindow(AppNotifier &notifier, const QList<QWidget *> &windows)
{
    QWidget *settings = findSettingsWindow(windows);
    if (!settings) {
        // With nothing to raise, the request goes out and whatever is connected to the notifier
        // opens the window.
        notifier.postOpenSettings();
        return;
    }
    setFloatingLevel(settings);
    bringToFront(settings);
}
