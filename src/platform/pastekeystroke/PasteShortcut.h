#pragma once

#include <QString>

#include <optional>

// A keystroke that pastes into the focused window. Ctrl+V in ordinary applications. Terminal
// emulators keep Ctrl+V as a control character for the program inside: most paste the clipboard
// with Ctrl+Shift+V, while xterm and its relatives (rxvt, urxvt, Eterm …) have no such binding
// and paste the primary selection with Shift+Insert. Emacs scrolls on Ctrl+V and yanks the
// clipboard on Shift+Insert.
enum class PasteShortcut { controlV, controlShiftV, shiftInsert };

// Where the pasted text comes from.
enum class PasteSource { clipboard, primarySelection };

// How a window matches the shortcut's letter key. Most toolkits go by the symbol the key types.
// Chromium and the applications built on it go by the key's place on the keyboard when the
// layout in force has no Latin letters, and ignore key codes that no physical key sends.
enum class PasteKeyMatch { bySymbol, byPlace };

// How windows of one class take a paste. Without a shortcut no keystroke pastes safely: in Vim
// every candidate changes the user's text in some mode (Ctrl+V inserts the next key literally,
// Shift+Insert types "<S-Insert>"), so the text is left on the clipboard and the user is told
// `manualPaste`, how to paste it there.
struct PasteBinding
{
    std::optional<PasteShortcut> shortcut;
    PasteSource source = PasteSource::clipboard;
    QString manualPaste;
    PasteKeyMatch keyMatch = PasteKeyMatch::bySymbol;
};

// The binding for a window of the given WM_CLASS class, or else of its instance name (some
// terminals name only their kind there: mlterm's WM_CLASS is "xterm", "mlterm"); case does not
// matter. Ctrl+V from the clipboard for every window the table does not know.
PasteBinding pasteBindingFor(const QString &windowClass, const QString &instanceName = QString());
// "Ctrl+V", "Ctrl+Shift+V" or "Shift+Insert".
QString shortcutText(PasteShortcut shortcut);
