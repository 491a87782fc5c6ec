#pragma once

#include <QString>

// The desktop's clipboard (the CLIPBOARD selection on X11).
class Clipboard
{
public:
    virtual ~Clipboard() = default;

    // Drops whatever the clipboard held, in every format, and puts `text` on it as plain text.
    virtual void replaceWithText(const QString &text) = 0;
    virtual QString text() const = 0;
};
