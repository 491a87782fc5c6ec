#include "TrayIconFinder.h"

#include "platform/x11/XcbReply.h"

#include <QByteArray>

#include <xcb/xcb.h>

#include <vector>

struct TrayIconFinder::Connection
{
    xcb_connection_t *connection = nullptr;
    xcb_window_t root = XCB_NONE;
    xcb_atom_t traySelection = XCB_NONE;
    xcb_atom_t processIdAtom = XCB_NONE;

    ~Connection()
    {
        if (connection)
            xcb_disconnect(connection);
    }

    xcb_atom_t atom(const QByteArray &name) const
    {
        const XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, false, name.size(), name.constData()), nullptr));
        return reply ? reply->atom : XCB_NONE;
    }

    xcb_window_t trayOwner() const
    {
        const XcbReply<xcb_get_selection_owner_reply_t> reply(
            xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, traySelection), nullptr));
        return reply ? reply->owner : XCB_NONE;
    }

    std::vector<xcb_window_t> children(xcb_window_t window) const
    {
        const XcbReply<xcb_query_tree_reply_t> reply(
            xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr));
        if (!reply)
            return {};
        const xcb_window_t *first = xcb_query_tree_children(reply.get());
        return std::vector<xcb_window_t>(first, first + xcb_query_tree_children_length(reply.get()));
    }

    std::optional<quint32> processId(xcb_window_t window) const
    {
        const XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            connection, xcb_get_property(connection, false, window, processIdAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr));
        if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
            return std::nullopt;
        return *static_cast<const quint32 *>(xcb_get_property_value(reply.get()));
    }

    bool isViewable(xcb_window_t window) const
    {
        const XcbReply<xcb_get_window_attributes_reply_t> reply(
            xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr));
        return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    }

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
    int screenNumber = 0;
    xcb_connection_t *connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return;
    }
    m_x->connection = connection;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    m_x->root = screens.data ? screens.data->root : XCB_NONE;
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
    return isConnected() && m_x->trayOwner() != XCB_NONE;
}

std::optional<TrayIconFinder::Icon> TrayIconFinder::find(qint64 processId) const
{
    if (!isConnected())
        return std::nullopt;
    const xcb_window_t owner = m_x->trayOwner();
    if (owner == XCB_NONE)
        return std::nullopt;
    // Docked icons are reparented below the tray's window, possibly through a wrapper.
    std::vector<xcb_window_t> pending = m_x->children(owner);
    while (!pending.empty()) {
        const xcb_window_t window = pending.back();
        pending.pop_back();
        if (m_x->processId(window) == quint32(processId) && m_x->isViewable(window)) {
            if (const std::optional<QRect> geometry = m_x->rootGeometry(window))
                return Icon {window, *geometry};
        }
        const std::vector<xcb_window_t> below = m_x->children(window);
        pending.insert(pending.end(), below.begin(), below.end());
    }
    return std::nullopt;
}
