#pragma once

#include <QList>

#include <xcb/xcb.h>

#include <cstdint>

// The X server's own keyboard device (Xvfb's), typed on as a user's hands would. xdotool's keys
// and the application's come from the server's XTEST keyboard instead; the core keyboard follows
// whichever of its devices sent the last key, and each switch is a new keyboard to every client.
// The keys are sent through XTEST all the same, addressed to this device.
class SessionKeyboard
{
public:
    SessionKeyboard();

    // Whether the server has such a device beside its XTEST keyboard.
    bool found() const { return m_device != 0; }
    // Presses and releases each key in turn; true when the server took them all.
    bool type(const QList<xcb_keycode_t> &keycodes) const;

private:
    uint8_t m_device = 0;
    uint8_t m_firstEvent = 0;
};
