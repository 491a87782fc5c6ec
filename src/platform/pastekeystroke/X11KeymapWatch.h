#pragma once

#include <xcb/xcb.h>

#include <cstdint>

// Tells whether anyone has changed the keyboard mapping of one key since a given moment: a new
// keymap (setxkbmap, a desktop's keyboard settings) or new symbols, actions or modifiers for that
// key (xmodmap). Changes to other keys do not count.
//
// It listens on a connection of its own to the XKB events of the core keyboard. Switching
// between the keyboards behind the core keyboard (a physical one and the XTEST one) is reported
// by the server as a new keyboard, though the mapping stays as it was; such a switch does not
// count as a change. A locked group is no change of the mapping either.
class X11KeymapWatch
{
public:
    explicit X11KeymapWatch(xcb_keycode_t key);
    ~X11KeymapWatch();
    X11KeymapWatch(const X11KeymapWatch &) = delete;
    X11KeymapWatch &operator=(const X11KeymapWatch &) = delete;

    // Whether the server reports keyboard changes to this watch at all.
    bool watching() const { return m_firstEvent != 0; }
    // Forgets every change made so far, so that only later ones count; for a change of the
    // caller's own, made (and waited for) before the call.
    void startFromHere();
    // Whether the key's mapping has changed since `startFromHere`; reads what has arrived
    // without waiting.
    bool keyChanged();

private:
    bool takeArrivedEvents();
    bool touchesKey(const xcb_generic_event_t *event) const;

    xcb_connection_t *m_connection = nullptr;
    xcb_keycode_t m_key;
    uint8_t m_firstEvent = 0;
    bool m_changed = false;
};
