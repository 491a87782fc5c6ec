#pragma once

#include "WindowSystem.h"

#include <xcb/xcb.h>

// The window system of an X11 session, read through the EWMH properties on Qt's own
// connection: _NET_ACTIVE_WINDOW for the active window, _NET_CLIENT_LIST_STACKING for the
// topmost one, the window's geometry translated to the root window, _NET_WM_PID for its process and
// WM_CLASS for its application (never the window's title). Activation is a _NET_ACTIVE_WINDOW client
// message to the window manager. Without a window manager that publishes _NET_ACTIVE_WINDOW, the
// client window with the keyboard focus is the active one, and activation raises the window and
// focuses it directly. Outside an X11 session there is no application and activation fails.
class X11WindowSystem : public WindowSystem
{
public:
    std::optional<RunningApplication> activeApplication() const override;
    std::optional<QRect> activeWindowGeometry() const override;
    std::optional<RunningApplication> frontmostApplication() const override;
    bool activate(const RunningApplication &application) override;
    qint64 ownProcessId() const override;

    // The client behind `window`, read from its properties; nothing when the window is gone.
    static std::optional<RunningApplication> applicationOfWindow(xcb_window_t window);
};
