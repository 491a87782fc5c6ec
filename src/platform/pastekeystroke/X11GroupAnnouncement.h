#pragma once

#include <xcb/xcb.h>

// Has the X server tell every client the keyboard's layout group in force, without changing it.
//
// A client that rebuilds its keyboard state when the keymap changes may start it over from the
// first group: Qt 5 does, and then reads keys in the first group until the next XKB state event
// (under us,ru with Russian active, the user types Latin letters). The server sends such an event
// only for a change of the state, so the group is latched on by a whole turn of the keyboard's
// groups and back at once: with groups that wrap around (XKB's rule unless a keymap says
// otherwise) neither step moves the group any key reads, nor what a layout indicator shows, yet
// each is a change that the server reports with the group in force.
//
// Nothing is sent while the first group is in force (a client starting over is right then), with
// a single group, or where the keymap clamps or redirects groups out of range instead of wrapping
// them, since a latch could move the group there.
void announceKeyboardGroup(xcb_connection_t *connection);
