#pragma once

#include "WindowSystem.h"

#include <QObject>

#include <xcb/xcb.h>

// The window system of an X11 session, read through the EWMH properties on Qt's own
// connection: _NET_ACTIVE_WINDOW for the active window, _NET_CLIENT_LIST_STACKING for the
// topmost one, the window's geometry translated to the root window, _NET_WM_PID for its process and
// WM_CLASS for its application (never the window's title). Activation is a _NET_ACTIVE_WINDOW client
// message to the window manager.
//
// A window manager runs only while its check window exists and names itself; one that exited or
// crashed leaves its properties on the root window behind. Without a running window manager, and
// while it names no active window, the client window with the keyboard focus is the active one.
// Without a window manager activation focuses the window directly: it raises the window too,
// unless the focus follows the pointer (PointerRoot, or the root window, where a window manager
// that exited may leave it) or lies nowhere; restoreFocusMode() then puts it back as found, and so
// does a quit of the application before that.
// Outside an X11 session there is no application and activation fails.
class X11WindowSystem : public WindowSystem
{
public:
    X11WindowSystem();

    std::optional<RunningApplication> activeApplication() const override;
    std::optional<QRect> activeWindowGeometry() const override;
    std::optional<RunningApplication> frontmostApplication() const override;
    bool activate(const RunningApplication &application) override;
    void restoreFocusMode() override;
    qint64 ownProcessId() const override;

    // The client behind `window`, read from its properties; nothing when the window is gone.
    static std::optional<RunningApplication> applicationOfWindow(xcb_window_t window);
    // Whether a window manager runs: the root window's _NET_SUPPORTING_WM_CHECK names a window
    // whose own _NET_SUPPORTING_WM_CHECK names itself.
    static bool windowManagerRuns();

private:
    // The focus that a direct activation replaced (PointerRoot, the root window or None) with its
    // revert mode, and the window it focused.
    struct ReplacedFocus
    {
        xcb_window_t focus = XCB_NONE;
        uint8_t revertTo = XCB_INPUT_FOCUS_NONE;
        xcb_window_t focusedWindow = XCB_NONE;
    };
    std::optional<ReplacedFocus> m_replacedFocus;
    QObject m_quitContext;
};
