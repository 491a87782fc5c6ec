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
    // Sends `shortcut`. False when the key events could not be created; nothing was sent then.
    virtual QCoro::Task<bool> sendPaste(PasteShortcut shortcut) = 0;
};
