#pragma once

#include <QtGlobal>
#include <qnamespace.h>

#include <optional>

class QKeyEvent;

// The one translation between the application's key codes and the keys of the keyboard.
//
// A key code names a key position independent of the layout, in the numbering of the stored
// shortcuts (Space 49, Escape 53, R 15, A 0, Return 36, F1 122, ...). Modifiers are the four bits
// below. X11 key codes are evdev codes + 8. The global key grab, the in-application key monitor and
// the shortcut recorder all translate through this table.
namespace KeyCodes {

constexpr quint64 shiftModifier = 0x20000;
constexpr quint64 controlModifier = 0x40000;
constexpr quint64 optionModifier = 0x80000;
constexpr quint64 commandModifier = 0x100000;
// The four bits that a shortcut can hold and that matching compares.
constexpr quint64 shortcutModifierMask = shiftModifier | controlModifier | optionModifier | commandModifier;

// The Linux evdev code of the key, if the keyboard has such a key.
std::optional<quint16> evdevCode(quint16 keyCode);
// The key code of the evdev code, if the table knows the key.
std::optional<quint16> fromEvdevCode(quint16 evdev);

// X11 key codes: evdev + 8.
std::optional<quint8> xKeycode(quint16 keyCode);
std::optional<quint16> fromXKeycode(quint32 xKeycode);

// The key code of a Qt key, for key events that carry no scan code (synthesized ones, as in
// QTest). Only keys that name one position on a US layout are known.
std::optional<quint16> fromQtKey(int key);

// The key code of a key event: its native scan code (an X11/XKB key code) when it has one, else
// its Qt key.
std::optional<quint16> fromKeyEvent(const QKeyEvent &event);

// The four modifier bits of a Qt modifier set (Meta, the Super key on X11, is command).
quint64 fromQtModifiers(Qt::KeyboardModifiers modifiers);

// The X11 modifier state of the four bits: command = Mod4 (Super), option = Mod1 (Alt),
// control = Control, shift = Shift; and back, ignoring every other bit of an X11 state.
quint16 xModifiers(quint64 modifiers);
quint64 fromXModifiers(quint32 state);

} // namespace KeyCodes
