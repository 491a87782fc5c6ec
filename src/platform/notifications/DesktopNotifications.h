#pragma once

#include <QString>

// Notices for the user, shown by the desktop's notification server whether or not the desktop
// has a system tray.
class DesktopNotifications
{
public:
    virtual ~DesktopNotifications() = default;

    // Shows `title` and `message` (plain text) as a notification. False when the desktop has no
    // notification server: the caller then shows them another way.
    virtual bool notify(const QString &title, const QString &message) = 0;
};
