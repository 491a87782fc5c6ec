/*
 * Opens a key grab session on Qt's X11 connection and root window, or nothing when either is
 * missing.
 */
#include "X11GlobalKeyGrab.h"

#include "X11KeyGrabSession.h"
#include "platform/x11/X11Connection.h"

std::unique_ptr<KeyGrabSession> X11GlobalKeyGrab::open(KeyGrabHandlers handlers)
{
    xcb_connection_t *connection = X11Connection::connection();
    const xcb_window_t root = X11Connection::rootWindow();
    if (!connection || root == XCB_NONE)
        return nullptr;
    return std::make_unique<X11KeyGrabSession>(connection, root, std::move(handlers));
}
