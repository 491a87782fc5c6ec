#pragma once

#include <QList>
#include <QString>

#include <xcb/xcb.h>

// The X keyboard as the user sees it: every key code's symbols (what `xmodmap -pke` prints) and
// the locked group. Two snapshots are equal when the user would type the same with them.
struct KeyboardState
{
    QList<xcb_keysym_t> symbols;
    int keysymsPerKeycode = 0;
    int lockedGroup = -1;

    // Reads the state from the X server on Qt's connection.
    static KeyboardState current();
    bool operator==(const KeyboardState &other) const = default;
    // The key codes whose symbols differ, and the groups, for failure messages.
    QString differencesTo(const KeyboardState &other) const;
};

// Locks `group` of the keyboard, as a group switch key of the user does.
void lockKeyboardGroup(int group);
// Whether a key types "v" in the group in force as the keymap stands.
bool activeGroupTypesV();

// A keyboard layout set with setxkbmap for the life of the object (or until `restore`), with
// one of its groups locked; the session's US layout comes back afterwards.
class KeyboardLayout
{
public:
    KeyboardLayout(const QString &layouts, int lockedGroup);
    ~KeyboardLayout();
    KeyboardLayout(const KeyboardLayout &) = delete;
    KeyboardLayout &operator=(const KeyboardLayout &) = delete;

    // Whether setxkbmap set the layout and the group is locked.
    bool ok() const { return m_ok; }
    void restore();

private:
    bool m_ok = false;
    bool m_restored = false;
};
