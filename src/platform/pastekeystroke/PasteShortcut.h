#pragma once

#include <QString>

// The keystroke that pastes into the focused window. Ctrl+V in ordinary applications. Terminal
// emulators keep Ctrl+V as a control character for the program inside: most paste the clipboard
// with Ctrl+Shift+V, while xterm and its relatives (rxvt, urxvt, Eterm …) have no such binding
// and paste the primary selection with Shift+Insert.
enum class PasteShortcut { controlV, controlShiftV, shiftInsert };

// The shortcut for a window of the given WM_CLASS class (case does not matter).
PasteShortcut pasteShortcutFor(const QString &windowClass);
// Whether the shortcut pastes the primary selection rather than the clipboard.
bool pastesPrimarySelection(PasteShortcut shortcut);
// "Ctrl+V", "Ctrl+Shift+V" or "Shift+Insert".
QString shortcutText(PasteShortcut shortcut);
