#include "X11KeymapWatch.h"

#include "platform/x11/XcbReply.h"

// xcb/xkb.h names a struct member `explicit`.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

namespace {

// The minor code of XkbSetMap, which the server names as the cause of a switch between the
// keyboards behind the core keyboard.
constexpr uint8_t setMapRequest = 9;

} // namespace

X11KeymapWatch::X11KeymapWatch(xcb_keycode_t key)
    : m_connection(xcb_connect(nullptr, nullptr))
    , m_key(key)
{
    if (xcb_connection_has_error(m_connection))
        return;
    XcbReply<xcb_xkb_use_extension_reply_t> extension(xcb_xkb_use_extension_reply(
        m_connection, xcb_xkb_use_extension(m_connection, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION), nullptr));
    const xcb_query_extension_reply_t *data = xcb_get_extension_data(m_connection, &xcb_xkb_id);
    if (!extension || !extension->supported || !data || !data->present)
        return;
    const uint16_t events = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY;
    const uint16_t mapParts = XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS | XCB_XKB_MAP_PART_MODIFIER_MAP
        | XCB_XKB_MAP_PART_EXPLICIT_COMPONENTS | XCB_XKB_MAP_PART_KEY_ACTIONS | XCB_XKB_MAP_PART_KEY_BEHAVIORS
        | XCB_XKB_MAP_PART_VIRTUAL_MODS | XCB_XKB_MAP_PART_VIRTUAL_MOD_MAP;
    XcbReply<xcb_generic_error_t> error(xcb_request_check(m_connection,
        xcb_xkb_select_events_checked(
            m_connection, XCB_XKB_ID_USE_CORE_KBD, events, 0, events, mapParts, mapParts, nullptr)));
    if (!error)
        m_firstEvent = data->first_event;
}

X11KeymapWatch::~X11KeymapWatch()
{
    xcb_disconnect(m_connection);
}

void X11KeymapWatch::startFromHere()
{
    if (!watching())
        return;
    // A round trip: every event the server sent before it has arrived.
    XcbReply<xcb_get_input_focus_reply_t>(
        xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    takeArrivedEvents();
    m_changed = false;
}

bool X11KeymapWatch::keyChanged()
{
    if (watching() && takeArrivedEvents())
        m_changed = true;
    return m_changed;
}

bool X11KeymapWatch::takeArrivedEvents()
{
    bool changed = false;
    while (XcbReply<xcb_generic_event_t> event {xcb_poll_for_event(m_connection)}) {
        if ((event->response_type & 0x7f) == m_firstEvent && touchesKey(event.get()))
            changed = true;
    }
    return changed;
}

bool X11KeymapWatch::touchesKey(const xcb_generic_event_t *event) const
{
    const auto *mapping = reinterpret_cast<const xcb_xkb_map_notify_event_t *>(event);
    if (mapping->xkbType == XCB_XKB_NEW_KEYBOARD_NOTIFY) {
        const auto *keyboard = reinterpret_cast<const xcb_xkb_new_keyboard_notify_event_t *>(event);
        return keyboard->requestMinor != setMapRequest;
    }
    if (mapping->xkbType != XCB_XKB_MAP_NOTIFY)
        return false;
    // New key types change how every key's symbols are read.
    if ((mapping->changed & XCB_XKB_MAP_PART_KEY_TYPES) != 0)
        return true;
    const auto covers = [this](unsigned first, unsigned count) { return m_key >= first && m_key < first + count; };
    return covers(mapping->firstKeySym, mapping->nKeySyms) || covers(mapping->firstKeyAct, mapping->nKeyActs)
        || covers(mapping->firstKeyBehavior, mapping->nKeyBehavior)
        || covers(mapping->firstKeyExplicit, mapping->nKeyExplicit)
        || covers(mapping->firstModMapKey, mapping->nModMapKeys)
        || covers(mapping->firstVModMapKey, mapping->nVModMapKeys);
}
