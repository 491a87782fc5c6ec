#pragma once

#include <QString>

// The desktop's clipboard (the CLIPBOARD selection on X11), and the primary selection beside it.
class Clipboard
{
public:
    virtual ~Clipboard() = default;

    // Drops whatever the clipboard held, in every format, and puts `text` on it as plain text.
    virtual void replaceWithText(const QString &text) = 0;
    // Puts `text` on the primary selection (what X11 terminals paste with Shift+Insert) as plain
    // text. False where the desktop has no primary selection.
    virtual bool replaceSelectionWithText(const QString &text) = 0;
    virtual QString text() const = 0;
    // How often the text put on the clipboard or the primary selection has been fetched so far:
    // it grows when an application pastes it.
    virtual quint64 fetchCount() const = 0;
};
