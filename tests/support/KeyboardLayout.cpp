/*
 * Snapshots, compares and changes the X keyboard for tests over Qt's X connection.
 * KeyboardState::current reads the core keyboard's key mapping and XKB locked group, and
 * differencesTo lines two snapshots up key code by key code. KeyboardLayout runs setxkbmap, locks
 * a group, then polls current() until the server reports that group; restore brings back the us
 * layout and group 0. activeGroupTypesV asks xkbcommon what each key gives in its group under the
 * server's current state.
 */
#include "KeyboardLayout.h"

#include "platform/x11/X11Connection.h"
#include "platform/x11/XcbReply.h"

#include <QProcess>
#include <QStringList>
#include <QTest>

#include <memory>
#include <utility>

#include <xkbcommon/xkbcommon-x11.h>

// xcb/xkb.h names a struct member `explicit`.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

namespace {

constexpr xkb_keysym_t keysymV = 0x0076;

// The result is -1 when the XKB extension cannot be set up or the state request fails.
int lockedGroupOf(xcb_connection_t *connection)
{
    if (!xkb_x11_setup_xkb_extension(connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
            XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr))
        return -1;
    XcbReply<xcb_xkb_get_state_reply_t> state(
        xcb_xkb_get_state_reply(connection, xcb_xkb_get_state(connection, XCB_XKB_ID_USE_CORE_KBD), nullptr));
    return state ? state->lockedGroup : -1;
}

} // namespace

KeyboardState KeyboardState::current()
{
    KeyboardState state;
    xcb_connection_t *connection = X11Connection::connection();
    if (!connection)
        return state;
    const xcb_setup_t *setup = xcb_get_setup(connection);
    // Key codes span min to max inclusive, so a range of 8 to 255 makes 248 rows.
    const int count = setup->max_keycode - setup->min_keycode + 1;
    XcbReply<xcb_get_keyboard_mapping_reply_t> mapping(xcb_get_keyboard_mapping_reply(
        connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, static_cast<uint8_t>(count)), nullptr));
    if (mapping) {
        const xcb_keysym_t *symbols = xcb_get_keyboard_mapping_keysyms(mapping.get());
        // The symbols are stored flat, row by row: key code k starts at (k - min_keycode) *
        // keysymsPerKeycode. A failed request leaves the list empty with a width of 0.
        state.symbols = QList<xcb_keysym_t>(symbols, symbols + xcb_get_keyboard_mapping_keysyms_length(mapping.get()));
        state.keysymsPerKeycode = mapping->keysyms_per_keycode;
    }
    state.lockedGroup = lockedGroupOf(connection);
    return state;
}

QString KeyboardState::differencesTo(const KeyboardState &other) const
{
    QStringList differences;
    if (lockedGroup != other.lockedGroup)
        differences << QStringLiteral("locked group %1 / %2").arg(lockedGroup).arg(other.lockedGroup);
    // Rows of different widths or counts cannot be aligned, so only the widths are reported.
    if (keysymsPerKeycode != other.keysymsPerKeycode || symbols.size() != other.symbols.size()) {
        differences
            << QStringLiteral("symbols per key code %1 / %2").arg(keysymsPerKeycode).arg(other.keysymsPerKeycode);
    } else if (keysymsPerKeycode > 0) {
        // The minimum key code is taken from the server now, since snapshots do not keep it.
        const int minKeycode = xcb_get_setup(X11Connection::connection())->min_keycode;
        for (qsizetype index = 0; index < symbols.size(); index += keysymsPerKeycode) {
            const auto mine = symbols.mid(index, keysymsPerKeycode);
            const auto theirs = other.symbols.mid(index, keysymsPerKeycode);
            if (mine == theirs)
                continue;
            QStringList row;
            for (qsizetype column = 0; column < mine.size(); ++column)
                row << QStringLiteral("%1/%2").arg(mine[column], 0, 16).arg(theirs[column], 0, 16);
            // With 4 symbols per key code and min_keycode 8, index 16 is key code 8 + 16 / 4 = 12.
            differences
                << QStringLiteral("keycode %1: %2").arg(minKeycode + index / keysymsPerKeycode).arg(row.join(u' '));
        }
    }
    return differences.join(QStringLiteral("; "));
}

void lockKeyboardGroup(int group)
{
    xcb_connection_t *connection = X11Connection::connection();
    // The zero masks leave modifiers and latches alone, so only the group is locked.
    xcb_xkb_latch_lock_state(connection, XCB_XKB_ID_USE_CORE_KBD, 0, 0, 1, static_cast<uint8_t>(group), 0, 0, 0);
    // A request with a reply makes the client wait until the server has handled the unchecked
    // lock; the reply itself is dropped.
    XcbReply<xcb_get_input_focus_reply_t>(
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

bool activeGroupTypesV()
{
    xcb_connection_t *connection = X11Connection::connection();
    if (!connection
        || !xkb_x11_setup_xkb_extension(connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
            XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr))
        return false;
    const std::unique_ptr<xkb_context, decltype(&xkb_context_unref)> context(
        xkb_context_new(XKB_CONTEXT_NO_FLAGS), &xkb_context_unref);
    const int32_t device = xkb_x11_get_core_keyboard_device_id(connection);
    if (!context || device < 0)
        return false;
    const std::unique_ptr<xkb_keymap, decltype(&xkb_keymap_unref)> keymap(
        xkb_x11_keymap_new_from_device(context.get(), connection, device, XKB_KEYMAP_COMPILE_NO_FLAGS),
        &xkb_keymap_unref);
    if (!keymap)
        return false;
    const std::unique_ptr<xkb_state, decltype(&xkb_state_unref)> state(
        xkb_x11_state_new_from_device(keymap.get(), connection, device), &xkb_state_unref);
    if (!state)
        return false;
    for (xkb_keycode_t key = xkb_keymap_min_keycode(keymap.get()); key <= xkb_keymap_max_keycode(keymap.get()); ++key) {
        const xkb_layout_index_t layout = xkb_state_key_get_layout(state.get(), key);
        const xkb_keysym_t *symbols = nullptr;
        // A key counts only when the first level of its effective layout gives exactly one keysym,
        // and that keysym is keysymV.
        if (layout != XKB_LAYOUT_INVALID
            && xkb_keymap_key_get_syms_by_level(keymap.get(), key, layout, 0, &symbols) == 1 && symbols[0] == keysymV)
            return true;
    }
    return false;
}

KeyboardLayout::KeyboardLayout(const QString &layouts, int group)
{
    // execute gives setxkbmap's exit code, which is negative when it cannot start or crashes.
    m_ok = QProcess::execute(QStringLiteral("setxkbmap"), {QStringLiteral("-layout"), layouts}) == 0;
    lockKeyboardGroup(group);
    // Polls for up to 10 s while handling events; this is skipped when setxkbmap already failed.
    m_ok = m_ok && QTest::qWaitFor([group] { return KeyboardState::current().lockedGroup == group; }, 10000);
}

KeyboardLayout::~KeyboardLayout()
{
    restore();
}

void KeyboardLayout::restore()
{
    // exchange returns the earlier value, so restore followed by the destructor resets the
    // keyboard only once.
    if (std::exchange(m_restored, true))
        return;
    QProcess::execute(QStringLiteral("setxkbmap"), {QStringLiteral("-layout"), QStringLiteral("us")});
    lockKeyboardGroup(0);
}
