#pragma once

#include "PasteKeystroke.h"

#include <QObject>

#include <chrono>
#include <memory>

class Clipboard;
class X11SymbolKey;

// The paste keystroke through the XTEST extension on Qt's X11 connection.
//
// Modifiers the user still holds would change the shortcut (a held Shift turns Ctrl+V into
// Ctrl+Shift+V), so it first waits, up to `releaseTimeout`, for every modifier key to be
// released. Modifiers still held after that which are not part of the shortcut are released;
// of the shortcut's own modifiers only the missing ones are pressed. Every key it presses is
// released again on every path.
//
// The shortcut's key is found by its symbol in the keyboard layout in force; where that layout
// has no such key, it is the key at the symbol's place for a window that matches shortcuts by
// the place, else a spare key code bound to the symbol for the keystroke (see X11SymbolKey). The
// target reads the key's symbols when it handles the key press, so a binding is kept until the
// target has fetched the text from `clipboard`, or has answered a ping sent after the key (see
// X11ClientPing), or `takeTimeout` has passed; then it is undone. It is undone as well when the
// application quits, and when this object goes first.
//
// The key events of one keystroke go to the server at once, so that no key of the user's comes
// between them and turns into part of the shortcut (a second paste, or Ctrl plus a letter). They
// come from the keyboard device the user typed on last, so that the core keyboard does not switch
// devices for them (see coreKeyboardSource).
class XTestPasteKeystroke : public PasteKeystroke
{
public:
    explicit XTestPasteKeystroke(std::shared_ptr<Clipboard> clipboard,
        std::chrono::milliseconds releaseTimeout = std::chrono::milliseconds(1000),
        std::chrono::milliseconds pollInterval = std::chrono::milliseconds(20));

    ~XTestPasteKeystroke() override;
    XTestPasteKeystroke(const XTestPasteKeystroke &) = delete;
    XTestPasteKeystroke &operator=(const XTestPasteKeystroke &) = delete;

    bool canSynthesizeInput() const override;
    QCoro::Task<bool> sendPaste(PasteShortcut shortcut, PasteKeyMatch keyMatch) override;
    // Puts back, at once, a key bound for a paste that is still waiting for its target.
    void restoreKeyboard();

private:
    // The key of the last paste, while its binding (if any) is in force, and how many pastes
    // have been sent so far.
    std::unique_ptr<X11SymbolKey> m_key;
    quint64 m_pastes = 0;
    QObject m_quitContext;
    // Expires with this object, for a paste waiting for its target to notice.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
    std::shared_ptr<Clipboard> m_clipboard;
    std::chrono::milliseconds m_takeTimeout {2000};
    std::chrono::milliseconds m_releaseTimeout;
    std::chrono::milliseconds m_pollInterval;
};
