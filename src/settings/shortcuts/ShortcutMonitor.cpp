/*
 * Watches key presses for a shortcut recorder through a KeyMonitor. startMonitoring registers a
 * single key-down handler and keeps its registration token; resetting the token removes the
 * handler. The handler passes modifier-only presses on and consumes every other press. It defers
 * the cancel or key action with a zero-delay timer, so the action runs after the key event has
 * been handled.
 */
#include "ShortcutMonitor.h"

#include "platform/keygrab/KeyCodes.h"
#include "platform/keymonitor/QtKeyMonitor.h"

#include <QTimer>

#include <algorithm>

ShortcutMonitor::ShortcutMonitor(std::shared_ptr<KeyMonitor> keyMonitor, QObject *parent)
    : QObject(parent)
    , m_keyMonitor(keyMonitor ? std::move(keyMonitor) : std::make_shared<QtKeyMonitor>())
{ }

ShortcutMonitor::~ShortcutMonitor()
{
    stopMonitoring();
}

bool ShortcutMonitor::isModifierKey(quint16 keyCode)
{
    return std::find(modifierKeyCodes.cbegin(), modifierKeyCodes.cend(), keyCode) != modifierKeyCodes.cend();
}

void ShortcutMonitor::startMonitoring(KeyAction keyAction, CancelAction cancelAction)
{
    // Stops first, so each ShortcutMonitor has at most one handler installed.
    stopMonitoring();
    KeyMonitorHandlers handlers;
    // Claimed before a window's own shortcuts (a QAction's Ctrl+Q) can fire on the press.
    handlers.wouldConsume = [](KeyChord chord) { return !isModifierKey(chord.keyCode); };
    handlers.keyDown = [this, keyAction = std::move(keyAction), cancelAction = std::move(cancelAction)](
                           KeyChord chord) { return handleRecorderKeyDown(chord, keyAction, cancelAction); };
    m_token = m_keyMonitor->addKeyDownMonitor(std::move(handlers));
}

void ShortcutMonitor::stopMonitoring()
{
    m_token.reset();
}

bool ShortcutMonitor::handleRecorderKeyDown(
    KeyChord chord, const KeyAction &keyAction, const CancelAction &cancelAction)
{
    if (isModifierKey(chord.keyCode))
        return false;
    if (chord.keyCode == escapeKeyCode) {
        // Using this monitor as the context drops the queued call if the monitor is deleted before
        // it runs.
        QTimer::singleShot(0, this, [cancelAction] {
            if (cancelAction)
                cancelAction();
        });
        return true;
    }
    const quint16 keyCode = chord.keyCode;
    // Keeps only the modifier bits that shortcuts use and discards the others.
    const quint64 modifiers = chord.modifiers & KeyCodes::shortcutModifierMask;
    QTimer::singleShot(0, this, [keyAction, keyCode, modifiers] {
        if (keyAction)
            keyAction(keyCode, modifiers);
    });
    return true;
}
