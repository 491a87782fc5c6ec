#include "X11SymbolKey.h"

#include "platform/x11/XcbReply.h"

#include <QList>

#include <algorithm>
#include <cstddef>
#include <memory>

#include <xkbcommon/xkbcommon-x11.h>

// xcb/xkb.h names a struct member `explicit`.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

namespace {

struct ContextFree
{
    void operator()(xkb_context *context) const { xkb_context_unref(context); }
};
struct KeymapFree
{
    void operator()(xkb_keymap *keymap) const { xkb_keymap_unref(keymap); }
};
struct StateFree
{
    void operator()(xkb_state *state) const { xkb_state_unref(state); }
};

bool typesAtFirstLevel(xkb_keymap *keymap, xkb_keycode_t key, xkb_layout_index_t layout, xkb_keysym_t keysym)
{
    const xkb_keysym_t *symbols = nullptr;
    const int count = xkb_keymap_key_get_syms_by_level(keymap, key, layout, 0, &symbols);
    return count == 1 && symbols[0] == keysym;
}

void lockGroup(xcb_connection_t *connection, int group)
{
    xcb_xkb_latch_lock_state(connection, XCB_XKB_ID_USE_CORE_KBD, 0, 0, 1, static_cast<uint8_t>(group), 0, 0, 0);
}

// A round trip: the server has handled every request sent before it returns.
void sync(xcb_connection_t *connection)
{
    XcbReply<xcb_get_input_focus_reply_t>(
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

} // namespace

X11SymbolKey::X11SymbolKey(xcb_connection_t *connection, xcb_keysym_t keysym)
    : m_connection(connection)
{
    if (!findInKeymap(keysym))
        bindSpareKey(keysym);
}

X11SymbolKey::~X11SymbolKey()
{
    if (m_lockedGroup >= 0)
        lockGroup(m_connection, m_previousLockedGroup);
    if (m_boundSpareKey) {
        const QList<xcb_keysym_t> none(m_keysymsPerKeycode, XCB_NO_SYMBOL);
        xcb_change_keyboard_mapping(
            m_connection, 1, m_keycode, static_cast<uint8_t>(m_keysymsPerKeycode), none.constData());
    }
    if (changedKeyboard())
        sync(m_connection);
}

bool X11SymbolKey::findInKeymap(xcb_keysym_t keysym)
{
    if (!xkb_x11_setup_xkb_extension(m_connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
            XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr))
        return false;
    const std::unique_ptr<xkb_context, ContextFree> context(xkb_context_new(XKB_CONTEXT_NO_FLAGS));
    const int32_t device = xkb_x11_get_core_keyboard_device_id(m_connection);
    if (!context || device < 0)
        return false;
    const std::unique_ptr<xkb_keymap, KeymapFree> keymap(
        xkb_x11_keymap_new_from_device(context.get(), m_connection, device, XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!keymap)
        return false;
    const std::unique_ptr<xkb_state, StateFree> state(
        xkb_x11_state_new_from_device(keymap.get(), m_connection, device));
    if (!state)
        return false;

    const xkb_keycode_t first = xkb_keymap_min_keycode(keymap.get());
    const xkb_keycode_t last = xkb_keymap_max_keycode(keymap.get());
    // A key that types the symbol in the group in force: nothing to change.
    for (xkb_keycode_t key = first; key <= last && key <= 255; ++key) {
        const xkb_layout_index_t layout = xkb_state_key_get_layout(state.get(), key);
        if (layout != XKB_LAYOUT_INVALID && typesAtFirstLevel(keymap.get(), key, layout, keysym)) {
            m_keycode = static_cast<xcb_keycode_t>(key);
            return true;
        }
    }
    // A key that types it in another group: that group is locked while the key is pressed.
    for (xkb_keycode_t key = first; key <= last && key <= 255; ++key) {
        const xkb_layout_index_t layouts = xkb_keymap_num_layouts_for_key(keymap.get(), key);
        for (xkb_layout_index_t layout = 0; layout < layouts; ++layout) {
            if (typesAtFirstLevel(keymap.get(), key, layout, keysym)) {
                m_keycode = static_cast<xcb_keycode_t>(key);
                m_previousLockedGroup
                    = static_cast<int>(xkb_state_serialize_layout(state.get(), XKB_STATE_LAYOUT_LOCKED));
                m_lockedGroup = static_cast<int>(layout);
                lockGroup(m_connection, m_lockedGroup);
                sync(m_connection);
                return true;
            }
        }
    }
    return false;
}

bool X11SymbolKey::bindSpareKey(xcb_keysym_t keysym)
{
    const xcb_setup_t *setup = xcb_get_setup(m_connection);
    const int first = setup->min_keycode;
    const int count = setup->max_keycode - setup->min_keycode + 1;
    XcbReply<xcb_get_keyboard_mapping_reply_t> mapping(xcb_get_keyboard_mapping_reply(m_connection,
        xcb_get_keyboard_mapping(m_connection, setup->min_keycode, static_cast<uint8_t>(count)), nullptr));
    if (!mapping || mapping->keysyms_per_keycode == 0)
        return false;
    const int perKeycode = mapping->keysyms_per_keycode;
    const xcb_keysym_t *symbols = xcb_get_keyboard_mapping_keysyms(mapping.get());
    // The highest key code without any symbol: no key of a real keyboard sends it.
    for (int index = count - 1; index >= 0; --index) {
        const xcb_keysym_t *keySymbols = symbols + static_cast<ptrdiff_t>(index) * perKeycode;
        if (std::any_of(
                keySymbols, keySymbols + perKeycode, [](xcb_keysym_t symbol) { return symbol != XCB_NO_SYMBOL; }))
            continue;
        // The same symbol in every group, lower case first, so that Shift does not change it.
        const xcb_keysym_t upper = xkb_keysym_to_upper(keysym);
        QList<xcb_keysym_t> bound(perKeycode);
        for (int column = 0; column < perKeycode; ++column)
            bound[column] = column % 2 == 0 ? keysym : upper;
        m_keycode = static_cast<xcb_keycode_t>(first + index);
        m_keysymsPerKeycode = perKeycode;
        m_boundSpareKey = true;
        xcb_change_keyboard_mapping(m_connection, 1, m_keycode, static_cast<uint8_t>(perKeycode), bound.constData());
        sync(m_connection);
        return true;
    }
    return false;
}
