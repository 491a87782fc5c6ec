#pragma once

#include "PasteShortcut.h"

#include <QCoroTask>

// Synthesizes the paste keystroke into whichever window has the keyboard focus.
class PasteKeystroke
{
public:
    virtual ~PasteKeystroke() = default;

    // Whether this session lets the application synthesize input at all.
    virtual bool canSynthesizeInput() const = 0;
    // Sends `shortcut` to a window that matches its letter key as `keyMatch` says. False when the
    // key events could not be created; nothing was sent then.
    virtual QCoro::Task<bool> sendPaste(PasteShortcut shortcut, PasteKeyMatch keyMatch) = 0;
};
