#pragma once

#include <QByteArray>
#include <QList>

#include <array>
#include <optional>

#include <xcb/xcb.h>

// Qt's own X11 connection, and small helpers on it. Every function returns an empty result
// outside an X11 session.
namespace X11Connection {

xcb_connection_t *connection();
xcb_window_t rootWindow();

// The atom of `name`, interned once and cached.
xcb_atom_t atom(const char *name);

QList<xcb_atom_t> atomListProperty(xcb_window_t window, xcb_atom_t property);
// The first 32-bit value of a CARDINAL or WINDOW property.
std::optional<uint32_t> cardinalProperty(xcb_window_t window, xcb_atom_t property, xcb_atom_t type);
QByteArray byteProperty(xcb_window_t window, xcb_atom_t property, xcb_atom_t type);

// Asks the window manager, by a client message to the root window, for the request `type`
// about `window`, with the request's five values. The caller flushes.
void sendToRootWindow(xcb_window_t window, xcb_atom_t type, const std::array<uint32_t, 5> &data);

} // namespace X11Connection
