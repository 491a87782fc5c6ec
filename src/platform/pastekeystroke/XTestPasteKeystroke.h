#pragma once

#include "PasteKeystroke.h"

#include <chrono>
#include <memory>

class Clipboard;

// The paste keystroke through the XTEST extension on Qt's X11 connection.
//
// Modifiers the user still holds would change the shortcut (a held Shift turns Ctrl+V into
// Ctrl+Shift+V), so it first waits, up to `releaseTimeout`, for every modifier key to be
// released. Modifiers still held after that which are not part of the shortcut are released;
// of the shortcut's own modifiers only the missing ones are pressed. Every key it presses is
// released again on every path.
//
// The shortcut's key is found by its symbol in the keyboard layout in force; where that layout
// has no such key, a layout group is locked or a spare key bound for the keystroke (see
// X11SymbolKey), and that change is kept until the target has fetched the text from `clipboard`
// (or `takeTimeout` has passed), then undone.
class XTestPasteKeystroke : public PasteKeystroke
{
public:
    explicit XTestPasteKeystroke(std::shared_ptr<Clipboard> clipboard,
        std::chrono::milliseconds releaseTimeout = std::chrono::milliseconds(1000),
        std::chrono::milliseconds pollInterval = std::chrono::milliseconds(20));

    bool canSynthesizeInput() const override;
    QCoro::Task<bool> sendPaste(PasteShortcut shortcut) override;

private:
    std::shared_ptr<Clipboard> m_clipboard;
    std::chrono::milliseconds m_takeTimeout {2000};
    std::chrono::milliseconds m_releaseTimeout;
    std::chrono::milliseconds m_pollInterval;
};
