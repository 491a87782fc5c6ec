#pragma once

#include <QString>

// The keystroke that pastes the clipboard into the focused window: Ctrl+V, or Ctrl+Shift+V in
// terminal emulators, where Ctrl+V is a control character for the program inside.
enum class PasteShortcut { controlV, controlShiftV };

// The shortcut for a window of the given WM_CLASS class (case does not matter).
PasteShortcut pasteShortcutFor(const QString &windowClass);
// "Ctrl+V" or "Ctrl+Shift+V".
QString shortcutText(PasteShortcut shortcut);
