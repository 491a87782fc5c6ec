#pragma once

#include <QKeySequence>
#include <QString>

struct AppShortcut;

// The key sequence of `shortcut`: control is Ctrl, option Alt, command Meta (the Super key).
// Empty when the shortcut's key has no Qt key.
QKeySequence shortcutKeySequence(const AppShortcut &shortcut);

// The shortcut as this desktop writes it, the way menus show key sequences ("Ctrl+Alt+Space").
// Every place that shows a shortcut to the user writes it with this.
QString shortcutText(const AppShortcut &shortcut);
