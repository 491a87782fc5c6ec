/*
 * Drives the text injector against real windows of a running X session. Each test starts a helper
 * text window or a GTK editor, lets the injector remember it as the target, and moves focus to a
 * window of the test process. It then calls insertText and polls until the target is active again
 * and holds the text, and until the log shows which path delivered it. Log lines, notices, the
 * clipboard and the key state are checked afterwards, so text that arrives twice, goes by both
 * paths or leaves a key pressed fails the test. Every wait is a timed poll because activation,
 * pasting and clipboard fetches finish asynchronously.
 */
#include "TestMain.h"

#include "EditorWindow.h"
#include "InsertionSession.h"
#include "TextWindowProcess.h"

#include <QClipboard>
#include <QDeadlineTimer>
#include <QProcess>
#include <QTemporaryDir>

using namespace std::chrono_literals;

namespace {

// Mixes accented Latin letters, an emoji with a skin-tone modifier (two characters outside the
// Basic Multilingual Plane, so surrogate pairs in a QString) and an em dash, so any path that
// loses or re-encodes non-ASCII text fails the exact comparisons.
const QString dictated = QStringLiteral("Grüße aus Köln 👋🏽 — dictated");

// Holds Shift down through XTEST (as a user's finger would) until destroyed.
class HeldShift
{
public:
    // m_ok is true only when xdotool exits with status 0; a tool that cannot be started or that
    // fails leaves it false, and the test checks this before relying on the held key.
    HeldShift()
    {
        m_ok = QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("keydown"), QStringLiteral("shift")}) == 0;
    }
    // Releases Shift when the object leaves scope, so a failing QVERIFY inside that scope, which
    // returns from the test function, still lets the key go before later tests read the key state.
    ~HeldShift() { QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("keyup"), QStringLiteral("shift")}); }
    bool ok() const { return m_ok; }

private:
    bool m_ok = false;
};

} // namespace

class TestTextInjectorSession : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Checks the window-system layer on its own: the active client is read with its process id and
    // class, can be remembered by the injector, and can be activated again after focus has moved
    // to a window of the test process.
    void windowSystemReadsTheActiveClientAndActivatesIt()
    {
        QUILLVANE_REQUIRE(SessionFeature::windowManager);
        TextWindowProcess target;
        QVERIFY(target.start({QStringLiteral("--title"), QStringLiteral("Target Ünïcode")}));
        // Window managers activate a new window asynchronously, so the test polls for up to ten
        // seconds before reading the active client.
        QTRY_COMPARE_WITH_TIMEOUT(activeWindowId(), target.windowId(), 10000);

        X11WindowSystem windows;
        const auto active = windows.activeApplication();
        QVERIFY(active);
        QCOMPARE(active->processId, target.processId());
        // The application's name, never the window's title (which may show a document or a mail).
        QCOMPARE(active->name, QStringLiteral("quillvane-text-window"));
        QCOMPARE(active->windowClass, QStringLiteral("quillvane-text-window"));
        {
            // The recorder lives only in this block, so the comparison sees exactly the one line
            // logged by rememberTargetApp and nothing from later steps.
            LogRecorder log;
            makeSessionInjector()->rememberTargetApp();
            QCOMPARE(
                log.lines, QStringList {QStringLiteral("[TextInjector] Remembered target app: quillvane-text-window")});
        }
        // While focus has not moved, both queries must name the same client.
        QCOMPARE(windows.frontmostApplication(), active);
        QCOMPARE(windows.ownProcessId(), QCoreApplication::applicationPid());

        OtherWindow other;
        QVERIFY(other.bringToFront());
        // The helper window belongs to the test process itself, so once it has focus the active
        // client's process id is this process's id; the changed result also shows that
        // activeApplication is read afresh on each call.
        QCOMPARE(windows.activeApplication()->processId, QCoreApplication::applicationPid());
        // A true result is not enough: the test still polls until the target really is the active
        // window.
        QVERIFY(windows.activate(*active));
        QTRY_COMPARE_WITH_TIMEOUT(activeWindowId(), target.windowId(), 10000);

        // A window that is gone can no longer be activated.
        QVERIFY(!windows.activate(RunningApplication {0x7ffffff, 1, {}, {}}));
    }

    void textArrivesInTheTargetExactlyOnce_data()
    {
        // Each row names the method, the helper's arguments (--line for the single-line field
        // rows) and the one log line that the chosen delivery path must write.
        QTest::addColumn<TextInjectionMethod>("method");
        QTest::addColumn<QStringList>("editorArguments");
        QTest::addColumn<QString>("expectedLine");
        const QString pasted = QStringLiteral("[TextInjector] ✅ Ctrl+V sent to frontmost app");
        const QString injected = QStringLiteral("[TextInjector] ✅ Injected via Accessibility");
        // The automatic method on a plain text edit is expected to take the keystroke path, the
        // same as the explicit clipboard method.
        QTest::newRow("keystroke, auto, text edit") << TextInjectionMethod::automatic << QStringList {} << pasted;
        QTest::newRow("keystroke, clipboard, line edit")
            << TextInjectionMethod::clipboard << QStringList {QStringLiteral("--line")} << pasted;
        QTest::newRow("accessibility, text edit") << TextInjectionMethod::accessibility << QStringList {} << injected;
        QTest::newRow("accessibility, line edit")
            << TextInjectionMethod::accessibility << QStringList {QStringLiteral("--line")} << injected;
    }

    void textArrivesInTheTargetExactlyOnce()
    {
        QFETCH(TextInjectionMethod, method);
        QFETCH(QStringList, editorArguments);
        QFETCH(QString, expectedLine);
        QUILLVANE_REQUIRE(SessionFeature::windowManager);
        // Only the accessibility rows need the accessibility bus; the keystroke rows also run in
        // sessions without one.
        if (method == TextInjectionMethod::accessibility)
            QUILLVANE_REQUIRE(SessionFeature::accessibilityBus);

        TextWindowProcess target;
        QVERIFY(target.start(editorArguments));
        QTRY_COMPARE_WITH_TIMEOUT(activeWindowId(), target.windowId(), 10000);
        LogRecorder log;
        auto injector = makeSessionInjector();
        injector->rememberTargetApp();
        QVERIFY(injector->previousApp());
        // The remembered target is identified down to its window, and it must be the helper's
        // window.
        QCOMPARE(injector->previousApp()->windowId, target.windowId());

        OtherWindow other;
        // Focus is moved away first, so insertText has to bring the target back before delivering;
        // the poll after the call checks that it did.
        QVERIFY(other.bringToFront());
        injector->insertText(dictated, method);
        QTRY_COMPARE_WITH_TIMEOUT(activeWindowId(), target.windowId(), 10000);
        // The delayed step has run once it clears the target.
        QTRY_VERIFY_WITH_TIMEOUT(!injector->previousApp(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(target.receivedText(), dictated, 10000);
        // A paste is reported once the target has fetched the text.
        QTRY_VERIFY2_WITH_TIMEOUT(log.lines.contains(expectedLine), qPrintable(log.lines.join(u'\n')), 10000);
        // Picks the log line of the path not chosen; its absence, together with the exact text
        // comparison, shows that the text was delivered once and by one path only.
        const QString otherPath = method == TextInjectionMethod::accessibility
            ? QStringLiteral("[TextInjector] ✅ Ctrl+V sent to frontmost app")
            : QStringLiteral("[TextInjector] ✅ Injected via Accessibility");
        QVERIFY(!log.lines.contains(otherPath));
        // No key pressed for the paste may stay down afterwards.
        QVERIFY(!anyKeyDown());
        // Compared again after the log line appeared, so a second copy arriving late would fail
        // here.
        QCOMPARE(target.receivedText(), dictated);
        // The clipboard ends up holding the dictated text on both paths, accessibility insertion
        // included.
        QCOMPARE(QGuiApplication::clipboard()->text(), dictated);
    }

    // A focused Qt view that takes no text: on the accessibility bus it tells so, and gets no
    // keystroke; off the bus it gets the keystroke and never fetches the clipboard. Either way the
    // user is told where the text is, and nothing claims that it was pasted.
    void aViewThatTakesNoTextGivesANotice_data()
    {
        // line is the log line the injector must write; notice is the message handed to the notice
        // handler, with %1 standing for the remembered application's name.
        QTest::addColumn<bool>("onTheAccessibilityBus");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("notice");
        QTest::newRow("on the accessibility bus")
            << true
            << QStringLiteral("[TextInjector] ⚠️ The frontmost app takes no text here — no keystroke sent")
            << QStringLiteral("%1 did not take the text. It is on the clipboard: paste it where it can go.");
        QTest::newRow("off the accessibility bus")
            << false << QStringLiteral("[TextInjector] ⚠️ The frontmost app did not take the text")
            << QStringLiteral("The text is on the clipboard. Paste it in %1 with Ctrl+V (Ctrl+Shift+V in a terminal).");
    }

    void aViewThatTakesNoTextGivesANotice()
    {
        QFETCH(bool, onTheAccessibilityBus);
        QFETCH(QString, line);
        QFETCH(QString, notice);
        QUILLVANE_REQUIRE(SessionFeature::windowManager);
        if (onTheAccessibilityBus)
            QUILLVANE_REQUIRE(SessionFeature::accessibilityBus);
        TextWindowProcess target;
        // Configured before start, so the launched view is kept off the accessibility bus and the
        // injector has to try the keystroke.
        if (!onTheAccessibilityBus)
            target.keepOffTheAccessibilityBus();
        QVERIFY(target.start({QStringLiteral("--read-only")}));
        QTRY_COMPARE_WITH_TIMEOUT(activeWindowId(), target.windowId(), 10000);
        if (onTheAccessibilityBus) {
            // The view appears on the accessibility bus a while after its window.
            QTRY_COMPARE_WITH_TIMEOUT(
                AtspiTextInsertion().focusedElementText(target.processId()), FocusedElementText::takesNoText, 10000);
        }
        LogRecorder log;
        auto injector = makeSessionInjector();
        QStringList notices;
        // Collects every notice instead of showing it, so the test can count them and compare
        // their text.
        injector->setNoticeHandler([&notices](const QString &message) { notices << message; });
        injector->rememberTargetApp();
        QVERIFY(injector->previousApp());
        // Read before focus moves, since the expected notice is built from the remembered
        // application's name.
        const QString name = injector->previousApp()->name;
        OtherWindow other;
        QVERIFY(other.bringToFront());

        injector->insertText(dictated, TextInjectionMethod::automatic);
        // Exactly one notice for the insertion that did not land.
        QTRY_COMPARE_WITH_TIMEOUT(notices.size(), 1, 10000);
        QCOMPARE(notices.first(), notice.arg(name));
        QVERIFY2(log.lines.contains(line), qPrintable(log.lines.join(u'\n')));
        // Neither row may log a paste line, whichever path was tried.
        QCOMPARE(log.lines.filter(QStringLiteral("sent to frontmost app")), QStringList {});
        QCOMPARE(target.receivedText(), QString());
        // The text stays on the clipboard so the user can paste it by hand, as the notice says.
        QCOMPARE(QGuiApplication::clipboard()->text(), dictated);
        QVERIFY(!anyKeyDown());
    }

    // Calls insertText several times before the first delivery has run, and checks that the target
    // receives every text once, in call order, with one paste logged for each.
    void insertionsInARowArriveOnceEachInOrder()
    {
        QUILLVANE_REQUIRE(SessionFeature::windowManager);
        TextWindowProcess target;
        QVERIFY(target.start());
        QTRY_COMPARE_WITH_TIMEOUT(activeWindowId(), target.windowId(), 10000);
        LogRecorder log;
        auto injector = makeSessionInjector();
        injector->rememberTargetApp();
        OtherWindow other;
        QVERIFY(other.bringToFront());

        // Two dictations that end within the half second before the first paste.
        const QStringList texts {
            QStringLiteral("Erster Satz. "), QStringLiteral("Zweiter Satz 🎉"), QStringLiteral(" dritter")};
        for (const QString &text : texts)
            injector->insertText(text, TextInjectionMethod::automatic);
        // Joined with no separator, so any lost, doubled or reordered piece changes the string.
        const QString expected = texts.join(QString());
        QTRY_COMPARE_WITH_TIMEOUT(target.receivedText(), expected, 15000);
        // One paste line per text: three calls must give three deliveries, not one merged paste
        // and not extra ones.
        QTRY_COMPARE_WITH_TIMEOUT(
            log.lines.count(QStringLiteral("[TextInjector] ✅ Ctrl+V sent to frontmost app")), texts.size(), 10000);
        // Nothing more arrives later.
        QTest::qWait(1000);
        QCOMPARE(target.receivedText(), expected);
        QVERIFY(!anyKeyDown());
        // A 'did not take' line would mean that some paste was not fetched by the target.
        QVERIFY2(!log.lines.join(u'\n').contains(QStringLiteral("did not take")), qPrintable(log.lines.join(u'\n')));
    }

    // The same back-to-back insertions against a real GTK editor, whose content is checked by
    // saving it to a file.
    void insertionsInARowReachAGtkEditorOnceEachInOrder()
    {
        // Mousepad fetches the clipboard asynchronously, after it has handled the keystroke.
        QUILLVANE_REQUIRE(SessionFeature::windowManager);
        QTemporaryDir dir;
        // The editor works on a file inside a temporary directory that is removed when the test
        // ends.
        EditorWindow editor(dir.filePath(QStringLiteral("dictation.txt")));
        QString error;
        QVERIFY2(editor.start(&error), qPrintable(error));
        // The editor gets twenty seconds to become active, twice the wait used for the helper
        // window.
        QVERIFY2(editor.waitUntilActive(20000), "the editor's window did not become active");
        LogRecorder log;
        auto injector = makeSessionInjector();
        injector->rememberTargetApp();
        OtherWindow other;
        QVERIFY(other.bringToFront());

        const QStringList texts {QStringLiteral("first dictation. "), QStringLiteral("second dictation.")};
        for (const QString &text : texts)
            injector->insertText(text, TextInjectionMethod::automatic);
        QTRY_COMPARE_WITH_TIMEOUT(
            log.lines.count(QStringLiteral("[TextInjector] ✅ Ctrl+V sent to frontmost app")), texts.size(), 15000);
        // Saving presses keys of its own: only after the last paste has been fetched.
        QTest::qWait(2500);
        QVERIFY2(!log.lines.join(u'\n').contains(QStringLiteral("did not take")), qPrintable(log.lines.join(u'\n')));
        // Each save takes a while: poll by the clock, not by a count of tries.
        const QString expected = texts.join(QString());
        // The content returned by saving is compared directly, so a failure shows what the file
        // held instead.
        QCOMPARE(editor.saveUntil(expected, 15000), expected);
    }

    // The helper starts with text already in a single-line field and all of it selected; an
    // accessibility insertion must replace the selection, leaving only the new words. Focus is not
    // moved away here, so the target stays active throughout.
    void accessibilityReplacesTheSelection()
    {
        QUILLVANE_REQUIRE(SessionFeature::windowManager);
        QUILLVANE_REQUIRE(SessionFeature::accessibilityBus);
        TextWindowProcess target;
        QVERIFY(target.start({QStringLiteral("--line"), QStringLiteral("--text"), QStringLiteral("old words"),
            QStringLiteral("--select-all")}));
        QTRY_COMPARE_WITH_TIMEOUT(activeWindowId(), target.windowId(), 10000);
        LogRecorder log;
        auto injector = makeSessionInjector();
        injector->rememberTargetApp();
        injector->insertText(QStringLiteral("new words"), TextInjectionMethod::accessibility);
        QTRY_VERIFY_WITH_TIMEOUT(!injector->previousApp(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(target.receivedText(), QStringLiteral("new words"), 10000);
        QVERIFY(log.lines.contains(QStringLiteral("[TextInjector] ✅ Injected via Accessibility")));
    }

    // Delivers while Shift is held through XTEST and checks that the dictated text still arrives
    // unchanged and that the paste is logged.
    void heldShiftStillPastes()
    {
        QUILLVANE_REQUIRE(SessionFeature::windowManager);
        TextWindowProcess target;
        QVERIFY(target.start());
        QTRY_COMPARE_WITH_TIMEOUT(activeWindowId(), target.windowId(), 10000);
        LogRecorder log;
        auto injector = makeSessionInjector(300ms);
        injector->rememberTargetApp();
        OtherWindow other;
        QVERIFY(other.bringToFront());
        {
            HeldShift shift;
            QVERIFY(shift.ok());
            // Confirms the key really is down, so the test cannot pass without a held modifier.
            QVERIFY(anyKeyDown());
            injector->insertText(dictated, TextInjectionMethod::automatic);
            QTRY_VERIFY_WITH_TIMEOUT(!injector->previousApp(), 10000);
            QTRY_COMPARE_WITH_TIMEOUT(target.receivedText(), dictated, 10000);
            // The paste released the held Shift and everything it pressed itself.
            QVERIFY(!anyKeyDown());
        }
        // Checked after the scope has ended, once HeldShift's destructor has sent its own key
        // release.
        QTRY_VERIFY_WITH_TIMEOUT(
            log.lines.contains(QStringLiteral("[TextInjector] ✅ Ctrl+V sent to frontmost app")), 10000);
    }
};

QUILLVANE_TEST_MAIN(TestTextInjectorSession)
#include "test_text_injector_session.moc"
