#pragma once

#include "platform/core/Result.h"

// Whether the application starts when the user logs in. The registration is the system's
// record, not a setting of the application: every reader sees the same state.
class LoginItem
{
public:
    virtual ~LoginItem() = default;

    virtual bool isEnabled() const = 0;
    // Registers (true) or unregisters (false) the application. Asking for the state that
    // already holds succeeds without a change.
    virtual Status setEnabled(bool enabled) = 0;
};
