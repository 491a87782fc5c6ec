#pragma once

#include <QList>

#include <xcb/xcb.h>

#include <cstdint>

// The key events of one synthesized keystroke, sent to the X server together through XTEST:
// nothing goes out until `send`, which also releases every key still pressed, so every path out
// of a keystroke leaves the keyboard as it found it.
//
// The events come from the keyboard device that the core keyboard follows now (see
// coreKeyboardSource), so that the core keyboard never switches devices for them; from the
// server's XTEST keyboard where that device is not known.
class X11SyntheticKeys
{
public:
    explicit X11SyntheticKeys(xcb_connection_t *connection);
    ~X11SyntheticKeys() { send(); }
    X11SyntheticKeys(const X11SyntheticKeys &) = delete;
    X11SyntheticKeys &operator=(const X11SyntheticKeys &) = delete;

    void press(xcb_keycode_t keycode);
    void release(xcb_keycode_t keycode);
    // Releases a key that the user holds, so that it does not change the shortcut.
    void releaseHeld(xcb_keycode_t keycode) { queue(false, keycode); }

    // Releases what is still pressed and sends the events; true when the server took them all.
    bool send();

private:
    void queue(bool press, xcb_keycode_t keycode);

    xcb_connection_t *m_connection;
    // The XInput id of the device the events come from, and the first event code of the XInput
    // extension; both 0 for the XTEST keyboard.
    uint8_t m_device = 0;
    uint8_t m_inputFirstEvent = 0;
    QList<xcb_keycode_t> m_pressed;
    QList<xcb_void_cookie_t> m_cookies;
};
