#pragma once

#include "GlobalKeyGrab.h"

// Passive key grabs on the X11 root window through Qt's own connection. Each chord is grabbed in
// asynchronous mode with every combination of the lock modifiers (Caps Lock, Num Lock, Scroll
// Lock), so a lock never prevents a match and a busy main thread never freezes the keyboard. The
// grabbed presses are read from Qt's event stream by a native event filter; the grabs are renewed
// after a change of the keyboard mapping.
class X11GlobalKeyGrab : public GlobalKeyGrab
{
public:
    std::unique_ptr<KeyGrabSession> open(KeyGrabHandlers handlers) override;
};
