#pragma once

#include <QString>

#include <functional>

// Notices for the user, shown by the desktop's notification server whether or not the desktop
// has a system tray.
class DesktopNotifications
{
public:
    // Called when a notice could not be shown: the caller then shows it another way.
    using Unshown = std::function<void()>;

    virtual ~DesktopNotifications() = default;

    // Hands `title` and `message` (plain text) to the notification server and returns at once.
    // `unshown` runs later, on the main thread, when the notice was not shown: the desktop has
    // no notification server, the server answered with an error, or it did not answer in time.
    virtual void notify(const QString &title, const QString &message, Unshown unshown) = 0;
};
