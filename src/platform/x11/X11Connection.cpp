/*
 * Gives the rest of the program Qt's own xcb connection and small synchronous helpers on it, each
 * of which returns an empty value when there is no connection. Every property read goes through
 * the local property() helper, which makes a blocking get-property round trip and hands back a
 * reply that frees itself. The typed readers then check the reply's format and size before reading
 * it. Atoms are interned once per name and cached for the rest of the process.
 */
#include "X11Connection.h"

#include "XcbReply.h"

#include <QGuiApplication>
#include <QHash>

#include <algorithm>
#include <iterator>
#include <optional>

xcb_connection_t *X11Connection::connection()
{
    // qGuiApp is null before the application object exists, and nativeInterface gives null when
    // the platform is not X11; either case yields a null connection.
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t X11Connection::rootWindow()
{
    xcb_connection_t *c = connection();
    if (!c)
        return XCB_NONE;
    // Only the first screen of the setup is used.
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

xcb_atom_t X11Connection::atom(const char *name)
{
    static QHash<QByteArray, xcb_atom_t> cache;
    const QByteArray key(name);
    if (auto it = cache.constFind(key); it != cache.constEnd())
        return *it;
    xcb_connection_t *c = connection();
    if (!c)
        return XCB_NONE;
    // Passing 0 for only_if_exists makes the server create the atom when it does not exist yet;
    // this is a blocking round trip.
    XcbReply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(key.size()), key.constData()), nullptr));
    const xcb_atom_t result = reply ? reply->atom : XCB_NONE;
    // Only real atoms are cached, so a failed lookup is tried again on the next call.
    if (result != XCB_NONE)
        cache.insert(key, result);
    return result;
}

namespace {

// The length counts 32-bit units from offset 0, and the property is not deleted; a missing
// connection, window or atom gives a null reply.
XcbReply<xcb_get_property_reply_t> property(xcb_window_t window, xcb_atom_t property, xcb_atom_t type, uint32_t length)
{
    xcb_connection_t *c = X11Connection::connection();
    if (!c || window == XCB_NONE || property == XCB_NONE)
        return nullptr;
    return XcbReply<xcb_get_property_reply_t>(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, length), nullptr));
}

} // namespace

QList<xcb_atom_t> X11Connection::atomListProperty(xcb_window_t window, xcb_atom_t prop)
{
    // Reads at most 1024 atoms (4096 bytes); a longer list comes back cut short.
    const auto reply = property(window, prop, XCB_ATOM_ATOM, 1024);
    if (!reply || reply->format != 32)
        return {};
    const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply.get()));
    // The value length is in bytes, so with format 32, for example, 12 bytes give 3 atoms.
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    return QList<xcb_atom_t>(atoms, atoms + count);
}

std::optional<uint32_t> X11Connection::cardinalProperty(xcb_window_t window, xcb_atom_t prop, xcb_atom_t type)
{
    const auto reply = property(window, prop, type, 1);
    // An absent property comes back with format 0, so it fails the check here as well.
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
        return std::nullopt;
    return *static_cast<const uint32_t *>(xcb_get_property_value(reply.get()));
}

QByteArray X11Connection::byteProperty(xcb_window_t window, xcb_atom_t prop, xcb_atom_t type)
{
    // 4096 units of four bytes allow up to 16384 bytes of text.
    const auto reply = property(window, prop, type, 4096);
    if (!reply || reply->format != 8)
        return {};
    return QByteArray(
        static_cast<const char *>(xcb_get_property_value(reply.get())), xcb_get_property_value_length(reply.get()));
}

void X11Connection::sendToRootWindow(xcb_window_t window, xcb_atom_t type, const std::array<uint32_t, 5> &data)
{
    xcb_connection_t *c = connection();
    if (!c)
        return;
    // Zero-initialised, so the sequence and any unused fields are sent as 0.
    xcb_client_message_event_t message = {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = type;
    std::copy(data.begin(), data.end(), std::begin(message.data.data32));
    // Without propagation, the substructure masks deliver the message to whatever selects redirect
    // or notify on the root, which is the window manager; nothing is flushed here.
    xcb_send_event(c, 0, rootWindow(), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
        reinterpret_cast<const char *>(&message));
}
