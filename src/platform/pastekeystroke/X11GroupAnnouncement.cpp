#include "X11GroupAnnouncement.h"

#include "platform/x11/XcbReply.h"

#include <xkbcommon/xkbcommon-x11.h>

// xcb/xkb.h names a struct member `explicit`.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

namespace {

// The bits of the groups-wrap control that say how a group out of range is brought back.
constexpr uint8_t groupsWrapRule = 0xc0;

} // namespace

void announceKeyboardGroup(xcb_connection_t *connection)
{
    if (!xkb_x11_setup_xkb_extension(connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
            XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr))
        return;
    const auto stateCookie = xcb_xkb_get_state(connection, XCB_XKB_ID_USE_CORE_KBD);
    const auto controlsCookie = xcb_xkb_get_controls(connection, XCB_XKB_ID_USE_CORE_KBD);
    XcbReply<xcb_xkb_get_state_reply_t> state(xcb_xkb_get_state_reply(connection, stateCookie, nullptr));
    XcbReply<xcb_xkb_get_controls_reply_t> controls(xcb_xkb_get_controls_reply(connection, controlsCookie, nullptr));
    if (!state || !controls || state->group == 0 || controls->numGroups < 2
        || (controls->groupsWrap & groupsWrapRule) != XCB_XKB_GROUPS_WRAP_WRAP_INTO_RANGE)
        return;
    const auto turn = static_cast<int16_t>(controls->numGroups);
    for (const int16_t latch : {turn, static_cast<int16_t>(-turn)}) {
        xcb_xkb_latch_lock_state(connection, XCB_XKB_ID_USE_CORE_KBD, 0, 0, 0, 0, 0, 1, static_cast<uint16_t>(latch));
    }
    // A round trip: both events have gone out before the caller goes on.
    XcbReply<xcb_get_input_focus_reply_t>(
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}
