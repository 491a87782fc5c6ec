#pragma once

#include "platform/keygrab/GlobalKeyGrab.h"

#include <functional>
#include <memory>

// What a key monitor asks of its owner, for each key press that reaches one of the application's
// windows (key code and four modifier bits as in KeyCodes).
struct KeyMonitorHandlers
{
    // Whether `keyDown` would consume the press; must not act. Asked before the window's own
    // shortcuts see the press.
    std::function<bool(KeyChord chord)> wouldConsume;
    // Handles the press; true consumes it, so that the window never receives it.
    std::function<bool(KeyChord chord)> keyDown;
};

// Watches the key presses that reach the application's own windows.
class KeyMonitor
{
public:
    // A registered monitor; destroying it removes the monitor.
    class Registration
    {
    public:
        virtual ~Registration() = default;
    };

    virtual ~KeyMonitor() = default;

    // Adds a monitor, or returns nothing when none can be added.
    virtual std::unique_ptr<Registration> addKeyDownMonitor(KeyMonitorHandlers handlers) = 0;
};
