// The global shortcuts against the real X server: `xdotool key` presses keys (XTEST) while a helper
// window in another process has the keyboard focus and logs what it receives.
#include "TestMain.h"
#include "X11Sync.h"

#include "platform/inputtrust/X11InputControlTrust.h"
#include "platform/keygrab/KeyCodes.h"
#include "platform/keygrab/X11GlobalKeyGrab.h"
#include "platform/keymonitor/QtKeyMonitor.h"
#include "platform/logging/Logger.h"
#include "platform/x11/XcbReply.h"
#include "services/shortcuts/HotkeyManager.h"

#include <QAbstractNativeEventFilter>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>

#include <xcb/xcb.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

constexpr quint16 spaceKey = 49;
constexpr quint16 sentinelKey = 7; // X, never a shortcut here

quint32 xKeycode(quint16 keyCode)
{
    return *KeyCodes::xKeycode(keyCode);
}

// The helper window process and what it has logged.
class KeyLogWindow
{
public:
    bool start()
    {
        m_process.setProgram(QStringLiteral(QUILLVANE_KEYLOG_WINDOW));
        m_process.start();
        if (!m_process.waitForStarted(10000))
            return false;
        return QTest::qWaitFor([this] { return read(), m_lines.contains(QStringLiteral("ready")); }, 20000);
    }

    ~KeyLogWindow()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }

    // The X key codes of the key presses logged since the last call, up to the sentinel.
    QList<quint32> pressesUntilSentinel()
    {
        QList<quint32> presses;
        const bool seen = QTest::qWaitFor(
            [&] {
                read();
                while (m_next < m_lines.size()) {
                    const QStringList fields = m_lines.at(m_next++).split(QLatin1Char(' '));
                    if (fields.value(0) != QLatin1String("press"))
                        continue;
                    const quint32 code = fields.value(1).toUInt();
                    if (code == xKeycode(sentinelKey))
                        return true;
                    presses << code;
                }
                return false;
            },
            10000);
        if (!seen)
            qWarning("the helper window never received the sentinel key");
        return presses;
    }

private:
    void read()
    {
        m_buffer += m_process.readAllStandardOutput();
        qsizetype end;
        while ((end = m_buffer.indexOf('\n')) >= 0) {
            m_lines << QString::fromUtf8(m_buffer.left(end));
            m_buffer.remove(0, end + 1);
        }
    }

    QProcess m_process;
    QByteArray m_buffer;
    QStringList m_lines;
    qsizetype m_next = 0;
};

bool xdotool(const QStringList &arguments)
{
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

// Presses `keys` (xdotool key names), then the sentinel key; returns the keys that reached the
// helper window. The server sent this process the grabbed presses before the sentinel reached the
// helper, so they have been handled once the events sent before now are.
QList<quint32> pressIntoWindow(KeyLogWindow &window, const QStringList &keys)
{
    xdotool(QStringList {QStringLiteral("key")} + keys + QStringList {QStringLiteral("x")});
    const QList<quint32> presses = window.pressesUntilSentinel();
    if (!X11Sync::dispatchEarlierEvents())
        qWarning("the X server did not answer");
    return presses;
}

QList<quint32> withoutModifierKeys(QList<quint32> presses)
{
    presses.removeIf([](quint32 code) {
        const auto key = KeyCodes::fromXKeycode(code);
        // Super, Shift, Caps Lock, Alt, Control; Num Lock
        return key && ((*key >= 54 && *key <= 62) || *key == 71);
    });
    return presses;
}

} // namespace

class TestGlobalShortcutsSession : public QObject
{
    Q_OBJECT

    std::unique_ptr<KeyLogWindow> m_window;
    std::unique_ptr<HotkeyManager> m_manager;
    bool m_recording = false;
    QStringList m_actions;

    std::unique_ptr<HotkeyManager> makeManager()
    {
        auto manager = std::make_unique<HotkeyManager>(HotkeyManager::Platform {std::make_shared<X11GlobalKeyGrab>(),
            std::make_shared<QtKeyMonitor>(), std::make_shared<X11InputControlTrust>()});
        manager->_startAction = [this] { m_actions << QStringLiteral("start"); };
        manager->_stopAction = [this] { m_actions << QStringLiteral("stop"); };
        manager->_cancelAction = [this] { m_actions << QStringLiteral("cancel"); };
        manager->_resetAction = [this] { m_actions << QStringLiteral("reset"); };
        manager->_isRecording = [this] { return m_recording; };
        return manager;
    }

    static void install(HotkeyManager &manager)
    {
        manager.installLocalMonitor();
        manager.installEventTapIfTrusted();
    }

    void setRecording(bool recording)
    {
        m_recording = recording;
        m_manager->setRecording(recording);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QUILLVANE_REQUIRE(SessionFeature::windowManager);
        m_window = std::make_unique<KeyLogWindow>();
        QVERIFY2(m_window->start(), "the helper window did not start");
    }

    void init()
    {
        m_manager = makeManager();
        install(*m_manager);
        QVERIFY(m_manager->eventTap());
        m_actions.clear();
        m_recording = false;
    }

    void cleanup() { m_manager.reset(); }

    void startShortcutIsTakenFromTheFocusedWindow()
    {
        const QList<quint32> presses = pressIntoWindow(*m_window, {QStringLiteral("ctrl+alt+space")});
        QCOMPARE(m_actions, QStringList {QStringLiteral("start")});
        QVERIFY(!presses.contains(xKeycode(spaceKey)));

        // Also while a recording runs, and after a change of the keyboard mapping.
        setRecording(true);
        QVERIFY(QProcess::execute(QStringLiteral("setxkbmap"), {QStringLiteral("us")}) == 0);
        // The grabs are renewed after the mapping notices, which came before setxkbmap ended.
        QVERIFY(X11Sync::dispatchEarlierEvents());
        const QList<quint32> later = pressIntoWindow(*m_window, {QStringLiteral("ctrl+alt+space")});
        QCOMPARE(m_actions, (QStringList {QStringLiteral("start"), QStringLiteral("start")}));
        QVERIFY(!later.contains(xKeycode(spaceKey)));
    }

    void recordingShortcutsPassOutsideARecording_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<quint16>("keyCode");
        QTest::addColumn<QString>("action");
        QTest::newRow("Space stops") << QStringLiteral("space") << quint16(49) << QStringLiteral("stop");
        QTest::newRow("Escape cancels") << QStringLiteral("Escape") << quint16(53) << QStringLiteral("cancel");
        QTest::newRow("Ctrl+R resets") << QStringLiteral("ctrl+r") << quint16(15) << QStringLiteral("reset");
    }

    void recordingShortcutsPassOutsideARecording()
    {
        QFETCH(QString, keys);
        QFETCH(quint16, keyCode);
        QFETCH(QString, action);

        const QList<quint32> idle = pressIntoWindow(*m_window, {keys});
        QCOMPARE(withoutModifierKeys(idle), QList<quint32> {xKeycode(keyCode)});
        QVERIFY(m_actions.isEmpty());

        setRecording(true);
        const QList<quint32> recording = pressIntoWindow(*m_window, {keys});
        QCOMPARE(withoutModifierKeys(recording), QList<quint32> {});
        QCOMPARE(m_actions, QStringList {action});

        // Once the recording has ended the key belongs to the window again.
        setRecording(false);
        const QList<quint32> after = pressIntoWindow(*m_window, {keys});
        QCOMPARE(withoutModifierKeys(after), QList<quint32> {xKeycode(keyCode)});
        QCOMPARE(m_actions, QStringList {action});
    }

    void shiftSpacePassesDuringARecording()
    {
        setRecording(true);
        const QList<quint32> presses = pressIntoWindow(*m_window, {QStringLiteral("shift+space")});
        QCOMPARE(withoutModifierKeys(presses), QList<quint32> {xKeycode(spaceKey)});
        QVERIFY(m_actions.isEmpty());
    }

    void lockKeysNeverPreventAMatch_data()
    {
        QTest::addColumn<QStringList>("locks");
        QTest::newRow("Caps Lock") << QStringList {QStringLiteral("Caps_Lock")};
        QTest::newRow("Num Lock") << QStringList {QStringLiteral("Num_Lock")};
        QTest::newRow("Caps Lock and Num Lock")
            << QStringList {QStringLiteral("Caps_Lock"), QStringLiteral("Num_Lock")};
    }

    void lockKeysNeverPreventAMatch()
    {
        QFETCH(QStringList, locks);
        setRecording(true);
        QVERIFY(xdotool(QStringList {QStringLiteral("key")} + locks));
        const auto unlock = qScopeGuard([&] { xdotool(QStringList {QStringLiteral("key")} + locks); });

        const QList<quint32> presses = pressIntoWindow(
            *m_window, {QStringLiteral("space"), QStringLiteral("Escape"), QStringLiteral("ctrl+alt+space")});
        QCOMPARE(withoutModifierKeys(presses), QList<quint32> {});
        QCOMPARE(m_actions, (QStringList {QStringLiteral("stop"), QStringLiteral("cancel"), QStringLiteral("start")}));
    }

    void everyRepeatedPressMatches()
    {
        setRecording(true);
        // Counts the presses of Space that the server sends to this process.
        struct PressCounter : QAbstractNativeEventFilter
        {
            int presses = 0;
            bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
            {
                const auto *event = static_cast<const xcb_generic_event_t *>(message);
                if (type == "xcb_generic_event_t" && (event->response_type & 0x7f) == XCB_KEY_PRESS
                    && reinterpret_cast<const xcb_key_press_event_t *>(event)->detail == xKeycode(spaceKey))
                    ++presses;
                return false;
            }
        } counter;
        // Installed last, so it sees each event before the grab's filter.
        QCoreApplication::instance()->installNativeEventFilter(&counter);

        // Held long enough for the server's auto-repeat (660 ms delay).
        QVERIFY(xdotool({QStringLiteral("keydown"), QStringLiteral("space"), QStringLiteral("sleep"),
            QStringLiteral("1.2"), QStringLiteral("keyup"), QStringLiteral("space")}));
        const QList<quint32> presses = pressIntoWindow(*m_window, {});
        QCoreApplication::instance()->removeNativeEventFilter(&counter);
        QCOMPARE(withoutModifierKeys(presses), QList<quint32> {});
        QVERIFY2(counter.presses >= 3, "the key was not repeated");
        QCOMPARE(m_actions, QStringList(counter.presses, QStringLiteral("stop")));
    }

    void aGrabHeldByAnotherClientIsReported()
    {
        // Another X client holds Ctrl+Alt+K.
        xcb_connection_t *other = xcb_connect(nullptr, nullptr);
        QVERIFY(!xcb_connection_has_error(other));
        const auto disconnect = qScopeGuard([other] { xcb_disconnect(other); });
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(other)).data->root;
        XcbReply<xcb_generic_error_t> error(xcb_request_check(other,
            xcb_grab_key_checked(other, 0, root, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1, xKeycode(40),
                XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)));
        QVERIFY(!error);

        QStringList lines;
        Logger::Capture capture([&lines](const QString &line) { lines << line; });
        m_manager->setStartShortcut(AppShortcut {40, AppShortcut::control | AppShortcut::option});
        const QStringList refusedOnce {
            QStringLiteral("[HotkeyManager] ❌ Key grab refused — another application holds Ctrl+Alt+K")};
        QCOMPARE(lines, refusedOnce);
        // Starting and stopping recordings asks for the key again, without repeating the news.
        for (int i = 0; i < 3; ++i) {
            setRecording(true);
            setRecording(false);
        }
        QCOMPARE(lines, refusedOnce);

        // Once the other client lets go, the key is ours at the next request.
        xcb_ungrab_key(other, xKeycode(40), root, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1);
        xcb_flush(other);
        XcbReply<xcb_get_input_focus_reply_t>(xcb_get_input_focus_reply(other, xcb_get_input_focus(other), nullptr));
        setRecording(true);
        setRecording(false);
        QCOMPARE(lines, refusedOnce);
        QCOMPARE(withoutModifierKeys(pressIntoWindow(*m_window, {QStringLiteral("ctrl+alt+k")})), QList<quint32> {});
        QCOMPARE(m_actions, QStringList {QStringLiteral("start")});
        m_manager->setStartShortcut(AppShortcut::defaultStart);
    }

    void aStartShortcutHeldAtLaunchIsShownAndTakenOnceFree()
    {
        // Another X client (a window manager's own binding, say) holds Ctrl+Alt+Space before the
        // manager starts.
        m_manager.reset();
        xcb_connection_t *other = xcb_connect(nullptr, nullptr);
        QVERIFY(!xcb_connection_has_error(other));
        const auto disconnect = qScopeGuard([other] { xcb_disconnect(other); });
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(other)).data->root;
        XcbReply<xcb_generic_error_t> error(xcb_request_check(other,
            xcb_grab_key_checked(other, 0, root, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1, xKeycode(spaceKey),
                XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)));
        QVERIFY(!error);

        QStringList lines;
        Logger::Capture capture([&lines](const QString &line) { lines << line; });
        m_manager = makeManager();
        QSignalSpy notices(m_manager.get(), &HotkeyManager::shortcutUnavailable);
        install(*m_manager);
        // Only what is true: the key is refused, the shortcuts are not active.
        const QStringList refused {
            QStringLiteral("[HotkeyManager] ❌ Key grab refused — another application holds Ctrl+Alt+Space")};
        QCOMPARE(lines, refused);
        QCOMPARE(notices.size(), 1);
        const QString notice = notices.first().first().toString();
        QVERIFY2(notice.contains(QStringLiteral("Ctrl+Alt+Space"))
                && notice.contains(QStringLiteral("Settings › Shortcuts")),
            qPrintable(notice));
        QCOMPARE(
            withoutModifierKeys(pressIntoWindow(*m_window, {QStringLiteral("ctrl+alt+space")})), QList<quint32> {});
        QVERIFY(m_actions.isEmpty());

        // The other client lets go: the key is taken without a recording or a restart.
        xcb_ungrab_key(other, xKeycode(spaceKey), root, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1);
        xcb_flush(other);
        const QString active = QStringLiteral("[HotkeyManager] ✅ Key grab installed — global shortcuts active");
        QTRY_VERIFY2_WITH_TIMEOUT(lines.contains(active), qPrintable(lines.join(u'\n')), 10000);
        QCOMPARE(lines, refused + QStringList {active});
        QCOMPARE(
            withoutModifierKeys(pressIntoWindow(*m_window, {QStringLiteral("ctrl+alt+space")})), QList<quint32> {});
        QCOMPARE(m_actions, QStringList {QStringLiteral("start")});
        QCOMPARE(notices.size(), 1);
    }

    // A new keyboard mapping (a layout set, a keyboard plugged in, key events from XTEST after the
    // keyboard's) renews the grabs. The start shortcut stays taken all the while: another client
    // that tries to grab it the whole time never gets it, so no press can slip past to the focused
    // window.
    void theStartShortcutStaysTakenWhileTheMappingChanges()
    {
        std::atomic<bool> stop = false;
        std::atomic<int> lapses = 0;
        std::thread rival([&stop, &lapses] {
            xcb_connection_t *other = xcb_connect(nullptr, nullptr);
            const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(other)).data->root;
            const uint16_t modifiers = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;
            while (!stop && !xcb_connection_has_error(other)) {
                XcbReply<xcb_generic_error_t> error(xcb_request_check(other,
                    xcb_grab_key_checked(
                        other, 0, root, modifiers, xKeycode(spaceKey), XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)));
                if (!error) {
                    ++lapses;
                    XcbReply<xcb_generic_error_t>(
                        xcb_request_check(other, xcb_ungrab_key_checked(other, xKeycode(spaceKey), root, modifiers)));
                }
            }
            xcb_disconnect(other);
        });
        const auto stopRival = qScopeGuard([&] {
            stop = true;
            if (rival.joinable())
                rival.join();
        });

        // Each change of the last key code, even to what it was, tells every client of a new mapping.
        xcb_connection_t *changer = xcb_connect(nullptr, nullptr);
        QVERIFY(!xcb_connection_has_error(changer));
        const auto disconnect = qScopeGuard([changer] { xcb_disconnect(changer); });
        const xcb_keycode_t lastKey = xcb_get_setup(changer)->max_keycode;
        XcbReply<xcb_get_keyboard_mapping_reply_t> mapping(
            xcb_get_keyboard_mapping_reply(changer, xcb_get_keyboard_mapping(changer, lastKey, 1), nullptr));
        QVERIFY(mapping);
        for (int i = 0; i < 30; ++i) {
            XcbReply<xcb_generic_error_t> error(xcb_request_check(changer,
                xcb_change_keyboard_mapping_checked(changer, 1, lastKey, mapping->keysyms_per_keycode,
                    xcb_get_keyboard_mapping_keysyms(mapping.get()))));
            QVERIFY(!error);
            // The grabs are renewed once the notice of the new mapping is handled.
            QVERIFY(X11Sync::dispatchEarlierEvents());
        }
        stop = true;
        rival.join();
        QCOMPARE(lapses.load(), 0);
        QCOMPARE(
            withoutModifierKeys(pressIntoWindow(*m_window, {QStringLiteral("ctrl+alt+space")})), QList<quint32> {});
        QCOMPARE(m_actions, QStringList {QStringLiteral("start")});
    }

    void aDestroyedManagerReleasesItsKeys()
    {
        setRecording(true);
        m_manager.reset();
        const QList<quint32> presses
            = pressIntoWindow(*m_window, {QStringLiteral("ctrl+alt+space"), QStringLiteral("space")});
        QCOMPARE(withoutModifierKeys(presses), (QList<quint32> {xKeycode(spaceKey), xKeycode(spaceKey)}));
        QVERIFY(m_actions.isEmpty());
    }
};

QUILLVANE_TEST_MAIN(TestGlobalShortcutsSession)
#include "test_global_shortcuts_session.moc"
