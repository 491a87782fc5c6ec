#include "X11SymbolKey.h"

#include "X11GroupAnnouncement.h"
#include "X11KeymapWatch.h"
#include "platform/x11/XcbReply.h"

#include <algorithm>
#include <cstddef>
#include <memory>

#include <xkbcommon/xkbcommon-x11.h>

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

// A round trip: the server has handled every request sent before it returns.
void sync(xcb_connection_t *connection)
{
    XcbReply<xcb_get_input_focus_reply_t>(
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

// Every change of the keymap, the binding and its undoing, goes through here. A client that
// starts its keyboard state over at the change (Qt 5) is told the group in force right after.
void setSymbols(xcb_connection_t *connection, xcb_keycode_t keycode, const QList<xcb_keysym_t> &symbols)
{
    xcb_change_keyboard_mapping(connection, 1, keycode, static_cast<uint8_t>(symbols.size()), symbols.constData());
    announceKeyboardGroup(connection);
    sync(connection);
}

} // namespace

X11SymbolKey::X11SymbolKey(
    xcb_connection_t *connection, xcb_keysym_t keysym, const char *keyName, PasteKeyMatch keyMatch)
    : m_connection(connection)
{
    xcb_keycode_t keyAtPlace = 0;
    if (findInActiveGroup(keysym, keyName, &keyAtPlace))
        return;
    if (keyMatch == PasteKeyMatch::byPlace && keyAtPlace != 0) {
        m_keycode = keyAtPlace;
        return;
    }
    if (const xcb_keycode_t spare = spareKeycode(); spare != 0 && bind(spare, keysym))
        return;
    m_keycode = keyAtPlace;
}

X11SymbolKey::~X11SymbolKey()
{
    restore();
}

void X11SymbolKey::restore()
{
    if (m_boundSymbols.isEmpty())
        return;
    // Someone else has changed the key since (a new layout, a remapping), even where it left the
    // key's symbols as they were bound: theirs stays.
    const bool changedByOthers = m_keymapWatch && m_keymapWatch->keyChanged();
    if (!changedByOthers && symbolsOf(m_keycode) == m_boundSymbols)
        setSymbols(m_connection, m_keycode, m_originalSymbols);
    m_boundSymbols.clear();
    m_originalSymbols.clear();
    m_keymapWatch.reset();
}

bool X11SymbolKey::findInActiveGroup(xcb_keysym_t keysym, const char *keyName, xcb_keycode_t *keyAtPlace)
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
    for (xkb_keycode_t key = first; key <= last && key <= 255; ++key) {
        const xkb_layout_index_t layout = xkb_state_key_get_layout(state.get(), key);
        if (layout != XKB_LAYOUT_INVALID && typesAtFirstLevel(keymap.get(), key, layout, keysym)) {
            m_keycode = static_cast<xcb_keycode_t>(key);
            return true;
        }
    }
    const xkb_keycode_t place = xkb_keymap_key_by_name(keymap.get(), keyName);
    if (place != XKB_KEYCODE_INVALID && place <= 255)
        *keyAtPlace = static_cast<xcb_keycode_t>(place);
    return false;
}

bool X11SymbolKey::bind(xcb_keycode_t keycode, xcb_keysym_t keysym)
{
    const QList<xcb_keysym_t> original = symbolsOf(keycode);
    if (original.isEmpty())
        return false;
    // The symbol and its upper case in the columns of the first two groups, and nothing beyond:
    // the server makes that a key of one group, which types the symbol in every group. Filling
    // the further columns would read as more groups and widen the whole keymap.
    const xcb_keysym_t upper = xkb_keysym_to_upper(keysym);
    QList<xcb_keysym_t> bound(original.size(), XCB_NO_SYMBOL);
    for (qsizetype column = 0; column < std::min<qsizetype>(bound.size(), 4); ++column)
        bound[column] = column % 2 == 0 ? keysym : upper;
    // Watched from before the binding, so that no later change can slip past; the binding's own
    // notifications are forgotten once it is done.
    auto keymapWatch = std::make_unique<X11KeymapWatch>(keycode);
    setSymbols(m_connection, keycode, bound);
    keymapWatch->startFromHere();
    m_keymapWatch = std::move(keymapWatch);
    m_keycode = keycode;
    m_originalSymbols = original;
    m_boundSymbols = symbolsOf(keycode);
    return true;
}

xcb_keycode_t X11SymbolKey::spareKeycode() const
{
    const xcb_setup_t *setup = xcb_get_setup(m_connection);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    XcbReply<xcb_get_keyboard_mapping_reply_t> mapping(xcb_get_keyboard_mapping_reply(m_connection,
        xcb_get_keyboard_mapping(m_connection, setup->min_keycode, static_cast<uint8_t>(count)), nullptr));
    if (!mapping || mapping->keysyms_per_keycode == 0)
        return 0;
    const int perKeycode = mapping->keysyms_per_keycode;
    const xcb_keysym_t *symbols = xcb_get_keyboard_mapping_keysyms(mapping.get());
    // The highest key code without any symbol: no key of a real keyboard sends it.
    for (int index = count - 1; index >= 0; --index) {
        const xcb_keysym_t *keySymbols = symbols + static_cast<ptrdiff_t>(index) * perKeycode;
        if (std::none_of(
                keySymbols, keySymbols + perKeycode, [](xcb_keysym_t symbol) { return symbol != XCB_NO_SYMBOL; }))
            return static_cast<xcb_keycode_t>(setup->min_keycode + index);
    }
    return 0;
}

QList<xcb_keysym_t> X11SymbolKey::symbolsOf(xcb_keycode_t keycode) const
{
    XcbReply<xcb_get_keyboard_mapping_reply_t> mapping(
        xcb_get_keyboard_mapping_reply(m_connection, xcb_get_keyboard_mapping(m_connection, keycode, 1), nullptr));
    if (!mapping || mapping->keysyms_per_keycode == 0)
        return {};
    const xcb_keysym_t *symbols = xcb_get_keyboard_mapping_keysyms(mapping.get());
    return QList<xcb_keysym_t>(symbols, symbols + mapping->keysyms_per_keycode);
}
