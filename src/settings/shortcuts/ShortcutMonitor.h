#pragma once

#include "platform/keymonitor/KeyMonitor.h"

#include <QObject>

#include <array>
#include <functional>
#include <memory>

// While a shortcut recorder captures, watches the key presses that reach the application's
// windows and takes the next one: modifier keys alone pass on, Escape cancels, any other key
// becomes the new shortcut with the modifiers held (Command, Option, Control, Shift). A taken
// press is consumed at once, before any window or window shortcut sees it; the action runs on
// the next turn of the event loop.
class ShortcutMonitor : public QObject
{
    Q_OBJECT
public:
    using KeyAction = std::function<void(quint16 keyCode, quint64 modifiers)>;
    using CancelAction = std::function<void()>;

    // The key codes of the keys that only modify others (right Command, Command, Shift, Caps
    // Lock, Option, Control, right Shift, right Option, right Control, Function).
    static constexpr std::array<quint16, 10> modifierKeyCodes {54, 55, 56, 57, 58, 59, 60, 61, 62, 63};
    static constexpr quint16 escapeKeyCode = 53;

    // Watches through `keyMonitor`; the application-wide event filter when none is given.
    explicit ShortcutMonitor(std::shared_ptr<KeyMonitor> keyMonitor = nullptr, QObject *parent = nullptr);
    // Removes the monitor, if installed.
    ~ShortcutMonitor() override;

    // Replaces any installed monitor by one that hands its presses to the two actions.
    void startMonitoring(KeyAction keyAction, CancelAction cancelAction);
    void stopMonitoring();
    bool isMonitoring() const { return m_token != nullptr; }

    // What the monitor does with one press: true when it is consumed (the action is then
    // queued), false when it passes on.
    bool handleRecorderKeyDown(KeyChord chord, const KeyAction &keyAction, const CancelAction &cancelAction);
    static bool isModifierKey(quint16 keyCode);

private:
    std::shared_ptr<KeyMonitor> m_keyMonitor;
    std::unique_ptr<KeyMonitor::Registration> m_token;
};
