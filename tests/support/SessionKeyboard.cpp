/*
 * Finds the X server's own slave keyboard through XInput on a connection of its own, then fakes
 * keys with XTEST addressed to that device. The constructor reads XInput's first event code from
 * Qt's connection, along with the device id. type sends a press and a release for each key code
 * and then checks each request for an error.
 */
#include "SessionKeyboard.h"

#include "platform/x11/X11Connection.h"
#include "platform/x11/XcbReply.h"

#include <QByteArray>

#include <xcb/xinput.h>
#include <xcb/xtest.h>

#include <memory>

namespace {

struct ConnectionClose
{
    // Lets unique_ptr close the separate connection on every return.
    void operator()(xcb_connection_t *connection) const { xcb_disconnect(connection); }
};

// The first slave keyboard of the core keyboard that is not an XTEST device; 0 when none.
uint8_t ownKeyboardDevice()
{
    // A connection of its own, which asks for the XInput version it reads.
    const std::unique_ptr<xcb_connection_t, ConnectionClose> connection(xcb_connect(nullptr, nullptr));
    // xcb_connect always gives a connection object, so a failure shows only through this check.
    if (xcb_connection_has_error(connection.get()))
        return 0;
    // XI2 requests need the client's version declared first; the reply is not used otherwise.
    XcbReply<xcb_input_xi_query_version_reply_t> version(xcb_input_xi_query_version_reply(
        connection.get(), xcb_input_xi_query_version(connection.get(), 2, 0), nullptr));
    XcbReply<xcb_input_xi_query_device_reply_t> devices(xcb_input_xi_query_device_reply(
        connection.get(), xcb_input_xi_query_device(connection.get(), XCB_INPUT_DEVICE_ALL), nullptr));
    if (!version || !devices)
        return 0;
    for (auto device = xcb_input_xi_query_device_infos_iterator(devices.get()); device.rem > 0;
         xcb_input_xi_device_info_next(&device)) {
        const QByteArray name(
            xcb_input_xi_device_info_name(device.data), xcb_input_xi_device_info_name_length(device.data));
        if (device.data->type == XCB_INPUT_DEVICE_TYPE_SLAVE_KEYBOARD && device.data->enabled
            && !name.contains("XTEST"))
            return static_cast<uint8_t>(device.data->deviceid);
    }
    return 0;
}

} // namespace

SessionKeyboard::SessionKeyboard()
{
    xcb_connection_t *connection = X11Connection::connection();
    const xcb_query_extension_reply_t *input = connection ? xcb_get_extension_data(connection, &xcb_input_id) : nullptr;
    if (!input || !input->present)
        return;
    // XInput event codes are offsets from this base, so type adds it to the device key press and
    // release kinds.
    m_firstEvent = input->first_event;
    m_device = ownKeyboardDevice();
}

bool SessionKeyboard::type(const QList<xcb_keycode_t> &keycodes) const
{
    xcb_connection_t *connection = X11Connection::connection();
    if (!found() || !connection)
        return false;
    QList<xcb_void_cookie_t> cookies;
    for (const xcb_keycode_t keycode : keycodes) {
        for (const uint8_t type : {XCB_INPUT_DEVICE_KEY_PRESS, XCB_INPUT_DEVICE_KEY_RELEASE}) {
            // Checked requests let xcb_request_check report each one's error; the last argument
            // aims the event at m_device.
            cookies.append(xcb_test_fake_input_checked(connection, static_cast<uint8_t>(m_firstEvent + type), keycode,
                XCB_CURRENT_TIME, XCB_NONE, 0, 0, m_device));
        }
    }
    bool typed = true;
    for (const xcb_void_cookie_t cookie : std::as_const(cookies)) {
        if (XcbReply<xcb_generic_error_t>(xcb_request_check(connection, cookie)))
            typed = false;
    }
    return typed;
}
