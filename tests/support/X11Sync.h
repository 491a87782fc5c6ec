#pragma once

// Waits for the X server and the window manager in place of fixed sleeps. Each function returns
// false if what it waits for did not come within a generous deadline.
namespace X11Sync {

// Returns once this process has dispatched every event the X server sent it before the call,
// and has run what those events posted (queued calls, zero timers).
bool dispatchEarlierEvents();

// Returns once the window manager has handled every request and event that reached the X server
// before the call: it answers a _NET_REQUEST_FRAME_EXTENTS for a fresh window, which it handles
// after everything it was sent earlier.
bool windowManagerCaughtUp();

} // namespace X11Sync
