#pragma once

#include "InputControlTrust.h"

// Trusted on an X11 display that offers the XTEST extension; never on a session without X11.
class X11InputControlTrust : public InputControlTrust
{
public:
    bool isTrusted() const override;
};
