#include "X11KeyGrabSession.h"

#include "KeyCodes.h"
#include "platform/x11/XcbReply.h"

#include <QCoreApplication>
#include <QTimer>

#include <xcb/xcb_keysyms.h>

namespace {

// XKB event kinds (xcb/xkb.h does not compile as C++).
constexpr quint8 xkbNewKeyboardNotify = 0;
constexpr quint8 xkbMapNotify = 1;
constexpr xcb_keysym_t numLockKeysym = 0xff7f;
constexpr xcb_keysym_t scrollLockKeysym = 0xff14;
constexpr quint16 shortcutBits = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;

// The modifier bits (Mod1..Mod5) to which the keys producing `keysym` are mapped.
quint16 modifierMaskOf(xcb_connection_t *connection, xcb_keysym_t keysym)
{
    XcbReply<xcb_get_modifier_mapping_reply_t> mapping(
        xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection), nullptr));
    xcb_key_symbols_t *symbols = xcb_key_symbols_alloc(connection);
    if (!mapping || !symbols) {
        if (symbols)
            xcb_key_symbols_free(symbols);
        return 0;
    }
    std::unique_ptr<xcb_keycode_t, XcbFree> keycodes(xcb_key_symbols_get_keycode(symbols, keysym));
    xcb_key_symbols_free(symbols);
    if (!keycodes)
        return 0;

    quint16 mask = 0;
    const xcb_keycode_t *modifierKeys = xcb_get_modifier_mapping_keycodes(mapping.get());
    const int perModifier = mapping->keycodes_per_modifier;
    for (int modifier = 0; modifier < 8; ++modifier) {
        for (int i = 0; i < perModifier; ++i) {
            const xcb_keycode_t key = modifierKeys[modifier * perModifier + i];
            for (const xcb_keycode_t *code = keycodes.get(); key != 0 && *code != XCB_NO_SYMBOL; ++code) {
                if (*code == key)
                    mask |= static_cast<quint16>(1u << modifier);
            }
        }
    }
    return mask;
}

} // namespace

X11KeyGrabSession::X11KeyGrabSession(xcb_connection_t *connection, xcb_window_t root, KeyGrabHandlers handlers)
    : m_connection(connection)
    , m_root(root)
    , m_handlers(std::move(handlers))
{
    // Qt uses XKB, so a keyboard change arrives as an XKB event rather than the core one.
    static const char name[] = "XKEYBOARD";
    XcbReply<xcb_query_extension_reply_t> xkb(
        xcb_query_extension_reply(m_connection, xcb_query_extension(m_connection, sizeof(name) - 1, name), nullptr));
    if (xkb && xkb->present)
        m_xkbFirstEvent = xkb->first_event;
    updateLockCombinations();
    QCoreApplication::instance()->installNativeEventFilter(this);
}

X11KeyGrabSession::~X11KeyGrabSession()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
    for (const KeyChord &chord : m_held.keys())
        ungrab(chord);
    xcb_flush(m_connection);
}

void X11KeyGrabSession::setGrabbedChords(const QList<KeyChord> &chords)
{
    m_wanted.clear();
    for (const KeyChord &chord : chords) {
        if (!m_wanted.contains(chord))
            m_wanted.append(chord);
    }
    for (const KeyChord &chord : QList<KeyChord>(m_held.keys())) {
        if (!m_wanted.contains(chord)) {
            ungrab(chord);
            m_held.remove(chord);
        }
    }
    for (const KeyChord &chord : std::as_const(m_wanted))
        grab(chord);
    xcb_flush(m_connection);
}

void X11KeyGrabSession::grab(KeyChord chord)
{
    const auto keycode = KeyCodes::xKeycode(chord.keyCode);
    // A chord with a modifier outside the four can never be pressed as such.
    if (!keycode || (chord.modifiers & ~KeyCodes::shortcutModifierMask) != 0)
        return;
    const quint16 modifiers = KeyCodes::xModifiers(chord.modifiers);

    // Only the lock combinations not yet ours: another client may hold some of them for now.
    QList<quint16> granted = m_held.value(chord);
    QList<QPair<quint16, xcb_void_cookie_t>> requests;
    for (const quint16 lock : std::as_const(m_lockCombinations)) {
        if (!granted.contains(lock)) {
            requests.append({lock,
                xcb_grab_key_checked(
                    m_connection, 0, m_root, modifiers | lock, *keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)});
        }
    }
    bool refused = false;
    for (const auto &[lock, cookie] : std::as_const(requests)) {
        XcbReply<xcb_generic_error_t> error(xcb_request_check(m_connection, cookie));
        if (!error)
            granted.append(lock);
        else if (error->error_code == XCB_ACCESS)
            refused = true;
    }
    if (!granted.isEmpty())
        m_held.insert(chord, granted);
    if (refused && m_handlers.refused)
        m_handlers.refused(chord);
}

void X11KeyGrabSession::ungrab(KeyChord chord)
{
    const auto keycode = KeyCodes::xKeycode(chord.keyCode);
    if (!keycode)
        return;
    const quint16 modifiers = KeyCodes::xModifiers(chord.modifiers);
    for (const quint16 lock : std::as_const(m_lockCombinations))
        xcb_ungrab_key(m_connection, *keycode, m_root, modifiers | lock);
}

void X11KeyGrabSession::updateLockCombinations()
{
    QList<quint16> locks {XCB_MOD_MASK_LOCK};
    for (const xcb_keysym_t keysym : {numLockKeysym, scrollLockKeysym}) {
        const quint16 mask = modifierMaskOf(m_connection, keysym) & ~shortcutBits;
        if (mask != 0 && !locks.contains(mask))
            locks.append(mask);
    }
    m_lockCombinations.clear();
    for (int subset = 0; subset < (1 << locks.size()); ++subset) {
        quint16 combination = 0;
        for (int i = 0; i < locks.size(); ++i) {
            if (subset & (1 << i))
                combination |= locks[i];
        }
        if (!m_lockCombinations.contains(combination))
            m_lockCombinations.append(combination);
    }
}

void X11KeyGrabSession::renewGrabs()
{
    m_renewQueued = false;
    // A grab names a key code, which a new mapping leaves as it is; only the modifier bits of the
    // lock keys may have moved. The keys stay grabbed throughout, or a press arriving meanwhile
    // would reach the focused window: the new combinations are grabbed first, then the ones that
    // no longer exist are released.
    const QList<quint16> previous = m_lockCombinations;
    updateLockCombinations();
    setGrabbedChords(QList<KeyChord>(m_wanted));
    for (auto it = m_held.begin(); it != m_held.end();) {
        const auto keycode = KeyCodes::xKeycode(it.key().keyCode);
        const quint16 modifiers = KeyCodes::xModifiers(it.key().modifiers);
        for (const quint16 lock : previous) {
            if (!m_lockCombinations.contains(lock) && it.value().removeAll(lock) > 0 && keycode)
                xcb_ungrab_key(m_connection, *keycode, m_root, modifiers | lock);
        }
        it = it.value().isEmpty() ? m_held.erase(it) : std::next(it);
    }
    xcb_flush(m_connection);
}

bool X11KeyGrabSession::isMappingChange(const xcb_generic_event_t *event) const
{
    const quint8 type = event->response_type & 0x7f;
    if (type == XCB_MAPPING_NOTIFY) {
        const auto *mapping = reinterpret_cast<const xcb_mapping_notify_event_t *>(event);
        return mapping->request == XCB_MAPPING_MODIFIER || mapping->request == XCB_MAPPING_KEYBOARD;
    }
    if (m_xkbFirstEvent != 0 && type == m_xkbFirstEvent) {
        // Every XKB event carries its kind in the second byte.
        const quint8 xkbType = reinterpret_cast<const quint8 *>(event)[1];
        return xkbType == xkbNewKeyboardNotify || xkbType == xkbMapNotify;
    }
    return false;
}

bool X11KeyGrabSession::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    const quint8 type = event->response_type & 0x7f;

    if (type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE) {
        const auto *key = reinterpret_cast<const xcb_key_press_event_t *>(event);
        if (key->event != m_root)
            return false;
        const auto keyCode = KeyCodes::fromXKeycode(key->detail);
        if (!keyCode)
            return false;
        const KeyChord chord {*keyCode, KeyCodes::fromXModifiers(key->state)};
        if (!m_held.contains(chord)) {
            // The release of a grabbed key comes with the state of the press.
            return type == XCB_KEY_RELEASE
                && std::any_of(m_held.keyBegin(), m_held.keyEnd(),
                    [&](const KeyChord &held) { return held.keyCode == chord.keyCode; });
        }
        if (type == XCB_KEY_PRESS && m_handlers.pressed)
            m_handlers.pressed(chord);
        return true;
    }

    if (isMappingChange(event) && !m_renewQueued) {
        // Renew after Qt has taken in the new mapping, outside its event processing.
        m_renewQueued = true;
        QTimer::singleShot(0, &m_context, [this] { renewGrabs(); });
    }
    return false;
}
