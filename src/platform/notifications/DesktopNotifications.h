#pragma once

#include <QString>

#include <functional>

// Notices for the user, shown by the desktop's notification server whether or not the desktop
// has a system tray.
class DesktopNotifications
{
public:
    // Called once a notice's fate is known: `shown` when the server has taken it; otherwise the
    // caller shows it another way.
    using Answered = std::function<void(bool shown)>;

    virtual ~DesktopNotifications() = default;

    // Hands `title` and `message` (plain text) to the notification server and returns at once.
    // `answered` runs later, once, on the main thread: with true when the server has taken the
    // notice, with false when it was not shown (the desktop has no notification server, the
    // server answered with an error, or it did not answer in time).
    virtual void notify(const QString &title, const QString &message, Answered answered) = 0;
};
