#include "ShortcutKeySequence.h"

#include "platform/keygrab/KeyCodes.h"
#include "services/shortcuts/AppShortcut.h"

#include <QHash>

namespace {

// The Qt key at each key position, found through the table of known Qt keys: printable keys
// first, then the function and editing keys, the first key of a position winning.
const QHash<quint16, int> &qtKeysByCode()
{
    static const QHash<quint16, int> keys = [] {
        QHash<quint16, int> found;
        const auto scan = [&found](int first, int last) {
            for (int key = first; key <= last; ++key) {
                if (const auto code = KeyCodes::fromQtKey(key); code && !found.contains(*code))
                    found.insert(*code, key);
            }
        };
        scan(Qt::Key_Space, Qt::Key_AsciiTilde);
        scan(Qt::Key_Escape, Qt::Key_Escape + 0xff);
        return found;
    }();
    return keys;
}

} // namespace

QKeySequence shortcutKeySequence(const AppShortcut &shortcut)
{
    const auto key = qtKeysByCode().constFind(shortcut.keyCode);
    if (key == qtKeysByCode().constEnd())
        return {};
    Qt::KeyboardModifiers modifiers;
    if (shortcut.modifiers & AppShortcut::control)
        modifiers |= Qt::ControlModifier;
    if (shortcut.modifiers & AppShortcut::option)
        modifiers |= Qt::AltModifier;
    if (shortcut.modifiers & AppShortcut::shift)
        modifiers |= Qt::ShiftModifier;
    if (shortcut.modifiers & AppShortcut::command)
        modifiers |= Qt::MetaModifier;
    return QKeySequence(QKeyCombination(modifiers, Qt::Key(*key)));
}

QString shortcutText(const AppShortcut &shortcut)
{
    if (const QKeySequence sequence = shortcutKeySequence(shortcut); !sequence.isEmpty())
        return sequence.toString(QKeySequence::NativeText);
    // A key without a Qt key: the modifiers as Qt writes them (taken from the same modifiers on
    // Space), then the key's own name.
    const QString withSpace = shortcutText({AppShortcut::defaultStop.keyCode, shortcut.modifiers});
    const QString space = shortcutText(AppShortcut::defaultStop);
    return withSpace.left(withSpace.size() - space.size()) + AppShortcut {shortcut.keyCode, 0}.displayString();
}
