/*
 * Looks up a process's tray icon by walking the X window tree over a private XCB connection. The
 * constructor connects to the default display, takes the root of the screen it names, and interns
 * the tray selection atom for that screen and _NET_WM_PID. The nested Connection struct keeps
 * these and wraps each server round trip as a blocking query that gives XCB_NONE, nullopt or an
 * empty list when the reply is missing. find() uses those queries for a depth-first walk from the
 * root and returns the first matching window with its rectangle on the root.
 */
#include "TrayIconFinder.h"

#include "platform/x11/XcbReply.h"

#include <QByteArray>

#include <xcb/xcb.h>

#include <algorithm>
#include <vector>

// Holds the connection and the atoms resolved once in the constructor; every query below waits for
// its reply.
struct TrayIconFinder::Connection
{
    xcb_connection_t *connection = nullptr;
    xcb_window_t root = XCB_NONE;
    xcb_atom_t traySelection = XCB_NONE;
    xcb_atom_t processIdAtom = XCB_NONE;

    // Only set when the constructor's connect succeeded; a failed connection is disconnected
    // there, so this stays null.
    ~Connection()
    {
        if (connection)
            xcb_disconnect(connection);
    }

    // Interns with only_if_exists false, so the server creates an unknown name; a failed reply
    // gives XCB_NONE.
    xcb_atom_t atom(const QByteArray &name) const
    {
        const XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, false, name.size(), name.constData()), nullptr));
        return reply ? reply->atom : XCB_NONE;
    }

    // XCB_NONE both when nobody owns the tray selection and when the query fails.
    xcb_window_t trayOwner() const
    {
        const XcbReply<xcb_get_selection_owner_reply_t> reply(
            xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, traySelection), nullptr));
        return reply ? reply->owner : XCB_NONE;
    }

    // Empty when the query fails, for instance when the window went away during the walk.
    std::vector<xcb_window_t> children(xcb_window_t window) const
    {
        const XcbReply<xcb_query_tree_reply_t> reply(
            xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr));
        if (!reply)
            return {};
        const xcb_window_t *first = xcb_query_tree_children(reply.get());
        return std::vector<xcb_window_t>(first, first + xcb_query_tree_children_length(reply.get()));
    }

    // Asks for one 32-bit CARDINAL; a missing property, another format or fewer than 4 bytes gives
    // nullopt, which never equals a process id in find().
    std::optional<quint32> processId(xcb_window_t window) const
    {
        const XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            connection, xcb_get_property(connection, false, window, processIdAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr));
        if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
            return std::nullopt;
        return *static_cast<const quint32 *>(xcb_get_property_value(reply.get()));
    }

    // The windows that a window manager manages (EWMH _NET_CLIENT_LIST); empty without one.
    std::vector<xcb_window_t> managedWindows() const
    {
        const xcb_atom_t clientList = atom("_NET_CLIENT_LIST");
        // Asks for up to 4096 32-bit units, that is 4096 window ids.
        const XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            connection, xcb_get_property(connection, false, root, clientList, XCB_ATOM_WINDOW, 0, 4096), nullptr));
        if (!reply || reply->format != 32)
            return {};
        const auto *first = static_cast<const xcb_window_t *>(xcb_get_property_value(reply.get()));
        // The value length is in bytes, so 3 windows give 12 bytes and 12 / 4 = 3 ids.
        return std::vector<xcb_window_t>(first, first + xcb_get_property_value_length(reply.get()) / 4);
    }

    bool isViewable(xcb_window_t window) const
    {
        const XcbReply<xcb_get_window_attributes_reply_t> reply(
            xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr));
        // Viewable means mapped with all its ancestors mapped, so an icon hidden inside an
        // unmapped panel does not count.
        return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    }

    // Geometry is relative to the parent, so (0, 0) is translated to the root: an icon at 4,2
    // inside a panel at 1800,0 gives origin 1804,2.
    std::optional<QRect> rootGeometry(xcb_window_t window) const
    {
        const XcbReply<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
        const XcbReply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(
            connection, xcb_translate_coordinates(connection, window, root, 0, 0), nullptr));
        if (!geometry || !origin)
            return std::nullopt;
        return QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
    }
};

TrayIconFinder::TrayIconFinder()
    : m_x(std::make_unique<Connection>())
{
    // Receives the screen number that the display name selects.
    int screenNumber = 0;
    xcb_connection_t *connection = xcb_connect(nullptr, &screenNumber);
    // xcb_connect returns an object even on failure, which must still be freed; the early return
    // leaves the connection null, so isConnected() is false.
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return;
    }
    m_x->connection = connection;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // Steps the roots iterator to the chosen screen, stopping early if the server lists fewer.
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    m_x->root = screens.data ? screens.data->root : XCB_NONE;
    // Screen 0 gives "_NET_SYSTEM_TRAY_S0".
    m_x->traySelection = m_x->atom("_NET_SYSTEM_TRAY_S" + QByteArray::number(screenNumber));
    m_x->processIdAtom = m_x->atom("_NET_WM_PID");
}

TrayIconFinder::~TrayIconFinder() = default;

bool TrayIconFinder::isConnected() const
{
    return m_x->connection != nullptr;
}

bool TrayIconFinder::hasTray() const
{
    // Asks the server on every call, so a tray started or stopped later is seen.
    return isConnected() && m_x->trayOwner() != XCB_NONE;
}

std::optional<TrayIconFinder::Icon> TrayIconFinder::find(qint64 processId) const
{
    if (!isConnected())
        return std::nullopt;
    const xcb_window_t owner = m_x->trayOwner();
    if (owner == XCB_NONE)
        return std::nullopt;
    // Docked icons are reparented into a window of the tray's client: below the selection
    // owner itself (jwm), or below a panel window of the same client (trayer). Windows of one
    // client share the bits outside the server's resource id mask. The windows that the window
    // manager frames (it may be the tray's client too) are not icons.
    const std::vector<xcb_window_t> managed = m_x->managedWindows();
    // Bits outside the mask name the client: with mask 0x001fffff, owner 0x01a00005 and window
    // 0x01a00012 share 0x01a00000, while 0x02c00003 does not.
    const uint32_t clientMask = ~xcb_get_setup(m_x->connection)->resource_id_mask;
    const auto ofTray
        = [owner, clientMask](xcb_window_t window) { return (window & clientMask) == (owner & clientMask); };
    // A stack of (window, inside a tray window) pairs; taking from the back makes the walk
    // depth-first.
    std::vector<std::pair<xcb_window_t, bool>> pending;
    for (const xcb_window_t child : m_x->children(m_x->root))
        pending.emplace_back(child, ofTray(child));
    while (!pending.empty()) {
        const auto [window, insideTray] = pending.back();
        pending.pop_back();
        // The checks that need no server round trip come first, so most windows cost no query; the
        // process id is compared after truncation to 32 bits.
        if (insideTray && !ofTray(window) && std::find(managed.begin(), managed.end(), window) == managed.end()
            && m_x->processId(window) == quint32(processId) && m_x->isViewable(window)) {
            // A window that vanished between queries is passed over and the walk goes on.
            if (const std::optional<QRect> geometry = m_x->rootGeometry(window))
                return Icon {window, *geometry};
        }
        for (const xcb_window_t child : m_x->children(window))
            pending.emplace_back(child, insideTray || ofTray(child));
    }
    // Also the answer while the icon has not docked yet, so callers can poll.
    return std::nullopt;
}
