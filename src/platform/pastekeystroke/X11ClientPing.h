#pragma once

#include <xcb/xcb.h>

#include <cstdint>

// Tells when the application with the keyboard focus has handled the events sent to it so far.
//
// It sends a _NET_WM_PING to the focused top-level window; an application reads its events in
// order, so its answer comes after it has handled every event that reached it before the ping.
// Applications that do not announce _NET_WM_PING get no ping, and the answer never comes.
// The ping and its answer go through a connection of its own, which listens to the root window
// where answers are sent, with both masks that applications send them with.
class X11ClientPing
{
public:
    X11ClientPing();
    ~X11ClientPing();
    X11ClientPing(const X11ClientPing &) = delete;
    X11ClientPing &operator=(const X11ClientPing &) = delete;

    // Whether the ping was sent.
    bool sent() const { return m_window != XCB_NONE; }
    // Whether the answer has come; reads what has arrived without waiting.
    bool answered();

private:
    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_window = XCB_NONE;
    uint32_t m_token = 0;
    bool m_answered = false;
};
