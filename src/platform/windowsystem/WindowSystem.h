#pragma once

#include "RunningApplication.h"

#include <QRect>
#include <QtGlobal>

#include <optional>

// The window system as the application sees it: which application is in front and where its
// window lies, and bringing a remembered application back to the front.
class WindowSystem
{
public:
    virtual ~WindowSystem() = default;

    // The client of the active window, or nothing when no window is active.
    virtual std::optional<RunningApplication> activeApplication() const = 0;
    // Where the active window lies on the desktop, in the window system's own (device) pixels;
    // nothing when no window is active.
    virtual std::optional<QRect> activeWindowGeometry() const = 0;
    // The application in front: the active one, or, while no window is active, the client of the
    // topmost window. May be this process itself.
    virtual std::optional<RunningApplication> frontmostApplication() const = 0;
    // Asks the window manager to activate the application's window. False when the window no
    // longer exists or there is no window system to ask.
    virtual bool activate(const RunningApplication &application) = 0;
    // Gives back what the last activation changed only for the insertion: where no window
    // manager runs and the keyboard focus followed the pointer, the focus follows it again.
    // Called once the insertion is done.
    virtual void restoreFocusMode() = 0;
    // The process id of this application, to tell its own windows apart.
    virtual qint64 ownProcessId() const = 0;
};
