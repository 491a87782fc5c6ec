/*
 * Sends a _NET_WM_PING to the focused top-level window over a private XCB connection, then polls
 * that connection for the matching answer. The constructor finds the target by walking up from the
 * input focus to the first window with WM_PROTOCOLS. It sends nothing if that window lacks
 * _NET_WM_PING or a connection fails. Otherwise it selects structure events on the root window so
 * the answer is delivered, and tags the ping with a token. answered drains pending events without
 * blocking and latches true once an answer carrying the same token and window arrives.
 */
#include "X11ClientPing.h"

#include "platform/x11/X11Connection.h"
#include "platform/x11/XcbReply.h"

namespace {

// The top-level window of the focused application, when it answers pings; none otherwise.
xcb_window_t focusedWindowAnsweringPings()
{
    xcb_connection_t *connection = X11Connection::connection();
    if (!connection)
        return XCB_NONE;
    XcbReply<xcb_get_input_focus_reply_t> focus(
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    const xcb_window_t root = X11Connection::rootWindow();
    const xcb_atom_t protocolsAtom = X11Connection::atom("WM_PROTOCOLS");
    const xcb_atom_t pingAtom = X11Connection::atom("_NET_WM_PING");
    // A failed focus query leaves no window, so no ping is sent.
    xcb_window_t window = focus ? focus->focus : XCB_NONE;
    // The focus may be on a child of the top-level window; the top-level one names its protocols.
    while (window != XCB_NONE && window != XCB_INPUT_FOCUS_POINTER_ROOT && window != root) {
        const QList<xcb_atom_t> protocols = X11Connection::atomListProperty(window, protocolsAtom);
        // The first window that lists protocols decides; one that lists them without _NET_WM_PING
        // yields no window instead of climbing further.
        if (!protocols.isEmpty())
            return protocols.contains(pingAtom) ? window : XCB_NONE;
        XcbReply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr));
        // A failed tree query ends the walk.
        window = tree ? tree->parent : XCB_NONE;
    }
    return XCB_NONE;
}

} // namespace

X11ClientPing::X11ClientPing()
{
    const xcb_window_t window = focusedWindowAnsweringPings();
    if (window == XCB_NONE)
        return;
    // A separate connection lets answered drain events without taking any from the shared one.
    m_connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(m_connection))
        return;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    // Answers go to the root window, to those who listen to changes of the root window itself
    // (Qt sends its answers there) or of its children (GTK's go to both).
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(m_connection, root, XCB_CW_EVENT_MASK, &mask);

    // Each ping gets a new token, so an answer to an earlier ping is not taken for this one.
    static uint32_t nextToken = 1;
    m_token = nextToken++;
    xcb_client_message_event_t ping = {};
    ping.response_type = XCB_CLIENT_MESSAGE;
    ping.format = 32;
    ping.window = window;
    ping.type = X11Connection::atom("WM_PROTOCOLS");
    ping.data.data32[0] = X11Connection::atom("_NET_WM_PING");
    // The ping's timestamp slot carries the token, and the client echoes it back in its answer.
    ping.data.data32[1] = m_token;
    ping.data.data32[2] = window;
    // With an event mask of 0, the event goes to the client that created the window.
    xcb_send_event(m_connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&ping));
    // Flushed so the ping leaves at once instead of waiting in the output buffer.
    xcb_flush(m_connection);
    // Set last, so sent() is true only once a ping has actually gone out.
    m_window = window;
}

X11ClientPing::~X11ClientPing()
{
    if (m_connection)
        xcb_disconnect(m_connection);
}

bool X11ClientPing::answered()
{
    // A latched answer stays true; with no ping sent there is nothing to wait for, and the result
    // stays false.
    if (m_answered || !sent())
        return m_answered;
    const xcb_atom_t protocolsAtom = X11Connection::atom("WM_PROTOCOLS");
    const xcb_atom_t pingAtom = X11Connection::atom("_NET_WM_PING");
    while (XcbReply<xcb_generic_event_t> event {xcb_poll_for_event(m_connection)}) {
        // The top bit marks events sent by a client, as the answer is, so it is masked off before
        // the type is compared.
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
            continue;
        const auto *message = reinterpret_cast<const xcb_client_message_event_t *>(event.get());
        if (message->type == protocolsAtom && message->format == 32 && message->data.data32[0] == pingAtom
            && message->data.data32[1] == m_token && message->data.data32[2] == m_window)
            m_answered = true;
    }
    return m_answered;
}
