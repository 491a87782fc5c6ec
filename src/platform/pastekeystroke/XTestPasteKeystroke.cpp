#include "XTestPasteKeystroke.h"

#include "X11ClientPing.h"
#include "X11SymbolKey.h"
#include "X11SyntheticKeys.h"
#include "platform/clipboard/Clipboard.h"
#include "platform/clock/Clock.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/XcbReply.h"

#include <QCoreApplication>
#include <QList>
#include <QScopeGuard>

#include <memory>

#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

namespace {

constexpr xcb_keysym_t keysymV = 0x0076;
constexpr xcb_keysym_t keysymInsert = 0xff63;
constexpr xcb_keysym_t keysymControlL = 0xffe3;
constexpr xcb_keysym_t keysymShiftL = 0xffe1;
// The XKB names of the V and Insert keys' places on a US keyboard.
constexpr const char *keyNameV = "AB04";
constexpr const char *keyNameInsert = "INS";
// X keycodes of the same keys on an evdev keyboard, for keymaps without those symbols.
constexpr xcb_keycode_t fallbackControlL = 37;
constexpr xcb_keycode_t fallbackShiftL = 50;

// Indices into the modifier mapping: Shift, Lock, Control, Mod1 ... Mod5.
constexpr int shiftIndex = 0;
constexpr int lockIndex = 1;
constexpr int controlIndex = 2;

bool hasXTest(xcb_connection_t *connection)
{
    const xcb_query_extension_reply_t *extension = xcb_get_extension_data(connection, &xcb_test_id);
    return extension && extension->present;
}

struct KeySymbolsFree
{
    void operator()(xcb_key_symbols_t *symbols) const { xcb_key_symbols_free(symbols); }
};

xcb_keycode_t keycodeFor(xcb_key_symbols_t *symbols, xcb_keysym_t keysym, xcb_keycode_t fallback)
{
    if (!symbols)
        return fallback;
    XcbReply<xcb_keycode_t> codes(xcb_key_symbols_get_keycode(symbols, keysym));
    return codes && codes.get()[0] != XCB_NO_SYMBOL ? codes.get()[0] : fallback;
}

struct HeldModifier
{
    xcb_keycode_t keycode;
    int modifierIndex;
};

// The modifier keys that are down right now (lock keys aside), from the server's keyboard state.
QList<HeldModifier> heldModifiers(xcb_connection_t *connection)
{
    const auto mappingCookie = xcb_get_modifier_mapping(connection);
    const auto keymapCookie = xcb_query_keymap(connection);
    XcbReply<xcb_get_modifier_mapping_reply_t> mapping(
        xcb_get_modifier_mapping_reply(connection, mappingCookie, nullptr));
    XcbReply<xcb_query_keymap_reply_t> keymap(xcb_query_keymap_reply(connection, keymapCookie, nullptr));
    if (!mapping || !keymap)
        return {};
    const int perModifier = mapping->keycodes_per_modifier;
    const xcb_keycode_t *keycodes = xcb_get_modifier_mapping_keycodes(mapping.get());
    QList<HeldModifier> held;
    for (int modifier = 0; modifier < 8; ++modifier) {
        if (modifier == lockIndex)
            continue;
        for (int i = 0; i < perModifier; ++i) {
            const xcb_keycode_t keycode = keycodes[modifier * perModifier + i];
            if (keycode != 0 && (keymap->keys[keycode / 8] & (1 << (keycode % 8))))
                held.append({keycode, modifier});
        }
    }
    return held;
}

QList<XTestPasteKeystroke *> &liveKeystrokes()
{
    static QList<XTestPasteKeystroke *> keystrokes;
    return keystrokes;
}

} // namespace

XTestPasteKeystroke::XTestPasteKeystroke(std::shared_ptr<Clipboard> clipboard, std::chrono::milliseconds releaseTimeout,
    std::chrono::milliseconds pollInterval)
    : m_clipboard(std::move(clipboard))
    , m_releaseTimeout(releaseTimeout)
    , m_pollInterval(pollInterval)
{
    // A paste may be waiting for its target when the application quits: its coroutine never
    // resumes then, so the keyboard is put back here; and once more as the application object
    // goes, for a paste that started after the quit began.
    if (QCoreApplication *application = QCoreApplication::instance())
        QObject::connect(application, &QCoreApplication::aboutToQuit, &m_quitContext, [this] { restoreKeyboard(); });
    static const bool postRoutineAdded = [] {
        qAddPostRoutine([] {
            for (XTestPasteKeystroke *keystroke : std::as_const(liveKeystrokes()))
                keystroke->restoreKeyboard();
        });
        return true;
    }();
    Q_UNUSED(postRoutineAdded);
    liveKeystrokes().append(this);
}

XTestPasteKeystroke::~XTestPasteKeystroke()
{
    liveKeystrokes().removeOne(this);
    restoreKeyboard();
}

bool XTestPasteKeystroke::canSynthesizeInput() const
{
    xcb_connection_t *connection = X11Connection::connection();
    return connection && hasXTest(connection);
}

QCoro::Task<bool> XTestPasteKeystroke::sendPaste(PasteShortcut shortcut, PasteKeyMatch keyMatch)
{
    xcb_connection_t *connection = X11Connection::connection();
    if (!connection || !hasXTest(connection))
        co_return false;

    const std::weak_ptr<void> alive = m_alive;
    const auto pollInterval = m_pollInterval;
    const qint64 deadline = Clock::current().monotonicMs() + m_releaseTimeout.count();
    while (!heldModifiers(connection).isEmpty() && Clock::current().monotonicMs() < deadline) {
        co_await Clock::current().sleep(pollInterval);
        if (alive.expired())
            co_return false;
    }

    const std::unique_ptr<xcb_key_symbols_t, KeySymbolsFree> symbols(xcb_key_symbols_alloc(connection));
    const xcb_keycode_t control = keycodeFor(symbols.get(), keysymControlL, fallbackControlL);
    const xcb_keycode_t shift = keycodeFor(symbols.get(), keysymShiftL, fallbackShiftL);
    const bool needsControl = shortcut != PasteShortcut::shiftInsert;
    const bool needsShift = shortcut != PasteShortcut::controlV;
    // Binds a key where the layout in force has none for the symbol. The binding belongs to
    // this object, not to the coroutine's frame: a frame left suspended at exit is never
    // destroyed, while the object puts the keyboard back when the application quits.
    restoreKeyboard();
    m_key = shortcut == PasteShortcut::shiftInsert
        ? std::make_unique<X11SymbolKey>(connection, keysymInsert, keyNameInsert, keyMatch)
        : std::make_unique<X11SymbolKey>(connection, keysymV, keyNameV, keyMatch);
    X11SymbolKey *key = m_key.get();
    const quint64 paste = ++m_pastes;
    const auto restoreOnReturn = qScopeGuard([this, alive, paste] {
        if (!alive.expired() && m_pastes == paste)
            restoreKeyboard();
    });
    if (key->keycode() == 0)
        co_return false;
    const quint64 fetchesBefore = m_clipboard ? m_clipboard->fetchCount() : 0;
    {
        X11SyntheticKeys keys(connection);
        bool controlHeld = false;
        bool shiftHeld = false;
        for (const HeldModifier &held : heldModifiers(connection)) {
            if (held.modifierIndex == controlIndex && needsControl)
                controlHeld = true;
            else if (held.modifierIndex == shiftIndex && needsShift)
                shiftHeld = true;
            else
                keys.releaseHeld(held.keycode);
        }
        if (needsControl && !controlHeld)
            keys.press(control);
        if (needsShift && !shiftHeld)
            keys.press(shift);
        keys.press(key->keycode());
        keys.release(key->keycode());
        if (!keys.send())
            co_return false;
    }
    // A toolkit reads the changed keymap when it handles the key press, which may be later: the
    // binding stays until the target has fetched the text or answered a ping sent after the key
    // (it has handled the key then), or for a short while.
    if (key->changedKeyboard()) {
        X11ClientPing ping;
        const qint64 takeDeadline = Clock::current().monotonicMs() + m_takeTimeout.count();
        while ((!m_clipboard || m_clipboard->fetchCount() == fetchesBefore) && !ping.answered()
            && Clock::current().monotonicMs() < takeDeadline) {
            co_await Clock::current().sleep(pollInterval);
            // Put back meanwhile (the application quits), or replaced by a later paste.
            if (alive.expired() || m_pastes != paste || !m_key)
                co_return true;
        }
    }
    co_return true;
}

void XTestPasteKeystroke::restoreKeyboard()
{
    if (m_key)
        m_key->restore();
    m_key.reset();
}
