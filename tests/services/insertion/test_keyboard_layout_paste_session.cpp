// Paste keystrokes under keyboard layouts without a Latin "v" on the active group: a pure Russian
// layout, and US plus Russian with the Russian group active. The key events name a key, not a
// symbol, so the V key would arrive as Ctrl plus a Cyrillic letter; the text must arrive all
// the same, in a GTK editor (mousepad) and a VTE terminal (lxterminal).
#include "TestMain.h"

#include "EditorWindow.h"
#include "InsertionSession.h"
#include "TerminalProcess.h"
#include "TextWindowProcess.h"

#include "platform/pastekeystroke/X11SymbolKey.h"
#include "platform/x11/X11Connection.h"

#include <QProcess>
#include <QTemporaryDir>

#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

namespace {

const QString dictated = QStringLiteral("Привет, dictated text");
constexpr xcb_keysym_t keysymV = 0x0076;

// A keyboard layout set with setxkbmap for the life of the object (or until `restore`), with
// one of its groups locked; the session's US layout comes back afterwards.
class KeyboardLayout
{
public:
    KeyboardLayout(const QString &layouts, int lockedGroup)
    {
        m_ok = QProcess::execute(QStringLiteral("setxkbmap"), {QStringLiteral("-layout"), layouts}) == 0;
        xcb_connection_t *connection = X11Connection::connection();
        xcb_xkb_latch_lock_state(
            connection, XCB_XKB_ID_USE_CORE_KBD, 0, 0, 1, static_cast<uint8_t>(lockedGroup), 0, 0, 0);
        xcb_flush(connection);
    }
    ~KeyboardLayout() { restore(); }

    bool ok() const { return m_ok; }
    void restore()
    {
        if (std::exchange(m_restored, true))
            return;
        QProcess::execute(QStringLiteral("setxkbmap"), {QStringLiteral("-layout"), QStringLiteral("us")});
    }

private:
    bool m_ok = false;
    bool m_restored = false;
};

// Whether a key press types "v" in the group in force, without any change of the keyboard.
bool activeGroupTypesV()
{
    return !X11SymbolKey(X11Connection::connection(), keysymV).changedKeyboard();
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
        QTest::newRow("us,ru with the Russian group") << QStringLiteral("us,ru") << 1;
    }

private Q_SLOTS:
    void textReachesAGtkEditor_data() { addLayoutRows(); }

    void textReachesAGtkEditor()
    {
        QFETCH(QString, layouts);
        QFETCH(int, group);
        QUILLVANE_REQUIRE(SessionFeature::windowManager);
        QTemporaryDir dir;
        EditorWindow editor(dir.filePath(QStringLiteral("dictation.txt")));
        QString error;
        QVERIFY2(editor.start(&error), qPrintable(error));
        QVERIFY2(editor.waitUntilActive(20000), "the editor's window did not become active");

        KeyboardLayout layout(layouts, group);
        QVERIFY(layout.ok());
        QTRY_VERIFY_WITH_TIMEOUT(!activeGroupTypesV(), 5000);
        PendingInsertion pending;
        QVERIFY(pending.other.bringToFront());

        pending.injector->insertText(dictated, TextInjectionMethod::automatic);
        const QString sent = QStringLiteral("[TextInjector] ✅ Ctrl+V sent to frontmost app");
        QTRY_VERIFY2_WITH_TIMEOUT(pending.log.lines.contains(sent), qPrintable(pending.log.lines.join(u'\n')), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!pending.injector->previousApp(), 10000);
        // The layout and the group are as they were.
        QVERIFY(!activeGroupTypesV());
        QVERIFY(!anyKeyDown());

        // Saving presses Ctrl+S: under the session's own layout.
        layout.restore();
        QCOMPARE(editor.saveUntil(dictated, 15000), dictated);
    }

    void textReachesAVteTerminal_data() { addLayoutRows(); }

    void textReachesAVteTerminal()
    {
        QFETCH(QString, layouts);
        QFETCH(int, group);
        QUILLVANE_REQUIRE(SessionFeature::windowManager);
        TerminalProcess terminal;
        QVERIFY2(terminal.start(QStringLiteral("lxterminal"), {QStringLiteral("--no-remote")},
                     &TerminalProcess::lxterminalCommand),
            "the terminal did not come up");

        KeyboardLayout layout(layouts, group);
        QVERIFY(layout.ok());
        QTRY_VERIFY_WITH_TIMEOUT(!activeGroupTypesV(), 5000);
        PendingInsertion pending;
        QVERIFY(pending.other.bringToFront());

        pending.injector->insertText(dictated, TextInjectionMethod::automatic);
        QTRY_COMPARE_WITH_TIMEOUT(terminal.received(), dictated, 10000);
        const QString sent = QStringLiteral("[TextInjector] ✅ Ctrl+Shift+V sent to frontmost app");
        QTRY_VERIFY2_WITH_TIMEOUT(pending.log.lines.contains(sent), qPrintable(pending.log.lines.join(u'\n')), 10000);
        QVERIFY(!activeGroupTypesV());
        QVERIFY(!anyKeyDown());
        // Nothing more arrives, no escape sequence of a Cyrillic key.
        QTest::qWait(1000);
        QCOMPARE(terminal.received(), dictated);
    }
};

QUILLVANE_TEST_MAIN(TestKeyboardLayoutPasteSession)
#include "test_keyboard_layout_paste_session.moc"
