#include "TestMain.h"

#include "platform/accessibility/FakeAccessibleTextInsertion.h"
#include "platform/clipboard/FakeClipboard.h"
#include "platform/clock/ManualClock.h"
#include "platform/logging/Logger.h"
#include "platform/pastekeystroke/FakePasteKeystroke.h"
#include "platform/windowsystem/FakeWindowSystem.h"
#include "services/insertion/TextInjector.h"

using namespace std::chrono_literals;

namespace {

RunningApplication app(
    quint32 window, qint64 pid, const QString &name, const QString &windowClass = QStringLiteral("Editor"))
{
    return RunningApplication {window, pid, windowClass, name};
}

const RunningApplication editor = app(0x100, 100, QStringLiteral("Notes"));
const RunningApplication browser = app(0x200, 200, QStringLiteral("Browser"));
const RunningApplication ownWindow = app(0x300, 4242, QStringLiteral("Quillvane Settings"));

} // namespace

class TestTextInjector : public QObject
{
    Q_OBJECT

    // One injector on fakes, with its clock and log, fresh for each test.
    struct Fixture
    {
        ManualClock clock;
        ScopedClock scopedClock {clock};
        QStringList log;
        Logger::Capture capture {[this](const QString &line) { log << line; }};
        std::shared_ptr<FakeWindowSystem> windows = std::make_shared<FakeWindowSystem>();
        std::shared_ptr<FakeClipboard> clipboard = std::make_shared<FakeClipboard>();
        std::shared_ptr<FakePasteKeystroke> keystroke = std::make_shared<FakePasteKeystroke>();
        std::shared_ptr<FakeAccessibleTextInsertion> accessibility = std::make_shared<FakeAccessibleTextInsertion>();
        std::shared_ptr<TextInjector> injector
            = std::make_shared<TextInjector>(windows, clipboard, keystroke, accessibility);
    };

private Q_SLOTS:
    void remembersTheTarget_data()
    {
        QTest::addColumn<std::optional<RunningApplication>>("active");
        QTest::addColumn<std::optional<RunningApplication>>("frontmost");
        QTest::addColumn<std::optional<RunningApplication>>("expected");
        QTest::addColumn<QString>("logLine");
        const std::optional<RunningApplication> none;
        QTest::newRow("another application is active") << std::optional(editor) << none << std::optional(editor)
                                                       << QStringLiteral("[TextInjector] Remembered target app: Notes");
        QTest::newRow("this application is active: the frontmost one, itself")
            << std::optional(ownWindow) << none << std::optional(ownWindow)
            << QStringLiteral("[TextInjector] Remembered target app: Quillvane Settings");
        QTest::newRow("nothing active: the frontmost one")
            << none << std::optional(browser) << std::optional(browser)
            << QStringLiteral("[TextInjector] Remembered target app: Browser");
        QTest::newRow("no application at all")
            << none << none << none << QStringLiteral("[TextInjector] Remembered target app: nil");
        QTest::newRow("an application without a name")
            << std::optional(app(0x400, 400, QString())) << none << std::optional(app(0x400, 400, QString()))
            << QStringLiteral("[TextInjector] Remembered target app: nil");
    }

    void remembersTheTarget()
    {
        QFETCH(std::optional<RunningApplication>, active);
        QFETCH(std::optional<RunningApplication>, frontmost);
        QFETCH(std::optional<RunningApplication>, expected);
        QFETCH(QString, logLine);
        Fixture f;
        f.windows->active = active;
        f.windows->frontmost = frontmost;
        f.injector->rememberTargetApp();
        QCOMPARE(f.injector->previousApp(), expected);
        QCOMPARE(f.log, QStringList {logLine});
    }

    void emptyTextChangesNothing()
    {
        Fixture f;
        f.windows->active = editor;
        f.injector->rememberTargetApp();
        f.log.clear();
        f.clipboard->content = QStringLiteral("earlier");
        bool copied = false;
        f.injector->insertText(QString(), TextInjectionMethod::automatic, [&copied] { copied = true; });
        f.clock.advance(5s);
        QCOMPARE(f.clipboard->content, QStringLiteral("earlier"));
        QVERIFY(f.clipboard->replacements.isEmpty());
        QVERIFY(f.windows->activations.isEmpty());
        QVERIFY(f.keystroke->sent.isEmpty());
        QVERIFY(!copied);
        QVERIFY(f.log.isEmpty());
        QCOMPARE(f.injector->previousApp(), std::optional(editor));
    }

    void keystrokeInsertionRunsHalfASecondLater_data()
    {
        QTest::addColumn<TextInjectionMethod>("method");
        QTest::newRow("auto") << TextInjectionMethod::automatic;
        QTest::newRow("clipboard") << TextInjectionMethod::clipboard;
    }

    void keystrokeInsertionRunsHalfASecondLater()
    {
        QFETCH(TextInjectionMethod, method);
        Fixture f;
        f.windows->active = editor;
        f.injector->rememberTargetApp();
        f.windows->active = ownWindow;
        f.log.clear();
        f.clipboard->content = QStringLiteral("an earlier image");
        QString clipboardWhenCopied;
        f.injector->insertText(
            QStringLiteral("hello world"), method, [&] { clipboardWhenCopied = f.clipboard->content; });

        QCOMPARE(clipboardWhenCopied, QStringLiteral("hello world"));
        QCOMPARE(f.windows->activations, QList<RunningApplication> {editor});
        QCOMPARE(f.log,
            (QStringList {QStringLiteral("[TextInjector] ✅ Text copied to clipboard (11 chars)"),
                QStringLiteral("[TextInjector] Re-activated: Notes")}));
        f.clock.advance(499ms);
        QVERIFY(f.keystroke->sent.isEmpty());
        QCOMPARE(f.injector->previousApp(), std::optional(editor));
        f.clock.advance(1ms);
        QCOMPARE(f.keystroke->sent, QList<PasteShortcut> {PasteShortcut::controlV});
        QVERIFY(f.accessibility->calls.isEmpty());
        QCOMPARE(f.log.last(), QStringLiteral("[TextInjector] ✅ Ctrl+V sent to frontmost app"));
        QVERIFY(!f.injector->previousApp());
        // The text stays on the clipboard; the earlier content is not restored.
        QCOMPARE(f.clipboard->content, QStringLiteral("hello world"));
        f.clock.advance(5s);
        QCOMPARE(f.keystroke->sent.size(), 1);
    }

    void countsUserPerceivedCharacters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::newRow("family emoji of several code points") << QStringLiteral("ab👨‍👩‍👧c") << 4;
        QTest::newRow("decomposed accent") << QStringLiteral("cafe\u0301") << 4;
        QTest::newRow("flag and skin tone") << QStringLiteral("🇫🇷👋🏽") << 2;
    }

    void countsUserPerceivedCharacters()
    {
        QFETCH(QString, text);
        QFETCH(int, count);
        Fixture f;
        f.injector->insertText(text, TextInjectionMethod::automatic);
        QCOMPARE(f.log.first(), QStringLiteral("[TextInjector] ✅ Text copied to clipboard (%1 chars)").arg(count));
    }

    void accessibilityPath_data()
    {
        QTest::addColumn<bool>("trusted");
        QTest::addColumn<AccessibleInsertionResult>("result");
        QTest::addColumn<bool>("pasted");
        QTest::addColumn<QStringList>("lines");
        const QString pasteLine = QStringLiteral("[TextInjector] ✅ Ctrl+V sent to frontmost app");
        QTest::newRow("inserted") << true << AccessibleInsertionResult::inserted << false
                                  << QStringList {QStringLiteral("[TextInjector] ✅ Injected via Accessibility")};
        QTest::newRow("not trusted") << false << AccessibleInsertionResult::inserted << true
                                     << QStringList {QStringLiteral("[TextInjector] AX not trusted"), pasteLine};
        QTest::newRow("no focused element")
            << true << AccessibleInsertionResult::noFocusedElement << true
            << QStringList {QStringLiteral("[TextInjector] Could not get focused element"), pasteLine};
        QTest::newRow("refused silently")
            << true << AccessibleInsertionResult::refused << true << QStringList {pasteLine};
    }

    void accessibilityPath()
    {
        QFETCH(bool, trusted);
        QFETCH(AccessibleInsertionResult, result);
        QFETCH(bool, pasted);
        QFETCH(QStringList, lines);
        Fixture f;
        f.windows->active = editor;
        f.injector->rememberTargetApp();
        f.keystroke->available = trusted;
        f.accessibility->result = result;
        f.injector->insertText(QStringLiteral("dictated"), TextInjectionMethod::accessibility);
        f.log.clear();
        f.clock.advance(500ms);
        QCOMPARE(f.log, lines);
        QCOMPARE(f.keystroke->sent.size(), pasted ? 1 : 0);
        if (trusted)
            QCOMPARE(f.accessibility->calls,
                (QList<QPair<qint64, QString>> {{editor.processId, QStringLiteral("dictated")}}));
        else
            QVERIFY(f.accessibility->calls.isEmpty());
        QCOMPARE(f.clipboard->content, QStringLiteral("dictated"));
        QVERIFY(!f.injector->previousApp());
    }

    void autoNeverUsesAccessibility()
    {
        Fixture f;
        f.windows->active = editor;
        f.injector->insertText(QStringLiteral("x"), TextInjectionMethod::automatic);
        f.clock.advance(500ms);
        QVERIFY(f.accessibility->calls.isEmpty());
        QCOMPARE(f.keystroke->sent.size(), 1);
    }

    void terminalsGetControlShiftV()
    {
        Fixture f;
        f.windows->active = app(0x500, 500, QStringLiteral("bash"), QStringLiteral("XTerm"));
        f.injector->rememberTargetApp();
        f.injector->insertText(QStringLiteral("ls"), TextInjectionMethod::automatic);
        f.clock.advance(500ms);
        QCOMPARE(f.keystroke->sent, QList<PasteShortcut> {PasteShortcut::controlShiftV});
        QCOMPARE(f.log.last(), QStringLiteral("[TextInjector] ✅ Ctrl+Shift+V sent to frontmost app"));
    }

    void pasteShortcutByWindowClass_data()
    {
        QTest::addColumn<QString>("windowClass");
        QTest::addColumn<PasteShortcut>("shortcut");
        QTest::newRow("xterm") << QStringLiteral("XTerm") << PasteShortcut::controlShiftV;
        QTest::newRow("gnome terminal") << QStringLiteral("Gnome-terminal") << PasteShortcut::controlShiftV;
        QTest::newRow("konsole") << QStringLiteral("konsole") << PasteShortcut::controlShiftV;
        QTest::newRow("kitty") << QStringLiteral("kitty") << PasteShortcut::controlShiftV;
        QTest::newRow("editor") << QStringLiteral("Mousepad") << PasteShortcut::controlV;
        QTest::newRow("browser") << QStringLiteral("firefox") << PasteShortcut::controlV;
        QTest::newRow("unknown class") << QString() << PasteShortcut::controlV;
    }

    void pasteShortcutByWindowClass()
    {
        QFETCH(QString, windowClass);
        QFETCH(PasteShortcut, shortcut);
        QCOMPARE(pasteShortcutFor(windowClass), shortcut);
    }

    void failedKeyEventsAreLoggedAndTheTextStaysOnTheClipboard()
    {
        Fixture f;
        f.keystroke->succeeds = false;
        f.windows->active = editor;
        f.injector->rememberTargetApp();
        f.injector->insertText(QStringLiteral("kept"), TextInjectionMethod::clipboard);
        f.clock.advance(500ms);
        QCOMPARE(f.log.last(), QStringLiteral("[TextInjector] ❌ Failed to create XTest events"));
        QCOMPARE(f.clipboard->content, QStringLiteral("kept"));
        QVERIFY(!f.injector->previousApp());
    }

    void withoutATargetTheKeystrokeGoesToTheFrontmostApplication()
    {
        Fixture f;
        f.windows->active = browser;
        f.injector->insertText(QStringLiteral("x"), TextInjectionMethod::automatic);
        QVERIFY(f.windows->activations.isEmpty());
        QVERIFY(!f.log.join(u'\n').contains(QStringLiteral("Re-activated")));
        f.clock.advance(500ms);
        QCOMPARE(f.keystroke->sent.size(), 1);
    }

    void reactivationOfAnUnnamedApplicationSaysUnknown()
    {
        Fixture f;
        f.windows->active = app(0x600, 600, QString());
        f.injector->rememberTargetApp();
        f.injector->insertText(QStringLiteral("x"), TextInjectionMethod::automatic);
        QVERIFY(f.log.contains(QStringLiteral("[TextInjector] Re-activated: unknown")));
    }

    void aNewerRecordingKeepsItsTarget()
    {
        Fixture f;
        f.windows->active = editor;
        f.injector->rememberTargetApp();
        f.injector->insertText(QStringLiteral("first"), TextInjectionMethod::automatic);
        // The next recording starts in another application before the delayed step runs.
        f.clock.advance(200ms);
        f.windows->active = browser;
        f.injector->rememberTargetApp();
        f.clock.advance(300ms);
        QCOMPARE(f.keystroke->sent.size(), 1);
        QCOMPARE(f.injector->previousApp(), std::optional(browser));
    }

    void twoInsertionsWithinHalfASecondEachRunTheirStep()
    {
        Fixture f;
        f.windows->active = editor;
        f.injector->rememberTargetApp();
        QStringList pastedClipboard;
        f.keystroke->onPaste = [&](PasteShortcut) { pastedClipboard << f.clipboard->content; };
        f.injector->insertText(QStringLiteral("one"), TextInjectionMethod::automatic);
        f.clock.advance(100ms);
        f.injector->insertText(QStringLiteral("two"), TextInjectionMethod::automatic);
        f.clock.advance(400ms);
        QCOMPARE(f.keystroke->sent.size(), 1);
        QVERIFY(!f.injector->previousApp());
        f.clock.advance(100ms);
        QCOMPARE(f.keystroke->sent.size(), 2);
        QCOMPARE(pastedClipboard, (QStringList {QStringLiteral("two"), QStringLiteral("two")}));
    }

    void aPendingInsertionKeepsTheInjectorAlive()
    {
        Fixture f;
        f.windows->active = editor;
        f.injector->rememberTargetApp();
        f.injector->insertText(QStringLiteral("late"), TextInjectionMethod::automatic);
        std::weak_ptr<TextInjector> weak = f.injector;
        f.injector.reset();
        QVERIFY(!weak.expired());
        f.clock.advance(500ms);
        QCOMPARE(f.keystroke->sent.size(), 1);
        ManualClock::settle();
        QVERIFY(weak.expired());
    }
};

QUILLVANE_TEST_MAIN(TestTextInjector)
#include "test_text_injector.moc"
