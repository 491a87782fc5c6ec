#include "PasteShortcut.h"

#include <QSet>

namespace {

// WM_CLASS class names, lower-cased, of the terminals of the xterm family: Shift+Insert pastes
// the primary selection, Ctrl+Shift+V is not bound.
const QSet<QString> &xtermFamilyClasses()
{
    static const QSet<QString> classes = {
        QStringLiteral("xterm"),
        QStringLiteral("uxterm"),
        QStringLiteral("koi8rxterm"),
        QStringLiteral("rxvt"),
        QStringLiteral("urxvt"),
        QStringLiteral("urxvt-unicode"),
        QStringLiteral("rxvt-unicode"),
        QStringLiteral("mrxvt"),
        QStringLiteral("aterm"),
        QStringLiteral("eterm"),
    };
    return classes;
}

// WM_CLASS class names, lower-cased, of the terminals that paste the clipboard with Ctrl+Shift+V:
// the VTE-based ones, Konsole, the GPU terminals and others.
const QSet<QString> &controlShiftVClasses()
{
    static const QSet<QString> classes = {
        QStringLiteral("gnome-terminal"),
        QStringLiteral("gnome-terminal-server"),
        QStringLiteral("org.gnome.console"),
        QStringLiteral("kgx"),
        QStringLiteral("org.gnome.ptyxis"),
        QStringLiteral("ptyxis"),
        QStringLiteral("konsole"),
        QStringLiteral("yakuake"),
        QStringLiteral("xfce4-terminal"),
        QStringLiteral("mate-terminal"),
        QStringLiteral("lxterminal"),
        QStringLiteral("qterminal"),
        QStringLiteral("terminator"),
        QStringLiteral("tilix"),
        QStringLiteral("guake"),
        QStringLiteral("tilda"),
        QStringLiteral("sakura"),
        QStringLiteral("terminology"),
        QStringLiteral("kitty"),
        QStringLiteral("alacritty"),
        QStringLiteral("wezterm"),
        QStringLiteral("org.wezfurlong.wezterm"),
        QStringLiteral("foot"),
        QStringLiteral("st"),
        QStringLiteral("st-256color"),
        QStringLiteral("cool-retro-term"),
        QStringLiteral("deepin-terminal"),
        QStringLiteral("io.elementary.terminal"),
        QStringLiteral("x-terminal-emulator"),
    };
    return classes;
}

} // namespace

PasteShortcut pasteShortcutFor(const QString &windowClass)
{
    const QString key = windowClass.toLower();
    if (xtermFamilyClasses().contains(key))
        return PasteShortcut::shiftInsert;
    if (controlShiftVClasses().contains(key))
        return PasteShortcut::controlShiftV;
    return PasteShortcut::controlV;
}

bool pastesPrimarySelection(PasteShortcut shortcut)
{
    return shortcut == PasteShortcut::shiftInsert;
}

QString shortcutText(PasteShortcut shortcut)
{
    switch (shortcut) {
    case PasteShortcut::controlV:
        break;
    case PasteShortcut::controlShiftV:
        return QStringLiteral("Ctrl+Shift+V");
    case PasteShortcut::shiftInsert:
        return QStringLiteral("Shift+Insert");
    }
    return QStringLiteral("Ctrl+V");
}
