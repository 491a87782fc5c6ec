// Paste keystrokes under keyboard layouts without a Latin "v" on the active group: a pure Russian
// or Greek layout, and US plus Russian with the Russian group active. The key events name a key,
// not a symbol, so the V key would arrive as Ctrl plus a letter of that script; the text must
// arrive all the same, in a GTK editor (mousepad), a VTE terminal (lxterminal) and Chromium; and
// the user's keyboard must stay the user's, during the paste and after it.
#include "TestMain.h"

#include "EditorWindow.h"
#include "InsertionSession.h"
#include "TerminalProcess.h"
#include "TextWindowProcess.h"

#include "ChromiumWindow.h"
#include "KeyboardLayout.h"

#include "platform/x11/X11Connection.h"

#include <QKeyEvent>
#include <QTemporaryDir>

#include <functional>

namespace {

const QString dictated = QStringLiteral("Привет, dictated text");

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

    // A paste that the target never takes keeps its key binding for a while. Meanwhile the
    // user types in the group they chose, a group switch or a new layout of theirs stays, and
    // afterwards the keyboard is the user's as it stands.
    void userKeepsTheKeyboardDuringAPasteNotTaken_data()
    {
        QTest::addColumn<QString>("layouts");
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("userGroup");
        QTest::addColumn<QString>("userLayout");
        QTest::newRow("ru") << QStringLiteral("ru") << 0 << -1 << QString();
        QTest::newRow("us,ru, user switches to us") << QStringLiteral("us,ru") << 1 << 0 << QString();
        QTest::newRow("us,ru, user stays in ru") << QStringLiteral("us,ru") << 1 << -1 << QString();
        QTest::newRow("ru, user sets gr") << QStringLiteral("ru") << 0 << -1 << QStringLiteral("gr");
    }

    void userKeepsTheKeyboardDuringAPasteNotTaken()
    {
        QFETCH(QString, layouts);
        QFETCH(int, group);
        QFETCH(int, userGroup);
        QFETCH(QString, userLayout);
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

        const QString notTaken = QStringLiteral("[TextInjector] ⚠️ The frontmost app did not take the text");
        QTRY_VERIFY2_WITH_TIMEOUT(log.lines.contains(notTaken), qPrintable(log.lines.join(u'\n')), 15000);
        const KeyboardState after = KeyboardState::current();
        QVERIFY2(after == expected, qPrintable(after.differencesTo(expected)));
        QCOMPARE(groupDuringThePaste, group);
        QVERIFY(!anyKeyDown());
    }
};

QUILLVANE_TEST_MAIN(TestKeyboardLayoutPasteSession)
#include "test_keyboard_layout_paste_session.moc"
