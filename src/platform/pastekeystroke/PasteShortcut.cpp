#include "PasteShortcut.h"

#include <QHash>
#include <QList>
#include <QStringList>

namespace {

// One row per kind of application: the WM_CLASS class names (lower-cased) and how they paste.
struct BindingRow
{
    QStringList classes;
    PasteBinding binding;
};

const QHash<QString, PasteBinding> &bindingsByClass()
{
    static const QHash<QString, PasteBinding> table = [] {
        const QString vimPaste = QStringLiteral("\"+p in Normal mode, Ctrl+R + in Insert mode");
        const QList<BindingRow> rows = {
            // The xterm family: Shift+Insert pastes the primary selection, Ctrl+Shift+V is not bound.
            {{QStringLiteral("xterm"), QStringLiteral("uxterm"), QStringLiteral("koi8rxterm"), QStringLiteral("rxvt"),
                 QStringLiteral("urxvt"), QStringLiteral("urxvt-unicode"), QStringLiteral("rxvt-unicode"),
                 QStringLiteral("mrxvt"), QStringLiteral("aterm"), QStringLiteral("eterm"), QStringLiteral("mlterm")},
                {PasteShortcut::shiftInsert, PasteSource::primarySelection, {}}},
            // Terminals that paste the clipboard with Ctrl+Shift+V: the VTE-based ones, Konsole, the
            // GPU terminals and others.
            {{QStringLiteral("gnome-terminal"), QStringLiteral("gnome-terminal-server"),
                 QStringLiteral("org.gnome.console"), QStringLiteral("kgx"), QStringLiteral("org.gnome.ptyxis"),
                 QStringLiteral("ptyxis"), QStringLiteral("konsole"), QStringLiteral("yakuake"),
                 QStringLiteral("xfce4-terminal"), QStringLiteral("mate-terminal"), QStringLiteral("lxterminal"),
                 QStringLiteral("qterminal"), QStringLiteral("terminator"), QStringLiteral("tilix"),
                 QStringLiteral("guake"), QStringLiteral("tilda"), QStringLiteral("sakura"),
                 QStringLiteral("terminology"), QStringLiteral("kitty"), QStringLiteral("alacritty"),
                 QStringLiteral("wezterm"), QStringLiteral("org.wezfurlong.wezterm"), QStringLiteral("foot"),
                 QStringLiteral("st"), QStringLiteral("st-256color"), QStringLiteral("cool-retro-term"),
                 QStringLiteral("deepin-terminal"), QStringLiteral("io.elementary.terminal"),
                 QStringLiteral("x-terminal-emulator")},
                {PasteShortcut::controlShiftV, PasteSource::clipboard, {}}},
            // Terminals whose only paste key is Shift+Insert, from the clipboard.
            {{QStringLiteral("termit")}, {PasteShortcut::shiftInsert, PasteSource::clipboard, {}}},
            // Emacs (GTK, Lucid and Motif builds): Shift+Insert yanks the clipboard.
            {{QStringLiteral("emacs")}, {PasteShortcut::shiftInsert, PasteSource::clipboard, {}}},
            // Chromium, the browsers built on it and Electron applications match Ctrl+V by the V key's
            // place under a layout without Latin letters.
            {{QStringLiteral("chromium"), QStringLiteral("chromium-browser"), QStringLiteral("google-chrome"),
                 QStringLiteral("google-chrome-beta"), QStringLiteral("google-chrome-unstable"),
                 QStringLiteral("brave-browser"), QStringLiteral("microsoft-edge"),
                 QStringLiteral("microsoft-edge-beta"), QStringLiteral("vivaldi-stable"), QStringLiteral("opera"),
                 QStringLiteral("yandex-browser"), QStringLiteral("code"), QStringLiteral("code - oss"),
                 QStringLiteral("vscodium"), QStringLiteral("slack"), QStringLiteral("discord"),
                 QStringLiteral("signal"), QStringLiteral("element"), QStringLiteral("obsidian"),
                 QStringLiteral("electron")},
                {PasteShortcut::controlV, PasteSource::clipboard, {}, PasteKeyMatch::byPlace}},
            // Vim's GUIs and the Neovim ones: no keystroke is safe in every mode.
            {{QStringLiteral("gvim"), QStringLiteral("vim"), QStringLiteral("nvim-qt"), QStringLiteral("neovide"),
                 QStringLiteral("goneovim"), QStringLiteral("fvim")},
                {std::nullopt, PasteSource::clipboard, vimPaste}},
        };
        QHash<QString, PasteBinding> byClass;
        for (const BindingRow &row : rows) {
            for (const QString &windowClass : row.classes)
                byClass.insert(windowClass, row.binding);
        }
        return byClass;
    }();
    return table;
}

} // namespace

PasteBinding pasteBindingFor(const QString &windowClass, const QString &instanceName)
{
    const QHash<QString, PasteBinding> &table = bindingsByClass();
    for (const QString &name : {windowClass, instanceName}) {
        if (const auto it = table.constFind(name.toLower()); it != table.constEnd())
            return *it;
    }
    return PasteBinding {PasteShortcut::controlV, PasteSource::clipboard, {}};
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
