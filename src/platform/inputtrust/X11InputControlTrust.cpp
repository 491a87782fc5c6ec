/*
 * Trusted only when Qt's X11 connection exists and the server's reply says XTEST is present.
 */
#include "X11InputControlTrust.h"

#include "platform/x11/X11Connection.h"
#include "platform/x11/XcbReply.h"

bool X11InputControlTrust::isTrusted() const
{
    xcb_connection_t *connection = X11Connection::connection();
    if (!connection)
        return false;
    static const char name[] = "XTEST";
    // The length excludes the array's terminating null.
    XcbReply<xcb_query_extension_reply_t> reply(
        xcb_query_extension_reply(connection, xcb_query_extension(connection, sizeof(name) - 1, name), nullptr));
    return reply && reply->present;
}
