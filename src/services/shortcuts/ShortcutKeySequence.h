#pragma once

#include <QKeySequence>

struct AppShortcut;

// The key sequence that a menu shows for `shortcut`: control is Ctrl, option Alt, command Meta
// (the Super key). Empty when the shortcut's key has no Qt key.
QKeySequence shortcutKeySequence(const AppShortcut &shortcut);
