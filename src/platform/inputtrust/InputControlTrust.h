#pragma once

// Whether the session lets the application take global key presses and synthesize input: the
// Linux counterpart of being trusted for accessibility.
class InputControlTrust
{
public:
    virtual ~InputControlTrust() = default;
    virtual bool isTrusted() const = 0;
};
