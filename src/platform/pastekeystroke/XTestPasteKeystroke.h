#pragma once

#include "PasteKeystroke.h"

#include <chrono>

// The paste keystroke through the XTEST extension on Qt's X11 connection.
//
// Modifiers the user still holds would change the shortcut (a held Shift turns Ctrl+V into
// Ctrl+Shift+V), so it first waits, up to `releaseTimeout`, for every modifier key to be
// released. Modifiers still held after that which are not part of the shortcut are released;
// of the shortcut's own modifiers only the missing ones are pressed. Every key it presses is
// released again on every path.
class XTestPasteKeystroke : public PasteKeystroke
{
public:
    explicit XTestPasteKeystroke(std::chrono::milliseconds releaseTimeout = std::chrono::milliseconds(1000),
        std::chrono::milliseconds pollInterval = std::chrono::milliseconds(20));

    bool canSynthesizeInput() const override;
    QCoro::Task<bool> sendPaste(PasteShortcut shortcut) override;

private:
    std::chrono::milliseconds m_releaseTimeout;
    std::chrono::milliseconds m_pollInterval;
};
