// Paste keystrokes under keyboard layouts without a Latin "v" on the active group: a pure Russian
// or Greek layout, and US plus Russian with the Russian group active. The key events name a key,
// not a symbol, so the V key would arrive as Ctrl plus a letter of that script; the text must
// arrive all the same, in a GTK editor (mousepad), a VTE terminal (lxterminal) and Chromium; and
// the user's keyboard must stay the user's, during the paste and after it, also in a Qt 5 editor
// (FeatherPad), which reads keys in the layout group that its own copy of the keyboard state
// names.
#include "TestMain.h"

#include "EditorWindow.h"
#include "InsertionSession.h"
#include "TerminalProcess.h"
#include "TextWindowProcess.h"

#include "ChromiumWindow.h"
#include "FeatherPadWindow.h"
#include "KeyboardLayout.h"
#include "SessionKeyboard.h"

#include "platform/clock/ManualClock.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/XcbReply.h"

#include <QKeyEvent>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include <xcb/xtest.h>

namespace {

const QString dictated = QStringLiteral("Привет, dictated text");
// X keycodes of the keys at V's and C's places on an evdev keyboard.
constexpr xcb_keycode_t keyAtPlaceOfV = 55;
constexpr xcb_keycode_t keyAtPlaceOfC = 54;
constexpr xcb_keycode_t leftShift = 50;

// A window of the test process that takes no paste, answers no pings (so a paste waits the
// longest for it) and counts the Ctrl key presses it gets.
class WindowWithoutPaste : public OtherWindow
{
public:
    bool bringToFront()
    {
        if (!OtherWindow::bringToFront())
            return false;
        const xcb_atom_t protocols[] = {X11Connection::atom("WM_DELETE_WINDOW"), X11Connection::atom("WM_TAKE_FOCUS")};
        xcb_change_property(X11Connection::connection(), XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(winId()),
            X11Connection::atom("WM_PROTOCOLS"), XCB_ATOM_ATOM, 32, 2, protocols);
        xcb_flush(X11Connection::connection());
        return true;
    }

    int controlPresses = 0;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->modifiers() & Qt::ControlModifier)
            ++controlPresses;
    }
};

// The user typing steadily on the key at V's place, through
// a connection of its own, from construction until `stop`.
class UserTyping
{
public:
    UserTyping()
        : m_thread([this] { type(); })
    { }
    ~UserTyping() { stop(); }
    UserTyping(const UserTyping &) = delete;
    UserTyping &operator=(const UserTyping &) = delete;

    // Stops typing; the number of keys typed.
    int stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        return m_typed;
    }
    int typed() const { return m_typed; }

private:
    void type()
    {
        xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
        while (!m_stop && !xcb_connection_has_error(connection)) {
            xcb_test_fake_input(connection, XCB_KEY_PRESS, keyAtPlaceOfV, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
            xcb_test_fake_input(connection, XCB_KEY_RELEASE, keyAtPlaceOfV, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
            XcbReply<xcb_get_input_focus_reply_t>(
                xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
            ++m_typed;
            // A fast typist's pace.
            std::this_thread::sleep_for(std::chrono::milliseconds(8));
        }
        xcb_disconnect(connection);
    }

    std::atomic<bool> m_stop = false;
    std::atomic<int> m_typed = 0;
    std::thread m_thread;
};

// Sends a paste keystroke and notes when the keystroke is over, its hold included.
QCoro::Task<> sendPasteAndNote(XTestPasteKeystroke *keystroke, bool *done)
{
    co_await keystroke->sendPaste(PasteShortcut::controlV, PasteKeyMatch::bySymbol);
    *done = true;
}

} // namespace

class TestKeyboardLayoutPasteSession : public QObject
{
    Q_OBJECT

    static void addLayoutRows()
    {
        QTest::addColumn<QString>("layouts");
        QTest::addColumn<int>("group");
        QTest::newRow("ru") << QStringLiteral("ru") << 0;
        QTest::newRow("gr") << QStringLiteral("gr") << 0;
        QTest::newRow("us,ru with the Russian group") << QStringLiteral("us,ru") << 1;
    }

    // The key code whose symbols differ between the two snapshots; 0 when none or several do.
    static int boundKeycode(const KeyboardState &before, const KeyboardState &during)
    {
        if (before.keysymsPerKeycode != during.keysymsPerKeycode || before.symbols.size() != during.symbols.size()
            || before.keysymsPerKeycode == 0)
            return 0;
        const int minKeycode = xcb_get_setup(X11Connection::connection())->min_keycode;
        int found = 0;
        for (qsizetype index = 0; index < before.symbols.size(); index += before.keysymsPerKeycode) {
            if (before.symbols.mid(index, before.keysymsPerKeycode)
                == during.symbols.mid(index, during.keysymsPerKeycode))
                continue;
            if (found != 0)
                return 0;
            found = minKeycode + static_cast<int>(index / before.keysymsPerKeycode);
        }
        return found;
    }

    // The row's layout, set for the life of the object.
    static KeyboardLayout rowLayout()
    {
        QFETCH(QString, layouts);
        QFETCH(int, group);
        return KeyboardLayout(layouts, group);
    }

    // Pastes `dictated` under `layout` into the window now active, from a window put in front of
    // it: `waitUntilArrived` waits for the text in the target, the log names `keystroke`, and the
    // keyboard is then as it was. The caller goes on only if the test has not failed.
    static void pasteUnder(const KeyboardLayout &layout, const QString &keystroke,
        const std::function<void(const TextInjector &)> &waitUntilArrived)
    {
        QVERIFY(layout.ok());
        QTRY_VERIFY_WITH_TIMEOUT(!activeGroupTypesV(), 5000);
        const KeyboardState before = KeyboardState::current();
        PendingInsertion pending;
        QVERIFY(pending.other.bringToFront());

        pending.injector->insertText(dictated, TextInjectionMethod::automatic);
        waitUntilArrived(*pending.injector);
        if (QTest::currentTestFailed())
            return;
        const QString sent = QStringLiteral("[TextInjector] ✅ %1 sent to frontmost app").arg(keystroke);
        QTRY_VERIFY2_WITH_TIMEOUT(pending.log.lines.contains(sent), qPrintable(pending.log.lines.join(u'\n')), 10000);
        // The layout and the group are as they were.
        const KeyboardState after = KeyboardState::current();
        QVERIFY2(after == before, qPrintable(after.differencesTo(before)));
        QVERIFY(!anyKeyDown());
    }

private Q_SLOTS:
    void textReachesAGtkEditor_data() { addLayoutRows(); }

    void textReachesAGtkEditor()
    {
        QUILLVANE_REQUIRE(SessionFeature::windowManager);
        QTemporaryDir dir;
        EditorWindow editor(dir.filePath(QStringLiteral("dictation.txt")));
        QString error;
        QVERIFY2(editor.start(&error), qPrintable(error));
        QVERIFY2(editor.waitUntilActive(20000), "the editor's window did not become active");

        KeyboardLayout layout = rowLayout();
        // The editor's text shows only on saving: the paste is over once the injector has let go
        // of its target.
        pasteUnder(layout, QStringLiteral("Ctrl+V"),
            [](const TextInjector &injector) { QTRY_VERIFY_WITH_TIMEOUT(!injector.previousApp(), 10000); });
        if (QTest::currentTestFailed())
            return;

        // Saving presses Ctrl+S: under the session's own layout.
        layout.restore();
        QCOMPARE(editor.saveUntil(dictated, 15000), dictated);
    }

    void textReachesAVteTerminal_data() { addLayoutRows(); }

    void textReachesAVteTerminal()
    {
        QUILLVANE_REQUIRE(SessionFeature::windowManager);
        TerminalProcess terminal;
        QVERIFY2(terminal.start(QStringLiteral("lxterminal"), {QStringLiteral("--no-remote")},
                     &TerminalProcess::lxterminalCommand),
            "the terminal did not come up");

        const KeyboardLayout layout = rowLayout();
        pasteUnder(layout, QStringLiteral("Ctrl+Shift+V"),
            [&](const TextInjector &) { QTRY_COMPARE_WITH_TIMEOUT(terminal.received(), dictated, 10000); });
        if (QTest::currentTestFailed())
            return;
        // Nothing more arrives, no escape sequence of a Cyrillic key.
        QTest::qWait(1000);
        QCOMPARE(terminal.received(), dictated);
    }

    void textReachesAQtWindow_data() { addLayoutRows(); }

    void textReachesAQtWindow()
    {
        QUILLVANE_REQUIRE(SessionFeature::windowManager);
        TextWindowProcess target;
        QVERIFY(target.start());
        QTRY_COMPARE_WITH_TIMEOUT(activeWindowId(), target.windowId(), 10000);

        const KeyboardLayout layout = rowLayout();
        pasteUnder(layout, QStringLiteral("Ctrl+V"),
            [&](const TextInjector &) { QTRY_COMPARE_WITH_TIMEOUT(target.receivedText(), dictated, 10000); });
    }

    // Chromium matches Ctrl+V by the key's place under a layout without Latin letters, and
    // ignores a key code that no physical key sends.
    void textReachesChromium_data() { addLayoutRows(); }

    void textReachesChromium()
    {
        QUILLVANE_REQUIRE(SessionFeature::windowManager);
        QUILLVANE_REQUIRE_PROGRAM(QStringLiteral("chromium"));
        ChromiumWindow chromium;
        QString error;
        QVERIFY2(chromium.start(&error), qPrintable(error));

        const KeyboardLayout layout = rowLayout();
        pasteUnder(layout, QStringLiteral("Ctrl+V"),
            [&](const TextInjector &) { QTRY_COMPARE_WITH_TIMEOUT(chromium.received(), dictated, 20000); });
    }

    // The user keeps typing on the key at V's place while a dictation is pasted: every key types
    // the user's own letter, before, during and after the keystroke, and the text arrives once.
    void userKeysDuringAPasteTypeTheUsersLetter_data()
    {
        QTest::addColumn<QString>("layouts");
        QTest::addColumn<int>("group");
        QTest::addColumn<QString>("letter");
        QTest::addColumn<bool>("chromium");
        for (const bool chromium : {false, true}) {
            const char *target = chromium ? "Chromium" : "Qt window";
            QTest::addRow("ru, %s", target) << QStringLiteral("ru") << 0 << QStringLiteral("м") << chromium;
            QTest::addRow("gr, %s", target) << QStringLiteral("gr") << 0 << QStringLiteral("ω") << chromium;
            QTest::addRow("us,ru with the Russian group, %s", target)
                << QStringLiteral("us,ru") << 1 << QStringLiteral("м") << chromium;
        }
    }

    void userKeysDuringAPasteTypeTheUsersLetter()
    {
        QFETCH(QString, layouts);
        QFETCH(int, group);
        QFETCH(QString, letter);
        QFETCH(bool, chromium);
        QUILLVANE_REQUIRE(SessionFeature::windowManager);
        TextWindowProcess window;
        ChromiumWindow browser;
        quint32 targetId = 0;
        std::function<QString()> received;
        if (chromium) {
            QUILLVANE_REQUIRE_PROGRAM(QStringLiteral("chromium"));
            QString error;
            QVERIFY2(browser.start(&error), qPrintable(error));
            targetId = browser.windowId();
            received = [&browser] { return browser.received(); };
        } else {
            QVERIFY(window.start());
            targetId = window.windowId();
            QTRY_COMPARE_WITH_TIMEOUT(activeWindowId(), targetId, 10000);
            received = [&window] { return window.receivedText(); };
        }

        const KeyboardLayout layout(layouts, group);
        QVERIFY(layout.ok());
        QTRY_VERIFY_WITH_TIMEOUT(!activeGroupTypesV(), 5000);
        PendingInsertion pending;
        QVERIFY(pending.other.bringToFront());
        pending.injector->insertText(dictated, TextInjectionMethod::automatic);
        QTRY_COMPARE_WITH_TIMEOUT(activeWindowId(), targetId, 10000);

        // From the target's return to the front until well after the text has arrived.
        UserTyping typing;
        QTRY_VERIFY_WITH_TIMEOUT(received().contains(dictated), 20000);
        const int typedWhenArrived = typing.typed();
        QTRY_VERIFY_WITH_TIMEOUT(typing.typed() > typedWhenArrived + 20, 10000);
        const int typed = typing.stop();

        QTRY_VERIFY_WITH_TIMEOUT(received().size() >= dictated.size() + typed, 10000);
        const QString text = received();
        QCOMPARE(text.count(dictated), 1);
        QString typedText = text;
        typedText.remove(dictated);
        QString notTheUsersLetter = typedText;
        notTheUsersLetter.remove(letter);
        QCOMPARE(notTheUsersLetter, QString());
        QCOMPARE(typedText.size(), typed);
        QVERIFY(!anyKeyDown());
    }

    // A Qt window answers a ping only to a listener of the root window's own structure changes;
    // a read-only one never fetches the text. The key bound for the keystroke is put back as
    // soon as the window has answered, while the clock stands well short of the time limit.
    void holdEndsWhenAQtWindowTakingNoTextAnswers()
    {
        QUILLVANE_REQUIRE(SessionFeature::windowManager);
        TextWindowProcess target;
        QVERIFY(target.start({QStringLiteral("--read-only")}));
        QTRY_COMPARE_WITH_TIMEOUT(activeWindowId(), target.windowId(), 10000);
        const KeyboardLayout layout(QStringLiteral("ru"), 0);
        QVERIFY(layout.ok());
        QTRY_VERIFY_WITH_TIMEOUT(!activeGroupTypesV(), 5000);
        const KeyboardState before = KeyboardState::current();

        ManualClock clock;
        ScopedClock scoped(clock);
        auto clipboard = std::make_shared<QtClipboard>();
        clipboard->replaceWithText(dictated);
        const quint64 fetchesBefore = clipboard->fetchCount();
        XTestPasteKeystroke keystroke(clipboard);
        bool done = false;
        sendPasteAndNote(&keystroke, &done);
        QVERIFY2(KeyboardState::current() != before, "no key was bound for the keystroke");

        // The clock moves by a poll interval at a time, to a tenth of the time limit at most.
        for (int step = 0; step < 10 && !done; ++step) {
            if (!QTest::qWaitFor([&] { return done; }, 500))
                clock.advance(std::chrono::milliseconds(20));
        }
        QVERIFY2(done, "the hold did not end on the window's answer");
        QCOMPARE(clipboard->fetchCount(), fetchesBefore);
        const KeyboardState after = KeyboardState::current();
        QVERIFY2(after == before, qPrintable(after.differencesTo(before)));
        QVERIFY(!anyKeyDown());
    }

    // A paste that the target never takes keeps its key binding for a while. Meanwhile the
    // user types in the group they chose, a group switch or a new layout of theirs stays, and
    // afterwards the keyboard is the user's as it stands.
    void userKeepsTheKeyboardDuringAPasteNotTaken_data()
    {
        QTest::addColumn<QString>("layouts");
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("userGroup");
        QTest::addColumn<QString>("userLayout");
        QTest::addColumn<QString>("userRemaps");
        QTest::newRow("ru") << QStringLiteral("ru") << 0 << -1 << QString() << QString();
        QTest::newRow("us,ru, user switches to us") << QStringLiteral("us,ru") << 1 << 0 << QString() << QString();
        QTest::newRow("us,ru, user stays in ru") << QStringLiteral("us,ru") << 1 << -1 << QString() << QString();
        QTest::newRow("ru, user sets gr") << QStringLiteral("ru") << 0 << -1 << QStringLiteral("gr") << QString();
        QTest::newRow("ru, user sets us") << QStringLiteral("ru") << 0 << -1 << QStringLiteral("us") << QString();
        QTest::newRow("gr, user sets us") << QStringLiteral("gr") << 0 << -1 << QStringLiteral("us") << QString();
        QTest::newRow("ru, user sets us,ru") << QStringLiteral("ru") << 0 << -1 << QStringLiteral("us,ru") << QString();
        QTest::newRow("ru, user maps the bound key with xmodmap")
            << QStringLiteral("ru") << 0 << -1 << QString() << QStringLiteral("the bound key");
        QTest::newRow("ru, user maps another key with xmodmap")
            << QStringLiteral("ru") << 0 << -1 << QString() << QStringLiteral("another key");
    }

    void userKeepsTheKeyboardDuringAPasteNotTaken()
    {
        QFETCH(QString, layouts);
        QFETCH(int, group);
        QFETCH(int, userGroup);
        QFETCH(QString, userLayout);
        QFETCH(QString, userRemaps);
        QUILLVANE_REQUIRE(SessionFeature::windowManager);
        // The keyboard as the user's own change leaves it.
        KeyboardState expected;
        if (!userLayout.isEmpty()) {
            KeyboardLayout users(userLayout, 0);
            QVERIFY(users.ok());
            expected = KeyboardState::current();
        }
        KeyboardLayout layout(layouts, group);
        QVERIFY(layout.ok());
        QTRY_VERIFY_WITH_TIMEOUT(!activeGroupTypesV(), 5000);
        const KeyboardState before = KeyboardState::current();
        if (userLayout.isEmpty()) {
            expected = before;
            if (userGroup >= 0)
                expected.lockedGroup = userGroup;
        }

        WindowWithoutPaste target;
        QVERIFY(target.bringToFront());
        auto injector = makeSessionInjector();
        injector->rememberTargetApp();
        LogRecorder log;
        injector->insertText(dictated, TextInjectionMethod::automatic);
        QTRY_VERIFY_WITH_TIMEOUT(target.controlPresses > 0, 10000);
        // The paste waits for its target now; what the user types is in the user's group.
        const int groupDuringThePaste = KeyboardState::current().lockedGroup;
        if (userGroup >= 0)
            lockKeyboardGroup(userGroup);
        if (!userLayout.isEmpty())
            QCOMPARE(QProcess::execute(QStringLiteral("setxkbmap"), {QStringLiteral("-layout"), userLayout}), 0);
        if (!userRemaps.isEmpty()) {
            const KeyboardState during = KeyboardState::current();
            const int bound = boundKeycode(before, during);
            QVERIFY2(bound != 0, "no key was bound for the keystroke");
            // The bound key gets the very symbols it has now; another key (the one left of 1)
            // gets new ones, which leaves the bound key to be put back.
            constexpr int keyLeftOfOne = 49;
            const bool boundKey = userRemaps == QStringLiteral("the bound key");
            const QString mapping = boundKey ? QStringLiteral("keycode %1 = v V").arg(bound)
                                             : QStringLiteral("keycode %1 = grave asciitilde").arg(keyLeftOfOne);
            QCOMPARE(QProcess::execute(QStringLiteral("xmodmap"), {QStringLiteral("-e"), mapping}), 0);
            expected = KeyboardState::current();
            if (!boundKey) {
                const qsizetype row
                    = (bound - xcb_get_setup(X11Connection::connection())->min_keycode) * before.keysymsPerKeycode;
                for (qsizetype column = 0; column < before.keysymsPerKeycode; ++column)
                    expected.symbols[row + column] = before.symbols[row + column];
            }
        }

        const QString notTaken = QStringLiteral("[TextInjector] ⚠️ The frontmost app did not take the text");
        QTRY_VERIFY2_WITH_TIMEOUT(log.lines.contains(notTaken), qPrintable(log.lines.join(u'\n')), 15000);
        const KeyboardState after = KeyboardState::current();
        QVERIFY2(after == expected, qPrintable(after.differencesTo(expected)));
        QCOMPARE(groupDuringThePaste, group);
        QVERIFY(!anyKeyDown());
    }

    // A dictation pasted into a Qt 5 editor; the user types on before it and after it, on the
    // keyboard (not through the XTEST device that the paste may use): each key types the letter
    // of the group in force, also after the paste's key binding and its undoing. Qt 5 starts its
    // own keyboard state over from the first group at each keymap change and at each switch of
    // the core keyboard between devices.
    void userKeysAfterAPasteTypeTheActiveGroupInAQt5Editor_data()
    {
        QTest::addColumn<QString>("layouts");
        QTest::addColumn<int>("group");
        // What the keys at V's and C's places type in that group.
        QTest::addColumn<QString>("letters");
        QTest::newRow("us,ru with the Russian group") << QStringLiteral("us,ru") << 1 << QStringLiteral("мс");
        QTest::newRow("us,ru,gr with the Greek group") << QStringLiteral("us,ru,gr") << 2 << QStringLiteral("ωψ");
        QTest::newRow("ru") << QStringLiteral("ru") << 0 << QStringLiteral("мс");
    }

    void userKeysAfterAPasteTypeTheActiveGroupInAQt5Editor()
    {
        QFETCH(QString, layouts);
        QFETCH(int, group);
        QFETCH(QString, letters);
        QUILLVANE_REQUIRE(SessionFeature::windowManager);
        QUILLVANE_REQUIRE_PROGRAM(QStringLiteral("featherpad"));
        FeatherPadWindow editor;
        QString error;
        QVERIFY2(editor.start(&error), qPrintable(error));
        // The user's keyboard is the one in use, before the layout is set.
        const SessionKeyboard keyboard;
        QVERIFY(keyboard.found());
        QVERIFY(keyboard.type({leftShift}));

        const KeyboardLayout layout(layouts, group);
        QVERIFY(layout.ok());
        QVERIFY(keyboard.type({keyAtPlaceOfV, keyAtPlaceOfC}));
        QTRY_COMPARE_WITH_TIMEOUT(editor.text(), letters, 10000);

        // The editor is read only once the injector has let go of it: a read waits for the
        // editor, which may be waiting for this process's clipboard meanwhile.
        pasteUnder(layout, QStringLiteral("Ctrl+V"), [&](const TextInjector &injector) {
            QTRY_VERIFY_WITH_TIMEOUT(!injector.previousApp(), 10000);
            QTRY_COMPARE_WITH_TIMEOUT(editor.text(), letters + dictated, 10000);
        });
        if (QTest::currentTestFailed())
            return;
        QVERIFY(keyboard.type({keyAtPlaceOfV, keyAtPlaceOfC}));
        QTRY_COMPARE_WITH_TIMEOUT(editor.text(), letters + dictated + letters, 10000);
    }

    // A paste that its target never takes keeps its key bound; meanwhile the user types in a
    // Qt 5 editor, then the application quits and puts the key back at once. Each key types the
    // active group's letter, while the key is bound and after the quit.
    void userKeysTypeTheActiveGroupInAQt5EditorWhileAKeyIsBoundAndAfterTheQuit()
    {
        QUILLVANE_REQUIRE(SessionFeature::windowManager);
        QUILLVANE_REQUIRE_PROGRAM(QStringLiteral("featherpad"));
        FeatherPadWindow editor;
        QString error;
        QVERIFY2(editor.start(&error), qPrintable(error));
        const SessionKeyboard keyboard;
        QVERIFY(keyboard.found());
        QVERIFY(keyboard.type({leftShift}));
        const QString letters = QStringLiteral("мс");
        const KeyboardLayout layout(QStringLiteral("us,ru"), 1);
        QVERIFY(layout.ok());
        QVERIFY(keyboard.type({keyAtPlaceOfV, keyAtPlaceOfC}));
        QTRY_COMPARE_WITH_TIMEOUT(editor.text(), letters, 10000);
        const KeyboardState before = KeyboardState::current();

        // The hold waits on the clock, which stands still.
        ManualClock clock;
        ScopedClock scoped(clock);
        auto clipboard = std::make_shared<QtClipboard>();
        clipboard->replaceWithText(dictated);
        XTestPasteKeystroke keystroke(clipboard);
        WindowWithoutPaste target;
        QVERIFY(target.bringToFront());
        bool done = false;
        sendPasteAndNote(&keystroke, &done);
        QTRY_VERIFY_WITH_TIMEOUT(target.controlPresses > 0, 10000);
        QVERIFY2(KeyboardState::current() != before, "no key was bound for the keystroke");

        QVERIFY(editor.activate());
        QVERIFY(keyboard.type({keyAtPlaceOfV, keyAtPlaceOfC}));
        QTRY_COMPARE_WITH_TIMEOUT(editor.text(), letters + letters, 10000);
        QVERIFY(!done);

        // What the quit and the signal handlers call.
        keystroke.restoreKeyboard();
        const KeyboardState after = KeyboardState::current();
        QVERIFY2(after == before, qPrintable(after.differencesTo(before)));
        QVERIFY(keyboard.type({keyAtPlaceOfV, keyAtPlaceOfC}));
        QTRY_COMPARE_WITH_TIMEOUT(editor.text(), letters + letters + letters, 10000);
        clock.advance(std::chrono::milliseconds(20));
        QTRY_VERIFY(done);
        QVERIFY(!anyKeyDown());
    }
};

QUILLVANE_TEST_MAIN(TestKeyboardLayoutPasteSession)
#include "test_keyboard_layout_paste_session.moc"
