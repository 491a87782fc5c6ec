#pragma once

#include "platform/keygrab/GlobalKeyGrab.h"
#include "platform/keygrab/KeyCodes.h"

#include <QByteArray>
#include <QMetaType>
#include <QString>

#include <optional>

// One keyboard shortcut: a key code (the layout-independent key position of KeyCodes) and the
// modifier keys that must be held. Stored as JSON {"keyCode": 49, "modifiers": 786432}.
struct AppShortcut
{
    // Modifier bits; every other bit is ignored when a key press is matched.
    static constexpr quint64 shift = KeyCodes::shiftModifier;
    static constexpr quint64 control = KeyCodes::controlModifier;
    static constexpr quint64 option = KeyCodes::optionModifier;
    static constexpr quint64 command = KeyCodes::commandModifier;

    quint16 keyCode = 0;
    quint64 modifiers = 0;

    static const AppShortcut defaultStart; // ⌃⌥Space
    static const AppShortcut defaultStop; // Space
    static const AppShortcut defaultCancel; // Esc
    static const AppShortcut defaultReset; // ⌃R

    // The shortcut in glyphs: modifiers in the order ⌃⌥⇧⌘, then the key name. What the user
    // sees is written by shortcutText() (ShortcutKeySequence.h), in this desktop's words.
    QString displayString() const;

    // Compact JSON with the members "keyCode" and "modifiers".
    QByteArray toJson() const;
    // Both members are required: "keyCode" an integer 0–65535, "modifiers" a non-negative integer.
    // Anything else (other members aside) is unreadable.
    static std::optional<AppShortcut> fromJson(const QByteArray &json);

    KeyChord chord() const { return {keyCode, modifiers}; }

    friend bool operator==(const AppShortcut &, const AppShortcut &) = default;
};

Q_DECLARE_METATYPE(AppShortcut)
