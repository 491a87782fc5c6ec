// Dictated text pasted into real terminal emulators: xterm, which pastes the PRIMARY selection with
// Shift+Insert and has no binding for Ctrl+Shift+V, and lxterminal, a VTE terminal that pastes the
// clipboard with Ctrl+Shift+V. A program inside the terminal copies every byte it reads to a file.
#include "TestMain.h"

#include "InsertionSession.h"
#include "TerminalProcess.h"
#include "TextWindowProcess.h"

#include "platform/clipboard/FakeClipboard.h"
#include "platform/pastekeystroke/FakePasteKeystroke.h"
#include "platform/x11/X11Connection.h"

namespace {

const QString dictated = QStringLiteral("Grüße 🎉 done");

} // namespace

class TestTerminalPasteSession : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dictatedTextArrivesOnceInATerminal_data()
    {
        using WithCommand = TerminalProcess::WithCommand;
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<WithCommand>("withCommand");
        QTest::addColumn<QString>("keystroke");
        // xterm reads UTF-8 only when told so, whatever the locale.
        QTest::newRow("xterm") << QStringLiteral("xterm") << QStringList {QStringLiteral("-u8")}
                               << WithCommand(&TerminalProcess::xtermCommand) << QStringLiteral("Shift+Insert");
        QTest::newRow("lxterminal (VTE)")
            << QStringLiteral("lxterminal") << QStringList {QStringLiteral("--no-remote")}
            << WithCommand(&TerminalProcess::lxterminalCommand) << QStringLiteral("Ctrl+Shift+V");
    }

    void dictatedTextArrivesOnceInATerminal()
    {
        using WithCommand = TerminalProcess::WithCommand;
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        QFETCH(WithCommand, withCommand);
        QFETCH(QString, keystroke);
        QUILLVANE_REQUIRE(SessionFeature::windowManager);
        QUILLVANE_REQUIRE_PROGRAM(program);

        TerminalProcess terminal;
        QVERIFY2(terminal.start(program, arguments, withCommand), "the terminal did not come up");
        PendingInsertion pending;
        QVERIFY(pending.other.bringToFront());

        pending.injector->insertText(dictated, TextInjectionMethod::automatic);
        QTRY_COMPARE_WITH_TIMEOUT(terminal.received(), dictated, 10000);
        const QString sent = QStringLiteral("[TextInjector] ✅ %1 sent to frontmost app").arg(keystroke);
        QTRY_VERIFY2_WITH_TIMEOUT(pending.log.lines.contains(sent), qPrintable(pending.log.lines.join(u'\n')), 10000);
        QVERIFY(!pending.log.lines.contains(
            QStringLiteral("[TextInjector] ⚠️ The frontmost app did not take the text")));
        // Nothing arrives twice, and no control character comes after it.
        QTest::qWait(1000);
        QCOMPARE(terminal.received(), dictated);
        QVERIFY(!anyKeyDown());
    }

    // mlterm names itself in the class part of WM_CLASS and xterm in the instance part; it pastes
    // like xterm. A window with that WM_CLASS stands in for it.
    void mltermIsPastedLikeXterm()
    {
        QUILLVANE_REQUIRE(SessionFeature::windowManager);
        OtherWindow mlterm;
        const QByteArray wmClass("xterm\0mlterm\0", 13);
        xcb_change_property(X11Connection::connection(), XCB_PROP_MODE_REPLACE, xcb_window_t(mlterm.winId()),
            XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, wmClass.size(), wmClass.constData());
        QVERIFY(mlterm.bringToFront());

        auto clipboard = std::make_shared<FakeClipboard>();
        auto keystroke = std::make_shared<FakePasteKeystroke>();
        keystroke->onPaste = [clipboard](PasteShortcut) { clipboard->fetch(); };
        auto windows = std::make_shared<X11WindowSystem>();
        auto injector
            = std::make_shared<TextInjector>(windows, clipboard, keystroke, std::make_shared<AtspiTextInsertion>());
        injector->rememberTargetApp();
        QVERIFY(injector->previousApp());
        QCOMPARE(injector->previousApp()->windowClass, QStringLiteral("mlterm"));
        QCOMPARE(injector->previousApp()->instanceName, QStringLiteral("xterm"));
        injector->insertText(dictated, TextInjectionMethod::automatic);
        QTRY_COMPARE_WITH_TIMEOUT(keystroke->sent, QList<PasteShortcut> {PasteShortcut::shiftInsert}, 5000);
        QCOMPARE(clipboard->selection, dictated);
    }
};

QUILLVANE_TEST_MAIN(TestTerminalPasteSession)
#include "test_terminal_paste_session.moc"
