/*
 * Unit tests for TextInjector, run against fakes for the window system, the clipboard, the paste
 * keystroke and accessibility insertion, with a ManualClock standing in for time so the delayed
 * paste can be stepped to the millisecond. Each test builds a fresh Fixture and sets which
 * application the fake window system reports as active or frontmost. It then usually calls
 * rememberTargetApp before insertText, since the remembered app is the one re-activated and later
 * cleared. Finally it advances the clock and checks log lines, user notices, activations, sent
 * shortcuts and clipboard contents at exact moments. Table-driven cases pair a `_data` slot that
 * fills rows with the slot of the same stem that fetches them.
 */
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

// Takes the name before the window class, but the brace initializer puts windowClass first, so the
// arguments are reordered here. The class defaults to "Editor", which the key-match table below
// expects to be matched by symbol.
RunningApplication app(
    quint32 window, qint64 pid, const QString &name, const QString &windowClass = QStringLiteral("Editor"))
{
    return RunningApplication {window, pid, windowClass, name};
}

// Fixed applications shared by many tests; the editor's process id 100 is what accessibility calls
// and notices are checked against.
const RunningApplication editor = app(0x100, 100, QStringLiteral("Notes"));
const RunningApplication browser = app(0x200, 200, QStringLiteral("Browser"));
// Used where this application itself is the active one; remembersTheTarget expects it to be
// remembered like any other window.
const RunningApplication ownWindow = app(0x300, 4242, QStringLiteral("Quillvane Settings"));

} // namespace

// Lets FocusedElementText be used as a QTest data column and fetched with QFETCH.
Q_DECLARE_METATYPE(FocusedElementText)

class TestTextInjector : public QObject
{
    Q_OBJECT

    // One injector on fakes, with its clock and log, fresh for each test.
    struct Fixture
    {
        // The injector's delayed steps run on this clock, so nothing scheduled fires until a test
        // calls advance.
        ManualClock clock;
        // Declared after clock and before injector; members are built in declaration order, so
        // this scope is in place before the injector exists and ends only after it is destroyed.
        ScopedClock scopedClock {clock};
        QStringList log;
        // Every line logged while this Capture lives is appended to log in order, which lets tests
        // compare the whole log exactly or look only at its last line.
        Logger::Capture capture {[this](const QString &line) { log << line; }};
        // The fakes are held through shared_ptr so the test can keep inspecting and steering them
        // while the injector holds its own references.
        std::shared_ptr<FakeWindowSystem> windows = std::make_shared<FakeWindowSystem>();
        std::shared_ptr<FakeClipboard> clipboard = std::make_shared<FakeClipboard>();
        std::shared_ptr<FakePasteKeystroke> keystroke = std::make_shared<FakePasteKeystroke>();
        std::shared_ptr<FakeAccessibleTextInsertion> accessibility = std::make_shared<FakeAccessibleTextInsertion>();
        // Built last, from the four fakes above, so all of them already exist when its initializer
        // runs.
        std::shared_ptr<TextInjector> injector
            = std::make_shared<TextInjector>(windows, clipboard, keystroke, accessibility);
        // Messages the injector addresses to the user, collected by the handler set in the
        // constructor, separate from the log.
        QStringList notices;

        // Wires the default behaviour every test starts from; a test can replace onPaste or the
        // notice handler afterwards.
        Fixture()
        {
            // The target fetches the text as it handles the keystroke, as a real one does.
            keystroke->onPaste = [clipboard = clipboard](PasteShortcut) { clipboard->fetch(); };
            // This lambda captures this, so notices land in this Fixture's list for as long as the
            // injector can call it.
            injector->setNoticeHandler([this](const QString &message) { notices << message; });
        }
    };

private Q_SLOTS:
    // The target is chosen from the active application first and the frontmost only when nothing
    // is active. An application without a name is still remembered, but it is logged as "nil", the
    // same as no application at all.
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

    // Remembering must write exactly one log line and nothing else, which the whole-list
    // comparison enforces.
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

    // An empty text is a complete no-op. The clipboard keeps "earlier", nothing is replaced or
    // activated, no keystroke is sent, the copied callback never runs and nothing is logged. The
    // remembered editor is kept for a later insertion.
    void emptyTextChangesNothing()
    {
        Fixture f;
        f.windows->active = editor;
        f.injector->rememberTargetApp();
        f.log.clear();
        f.clipboard->content = QStringLiteral("earlier");
        bool copied = false;
        f.injector->insertText(QString(), TextInjectionMethod::automatic, [&copied] { copied = true; });
        // Five seconds is well past the 500 ms paste delay, so any scheduled step would have shown
        // by now.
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

    // For both the automatic and the clipboard method, the text is copied and the target
    // re-activated at once, and the Ctrl+V follows exactly 500 ms later.
    void keystrokeInsertionRunsHalfASecondLater()
    {
        QFETCH(TextInjectionMethod, method);
        Fixture f;
        f.windows->active = editor;
        f.injector->rememberTargetApp();
        // The user is now in this application's own window; the remembered editor is still the one
        // brought back.
        f.windows->active = ownWindow;
        f.log.clear();
        f.clipboard->content = QStringLiteral("an earlier image");
        QString clipboardWhenCopied;
        // The callback reads the clipboard when it runs and finds the new text, so it runs after
        // the copy.
        f.injector->insertText(
            QStringLiteral("hello world"), method, [&] { clipboardWhenCopied = f.clipboard->content; });

        QCOMPARE(clipboardWhenCopied, QStringLiteral("hello world"));
        QCOMPARE(f.windows->activations, QList<RunningApplication> {editor});
        // "11 chars" is the length of "hello world"; the copy line comes before the re-activation
        // line.
        QCOMPARE(f.log,
            (QStringList {QStringLiteral("[TextInjector] ✅ Text copied to clipboard (11 chars)"),
                QStringLiteral("[TextInjector] Re-activated: Notes")}));
        // At 499 ms nothing has been sent and the target is still remembered; one more millisecond
        // reaches the 500 ms delay.
        f.clock.advance(499ms);
        QVERIFY(f.keystroke->sent.isEmpty());
        QCOMPARE(f.injector->previousApp(), std::optional(editor));
        f.clock.advance(1ms);
        QCOMPARE(f.keystroke->sent, QList<PasteShortcut> {PasteShortcut::controlV});
        QVERIFY(f.accessibility->calls.isEmpty());
        QCOMPARE(f.log.last(), QStringLiteral("[TextInjector] ✅ Ctrl+V sent to frontmost app"));
        // The target is forgotten once its paste is done, so a later insertion without
        // rememberTargetApp goes to whatever is in front.
        QVERIFY(!f.injector->previousApp());
        // Whatever the activation changed only for the paste is given back.
        QCOMPARE(f.windows->focusRestores, 1);
        // The text stays on the clipboard; the earlier content is not restored.
        QCOMPARE(f.clipboard->content, QStringLiteral("hello world"));
        // No second keystroke follows, however long the clock runs on.
        f.clock.advance(5s);
        QCOMPARE(f.keystroke->sent.size(), 1);
    }

    // The logged count is in user-perceived characters, not UTF-16 units or code points. The
    // family emoji joined by zero-width joiners counts once, giving a, b, family, c = 4. "cafe"
    // with a combining acute counts the accented e once, giving 4. A two-part regional flag plus a
    // hand with a skin-tone modifier gives 2.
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
        // No target is remembered, yet the copy line is still the first one logged.
        f.injector->insertText(text, TextInjectionMethod::automatic);
        QCOMPARE(f.log.first(), QStringLiteral("[TextInjector] ✅ Text copied to clipboard (%1 chars)").arg(count));
    }

    // The "trusted" column drives the keystroke fake's available flag. When it is false, the
    // accessibility backend is never called, "AX not trusted" is logged and the paste keystroke
    // follows. A missing focused element logs its own line before the paste. A silent refusal goes
    // straight to the paste.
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

    // Each row checks the lines written by the delayed step, whether a keystroke was sent, and who
    // the accessibility backend was asked to insert into.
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
        // Cleared after insertText, so only what the 500 ms step writes is compared.
        f.log.clear();
        f.clock.advance(500ms);
        QCOMPARE(f.log, lines);
        QCOMPARE(f.keystroke->sent.size(), pasted ? 1 : 0);
        // When accessibility is tried, it gets the remembered target's process id and the text
        // itself.
        if (trusted)
            QCOMPARE(f.accessibility->calls,
                (QList<QPair<qint64, QString>> {{editor.processId, QStringLiteral("dictated")}}));
        else
            QVERIFY(f.accessibility->calls.isEmpty());
        // The text is on the clipboard in every row, even when accessibility inserted it.
        QCOMPARE(f.clipboard->content, QStringLiteral("dictated"));
        QVERIFY(!f.injector->previousApp());
    }

    // The automatic method never calls the accessibility backend, even with its default result; it
    // pastes by keystroke after 500 ms.
    void autoNeverUsesAccessibility()
    {
        Fixture f;
        f.windows->active = editor;
        f.injector->insertText(QStringLiteral("x"), TextInjectionMethod::automatic);
        f.clock.advance(500ms);
        QVERIFY(f.accessibility->calls.isEmpty());
        QCOMPARE(f.keystroke->sent.size(), 1);
    }

    // xterm pastes the primary selection, so the text must be put there as well as on the
    // clipboard, and Shift+Insert is sent. A VTE terminal reads the clipboard on Ctrl+Shift+V, so
    // the selection is left empty.
    void terminalPaste_data()
    {
        QTest::addColumn<QString>("windowClass");
        QTest::addColumn<PasteShortcut>("shortcut");
        QTest::addColumn<QString>("selection");
        QTest::addColumn<QString>("line");
        QTest::newRow("xterm pastes the primary selection")
            << QStringLiteral("XTerm") << PasteShortcut::shiftInsert << QStringLiteral("ls")
            << QStringLiteral("[TextInjector] ✅ Shift+Insert sent to frontmost app");
        QTest::newRow("a VTE terminal pastes the clipboard")
            << QStringLiteral("Lxterminal") << PasteShortcut::controlShiftV << QString()
            << QStringLiteral("[TextInjector] ✅ Ctrl+Shift+V sent to frontmost app");
    }

    // The target is given a window class only; the shortcut, the selection and the final log line
    // all follow from it.
    void terminalPaste()
    {
        QFETCH(QString, windowClass);
        QFETCH(PasteShortcut, shortcut);
        QFETCH(QString, selection);
        QFETCH(QString, line);
        Fixture f;
        f.windows->active = app(0x500, 500, QStringLiteral("bash"), windowClass);
        f.injector->rememberTargetApp();
        f.injector->insertText(QStringLiteral("ls"), TextInjectionMethod::automatic);
        f.clock.advance(500ms);
        QCOMPARE(f.keystroke->sent, QList<PasteShortcut> {shortcut});
        QCOMPARE(f.clipboard->content, QStringLiteral("ls"));
        QCOMPARE(f.clipboard->selection, selection);
        QCOMPARE(f.log.last(), line);
    }

    // Expected mapping from WM_CLASS class and instance to the paste shortcut and the buffer it
    // reads. The xterm family gets Shift+Insert from the primary selection, and terminals of the
    // VTE kind and others get Ctrl+Shift+V from the clipboard. termit and Emacs get Shift+Insert
    // from the clipboard, GUI vims get no shortcut, and everything else, an empty class included,
    // gets Ctrl+V.
    void pasteBindingByWindowClass_data()
    {
        QTest::addColumn<QString>("windowClass");
        QTest::addColumn<QString>("instanceName");
        QTest::addColumn<std::optional<PasteShortcut>>("shortcut");
        QTest::addColumn<PasteSource>("source");
        for (const char *xtermFamily : {"XTerm", "UXTerm", "URxvt", "Rxvt", "Eterm", "urxvt-unicode", "mlterm"})
            QTest::newRow(xtermFamily) << QString::fromLatin1(xtermFamily) << QString()
                                       << std::optional(PasteShortcut::shiftInsert) << PasteSource::primarySelection;
        // The class is unknown here, so the instance name "urxvt" decides.
        QTest::newRow("a class of its own, the instance of a known terminal")
            << QStringLiteral("MyTerm") << QStringLiteral("urxvt") << std::optional(PasteShortcut::shiftInsert)
            << PasteSource::primarySelection;
        for (const char *terminal : {"Gnome-terminal", "Xfce4-terminal", "Lxterminal", "Tilix", "Terminator", "konsole",
                 "kitty", "Alacritty", "org.wezfurlong.wezterm"})
            QTest::newRow(terminal) << QString::fromLatin1(terminal) << QString()
                                    << std::optional(PasteShortcut::controlShiftV) << PasteSource::clipboard;
        QTest::newRow("termit pastes the clipboard on Shift+Insert")
            << QStringLiteral("Termit") << QStringLiteral("termit") << std::optional(PasteShortcut::shiftInsert)
            << PasteSource::clipboard;
        QTest::newRow("Emacs yanks the clipboard on Shift+Insert")
            << QStringLiteral("Emacs") << QStringLiteral("emacs") << std::optional(PasteShortcut::shiftInsert)
            << PasteSource::clipboard;
        // No shortcut at all: an empty optional, with the clipboard as the source for a manual
        // paste.
        for (const char *vim : {"Gvim", "nvim-qt", "neovide"})
            QTest::newRow(vim) << QString::fromLatin1(vim) << QString() << std::optional<PasteShortcut>()
                               << PasteSource::clipboard;
        QTest::newRow("editor") << QStringLiteral("Mousepad") << QStringLiteral("mousepad")
                                << std::optional(PasteShortcut::controlV) << PasteSource::clipboard;
        QTest::newRow("browser") << QStringLiteral("firefox") << QStringLiteral("Navigator")
                                 << std::optional(PasteShortcut::controlV) << PasteSource::clipboard;
        QTest::newRow("unknown class") << QString() << QString() << std::optional(PasteShortcut::controlV)
                                       << PasteSource::clipboard;
    }

    // Calls the free function pasteBindingFor directly, with no injector or fakes involved.
    void pasteBindingByWindowClass()
    {
        QFETCH(QString, windowClass);
        QFETCH(QString, instanceName);
        QFETCH(std::optional<PasteShortcut>, shortcut);
        QFETCH(PasteSource, source);
        const PasteBinding binding = pasteBindingFor(windowClass, instanceName);
        QCOMPARE(binding.shortcut, shortcut);
        QCOMPARE(binding.source, source);
        // A binding carries manual paste instructions exactly when it has no shortcut to send.
        QCOMPARE(binding.manualPaste.isEmpty(), shortcut.has_value());
    }

    // A GUI vim gets no keystroke even after 3.5 s, and the primary selection is left untouched.
    // The text stays on the clipboard, the target is forgotten and a warning is logged. The user
    // is told how to paste from the clipboard register in Normal and Insert mode.
    void aVimWindowGetsNoKeystrokeAndTheUserIsTold()
    {
        Fixture f;
        QStringList notices;
        // Notices go to this local list for this test.
        f.injector->setNoticeHandler([&notices](const QString &message) { notices << message; });
        f.windows->active = app(0x600, 600, QStringLiteral("Gvim"), QStringLiteral("Gvim"));
        f.injector->rememberTargetApp();
        f.injector->insertText(QStringLiteral("kept for the user"), TextInjectionMethod::automatic);
        f.clock.advance(500ms);
        f.clock.advance(3s);
        QVERIFY(f.keystroke->sent.isEmpty());
        QCOMPARE(f.clipboard->content, QStringLiteral("kept for the user"));
        QCOMPARE(f.clipboard->selection, QString());
        QVERIFY(!f.injector->previousApp());
        QCOMPARE(f.log.last(),
            QStringLiteral(
                "[TextInjector] ⚠️ No safe paste keystroke for Gvim — the text stays on the clipboard"));
        QCOMPARE(notices,
            QStringList {QStringLiteral("The text is on the clipboard. Paste it in Gvim with \"+p in Normal mode, "
                                        "Ctrl+R + in Insert mode.")});
    }

    // Chromium and the applications built on it match Ctrl+V by the V key's place; every other
    // window by the symbol the key types.
    void theChromiumFamilyIsPastedByTheKeysPlace_data()
    {
        // The keystroke fake records how each sent Ctrl+V was matched; exactly one entry is
        // expected per insertion.
        QTest::addColumn<QString>("windowClass");
        QTest::addColumn<PasteKeyMatch>("keyMatch");
        for (const char *chromiumFamily : {"Chromium", "Google-chrome", "Brave-browser", "Code", "Slack"})
            QTest::newRow(chromiumFamily) << QString::fromLatin1(chromiumFamily) << PasteKeyMatch::byPlace;
        for (const char *other : {"firefox", "Mousepad", "kitty", "Editor"})
            QTest::newRow(other) << QString::fromLatin1(other) << PasteKeyMatch::bySymbol;
    }

    void theChromiumFamilyIsPastedByTheKeysPlace()
    {
        QFETCH(QString, windowClass);
        QFETCH(PasteKeyMatch, keyMatch);
        Fixture f;
        f.windows->active = app(0x700, 700, QStringLiteral("Target"), windowClass);
        f.injector->rememberTargetApp();
        f.injector->insertText(QStringLiteral("text"), TextInjectionMethod::automatic);
        f.clock.advance(500ms);
        QCOMPARE(f.keystroke->keyMatches, QList<PasteKeyMatch> {keyMatch});
    }

    // When the fake reports that the key events could not be created, the failure is logged. The
    // user is told to paste into Notes by hand, the text stays on the clipboard and the target is
    // forgotten.
    void failedKeyEventsAreLoggedAndTheTextStaysOnTheClipboard()
    {
        Fixture f;
        f.keystroke->succeeds = false;
        f.windows->active = editor;
        f.injector->rememberTargetApp();
        f.injector->insertText(QStringLiteral("kept"), TextInjectionMethod::clipboard);
        f.clock.advance(500ms);
        QCOMPARE(f.log.last(), QStringLiteral("[TextInjector] ❌ Failed to create XTest events"));
        QCOMPARE(f.notices,
            QStringList {QStringLiteral(
                "The text is on the clipboard. Paste it in Notes with Ctrl+V (Ctrl+Shift+V in a terminal).")});
        QCOMPARE(f.clipboard->content, QStringLiteral("kept"));
        QVERIFY(!f.injector->previousApp());
    }

    // Without rememberTargetApp nothing is activated and no "Re-activated" line is written, but
    // the keystroke still goes out after 500 ms to whatever is in front.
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

    // An unnamed target is logged as "unknown" when re-activated, unlike the "nil" written when
    // remembering it.
    void reactivationOfAnUnnamedApplicationSaysUnknown()
    {
        Fixture f;
        f.windows->active = app(0x600, 600, QString());
        f.injector->rememberTargetApp();
        f.injector->insertText(QStringLiteral("x"), TextInjectionMethod::automatic);
        QVERIFY(f.log.contains(QStringLiteral("[TextInjector] Re-activated: unknown")));
    }

    // Text one is inserted at 0 ms and a new target is remembered at 200 ms. The paste at 500 ms
    // sends one keystroke and must not clear the newer browser target, so only the target the
    // paste used is forgotten.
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

    // "one" is inserted at 0 ms and "two" at 100 ms. At 500 ms only "one" has been pasted, and
    // "two" follows within the next second. Each text replaces the clipboard in turn and each
    // re-activates the editor before its own paste.
    void insertionsInARowEachPasteTheirOwnText()
    {
        Fixture f;
        f.windows->active = editor;
        f.injector->rememberTargetApp();
        QStringList pasted;
        // The target fetches the clipboard as it handles the keystroke.
        f.keystroke->onPaste = [&](PasteShortcut) { pasted << f.clipboard->fetch(); };
        f.injector->insertText(QStringLiteral("one"), TextInjectionMethod::automatic);
        f.clock.advance(100ms);
        f.injector->insertText(QStringLiteral("two"), TextInjectionMethod::automatic);
        f.clock.advance(400ms);
        QCOMPARE(pasted, QStringList {QStringLiteral("one")});
        f.clock.advance(1s);
        QCOMPARE(pasted, (QStringList {QStringLiteral("one"), QStringLiteral("two")}));
        QCOMPARE(f.clipboard->replacements, (QStringList {QStringLiteral("one"), QStringLiteral("two")}));
        // Each insertion brings the target back before its own paste.
        QCOMPARE(f.windows->activations, (QList<RunningApplication> {editor, editor}));
        QVERIFY(!f.injector->previousApp());
        f.clock.advance(5s);
        QCOMPARE(f.keystroke->sent.size(), 2);
        // Both pastes were fetched, so neither was reported as not taken.
        QVERIFY(!f.log.join(u'\n').contains(QStringLiteral("did not take")));
    }

    // The target fetches 300 ms after the keystroke, so at 800 ms. At 750 ms the clipboard still
    // holds "one", because "two" is not copied before "one" is fetched. At 850 ms "one" has been
    // fetched and "two" is on the clipboard, and "two" has been fetched by 1850 ms.
    void theNextTextWaitsUntilThePastedOneWasFetched()
    {
        Fixture f;
        f.windows->active = editor;
        // A slow target fetches the text 300 ms after the keystroke.
        QStringList fetched;
        f.keystroke->onPaste
            = [&](PasteShortcut) { f.clock.schedule(300ms, &f.clock, [&] { fetched << f.clipboard->fetch(); }); };
        f.injector->insertText(QStringLiteral("one"), TextInjectionMethod::automatic);
        f.injector->insertText(QStringLiteral("two"), TextInjectionMethod::automatic);
        f.clock.advance(500ms);
        QCOMPARE(f.keystroke->sent.size(), 1);
        f.clock.advance(250ms);
        QCOMPARE(f.clipboard->content, QStringLiteral("one"));
        f.clock.advance(100ms);
        QCOMPARE(fetched, QStringList {QStringLiteral("one")});
        QCOMPARE(f.clipboard->content, QStringLiteral("two"));
        f.clock.advance(1s);
        QCOMPARE(fetched, (QStringList {QStringLiteral("one"), QStringLiteral("two")}));
    }

    // No one ever fetches. Sent at 500 ms, "one" still occupies the clipboard at 2400 ms but has
    // given way to "two" by 2600 ms, with the "did not take" warning logged. The wait for a fetch
    // lasts roughly two seconds after the keystroke, and the second keystroke follows by 3100 ms.
    void aPasteThatNobodyFetchesIsLoggedAndHoldsTheNextOnlyBriefly()
    {
        Fixture f;
        f.keystroke->onPaste = {};
        f.windows->active = editor;
        f.injector->insertText(QStringLiteral("one"), TextInjectionMethod::automatic);
        f.injector->insertText(QStringLiteral("two"), TextInjectionMethod::automatic);
        f.clock.advance(500ms);
        QCOMPARE(f.keystroke->sent.size(), 1);
        f.clock.advance(1900ms);
        QCOMPARE(f.clipboard->content, QStringLiteral("one"));
        f.clock.advance(200ms);
        QCOMPARE(f.clipboard->content, QStringLiteral("two"));
        QVERIFY2(f.log.contains(QStringLiteral("[TextInjector] ⚠️ The frontmost app did not take the text")),
            qPrintable(f.log.join(u'\n')));
        f.clock.advance(500ms);
        QCOMPARE(f.keystroke->sent.size(), 2);
    }

    // The notice names the target and its binding's shortcut: Ctrl+V with the terminal hint for an
    // editor, and Shift+Insert for xterm. It leaves the name out when the target has none.
    void aPasteTheTargetDoesNotTakeIsToldToTheUser_data()
    {
        QTest::addColumn<RunningApplication>("target");
        QTest::addColumn<QString>("notice");
        QTest::newRow("an editor") << editor
                                   << QStringLiteral("The text is on the clipboard. Paste it in Notes with Ctrl+V "
                                                     "(Ctrl+Shift+V in a terminal).");
        QTest::newRow("a terminal") << app(0x500, 500, QStringLiteral("XTerm"), QStringLiteral("XTerm"))
                                    << QStringLiteral("The text is on the clipboard. Paste it in XTerm with "
                                                      "Shift+Insert.");
        QTest::newRow("an application without a name")
            << app(0x600, 600, QString())
            << QStringLiteral("The text is on the clipboard. Paste it with Ctrl+V "
                              "(Ctrl+Shift+V in a terminal).");
    }

    // The keystroke goes out at 500 ms with no notice yet; the notice comes by 2600 ms, once the
    // wait for a fetch has ended.
    void aPasteTheTargetDoesNotTakeIsToldToTheUser()
    {
        QFETCH(RunningApplication, target);
        QFETCH(QString, notice);
        Fixture f;
        // The keystroke arrives, but the target never fetches the text.
        f.keystroke->onPaste = {};
        f.windows->active = target;
        f.injector->rememberTargetApp();
        f.injector->insertText(QStringLiteral("lost otherwise"), TextInjectionMethod::automatic);
        f.clock.advance(500ms);
        QCOMPARE(f.keystroke->sent.size(), 1);
        QVERIFY(f.notices.isEmpty());
        f.clock.advance(2100ms);
        QCOMPARE(f.notices, QStringList {notice});
        // No success line is written at all, so "sent to frontmost app" is logged only after the
        // text was fetched.
        QCOMPARE(f.log.filter(QStringLiteral("sent to frontmost app")), QStringList {});
        QCOMPARE(f.log.last(), QStringLiteral("[TextInjector] ⚠️ The frontmost app did not take the text"));
        QCOMPARE(f.clipboard->content, QStringLiteral("lost otherwise"));
    }

    // Where the focused element of the application in front tells that it takes no text, nothing
    // is sent there, whatever the method and the target's paste shortcut: no keystroke, no
    // accessibility insertion (whose refusal would fall back to the keystroke), no change of the
    // primary selection. The user is told at once that the text is on the clipboard.
    void anElementThatTakesNoTextGetsNothingAndTheUserIsToldAtOnce_data()
    {
        QTest::addColumn<RunningApplication>("target");
        QTest::addColumn<TextInjectionMethod>("method");
        QTest::addColumn<QString>("notice");
        const QString notTakenByNotes
            = QStringLiteral("Notes did not take the text. It is on the clipboard: paste it where it can go.");
        QTest::newRow("auto") << editor << TextInjectionMethod::automatic << notTakenByNotes;
        QTest::newRow("clipboard") << editor << TextInjectionMethod::clipboard << notTakenByNotes;
        QTest::newRow("accessibility") << editor << TextInjectionMethod::accessibility << notTakenByNotes;
        QTest::newRow("a terminal that pastes the primary selection")
            << app(0x500, 500, QStringLiteral("XTerm"), QStringLiteral("XTerm")) << TextInjectionMethod::automatic
            << QStringLiteral("XTerm did not take the text. It is on the clipboard: paste it where it can go.");
        QTest::newRow("an application without a name")
            << app(0x600, 600, QString()) << TextInjectionMethod::accessibility
            << QStringLiteral("The application in front did not take the text. It is on the clipboard: paste it "
                              "where it can go.");
    }

    // Until 500 ms no notice exists. At 500 ms there is no keystroke, no accessibility call and
    // the user's selection is unchanged. The notice is immediate rather than after the fetch wait.
    // The text stays on the clipboard, the target is forgotten and the focus is restored once.
    // Nothing more happens over the next five seconds.
    void anElementThatTakesNoTextGetsNothingAndTheUserIsToldAtOnce()
    {
        QFETCH(RunningApplication, target);
        QFETCH(TextInjectionMethod, method);
        QFETCH(QString, notice);
        Fixture f;
        f.accessibility->focusedText = FocusedElementText::takesNoText;
        // As the accessibility backend does for such an element.
        f.accessibility->result = AccessibleInsertionResult::refused;
        // A user selection is already present, so an overwrite of the primary selection would show
        // here.
        f.clipboard->selection = QStringLiteral("the user's selection");
        f.windows->active = target;
        f.injector->rememberTargetApp();
        f.injector->insertText(QStringLiteral("not for this view"), method);
        f.clock.advance(499ms);
        QCOMPARE(f.notices, QStringList {});
        f.clock.advance(1ms);
        QCOMPARE(f.keystroke->sent, QList<PasteShortcut> {});
        QCOMPARE(f.accessibility->calls, (QList<QPair<qint64, QString>> {}));
        QCOMPARE(f.clipboard->selection, QStringLiteral("the user's selection"));
        QCOMPARE(f.notices, QStringList {notice});
        QCOMPARE(f.clipboard->content, QStringLiteral("not for this view"));
        QCOMPARE(f.log.last(),
            QStringLiteral("[TextInjector] ⚠️ The frontmost app takes no text here — no keystroke sent"));
        QVERIFY(!f.injector->previousApp());
        QCOMPARE(f.windows->focusRestores, 1);
        f.clock.advance(5s);
        QCOMPARE(f.keystroke->sent, QList<PasteShortcut> {});
        QCOMPARE(f.notices.size(), 1);
    }

    // The focused element is judged when the paste is due, in the application then in front.
    void theElementInFrontWhenThePasteIsDueIsJudged()
    {
        Fixture f;
        f.windows->active = editor;
        f.injector->rememberTargetApp();
        // The editor's window closes; the browser is in front, and only once the delay is over
        // does its focused element take no text.
        f.windows->active = browser;
        f.windows->activationSucceeds = false;
        f.accessibility->focusedText = FocusedElementText::takesText;
        f.injector->insertText(QStringLiteral("hello"), TextInjectionMethod::automatic);
        f.clock.advance(499ms);
        f.accessibility->focusedText = FocusedElementText::takesNoText;
        f.clock.advance(1ms);
        QCOMPARE(f.keystroke->sent, QList<PasteShortcut> {});
        QCOMPARE(f.accessibility->focusedTextQueries, QList<qint64> {browser.processId});
        QCOMPARE(f.notices,
            QStringList {
                QStringLiteral("Browser did not take the text. It is on the clipboard: paste it where it can go.")});
    }

    // Texts waiting in the queue are each judged in turn: none is sent to an element that takes no
    // text, and the next one is pasted once the focus is on one that does.
    void queuedTextsAreEachJudgedInTurn()
    {
        Fixture f;
        f.windows->active = editor;
        f.injector->rememberTargetApp();
        f.accessibility->focusedText = FocusedElementText::takesNoText;
        f.accessibility->result = AccessibleInsertionResult::refused;
        QStringList pasted;
        f.keystroke->onPaste = [&](PasteShortcut) { pasted << f.clipboard->fetch(); };
        f.injector->insertText(QStringLiteral("one"), TextInjectionMethod::automatic);
        f.injector->insertText(QStringLiteral("two"), TextInjectionMethod::accessibility);
        f.injector->insertText(QStringLiteral("three"), TextInjectionMethod::automatic);
        f.clock.advance(500ms);
        QCOMPARE(pasted, QStringList {});
        QCOMPARE(f.notices.size(), 1);
        // The next text follows at once: no paste of the first is waited for.
        f.clock.advance(500ms);
        QCOMPARE(pasted, QStringList {});
        QCOMPARE(f.accessibility->calls, (QList<QPair<qint64, QString>> {}));
        QCOMPARE(f.notices.size(), 2);
        // The user has clicked into a text field.
        f.accessibility->focusedText = FocusedElementText::takesText;
        f.clock.advance(500ms);
        QCOMPARE(pasted, QStringList {QStringLiteral("three")});
        QCOMPARE(f.notices,
            (QStringList {
                QStringLiteral("Notes did not take the text. It is on the clipboard: paste it where it can go."),
                QStringLiteral("Notes did not take the text. It is on the clipboard: paste it where it can go.")}));
        QCOMPARE(f.log.last(), QStringLiteral("[TextInjector] ✅ Ctrl+V sent to frontmost app"));
    }

    // A browser fetches the clipboard on Ctrl+V even where nothing editable has the focus: where
    // the focused element of the target can be read once the text was fetched, one that takes no
    // text did not take the paste either. What it tells before the keystroke decides first.
    void aFetchedPasteCountsOnlyWhereTheFocusedElementMayTakeText_data()
    {
        QTest::addColumn<FocusedElementText>("before");
        QTest::addColumn<FocusedElementText>("after");
        QTest::addColumn<bool>("taken");
        QTest::newRow("no focused element can be read")
            << FocusedElementText::unknown << FocusedElementText::unknown << true;
        QTest::newRow("an editable element") << FocusedElementText::takesText << FocusedElementText::takesText << true;
        QTest::newRow("the page's background, readable only after the paste")
            << FocusedElementText::unknown << FocusedElementText::takesNoText << false;
    }

    void aFetchedPasteCountsOnlyWhereTheFocusedElementMayTakeText()
    {
        QFETCH(FocusedElementText, before);
        QFETCH(FocusedElementText, after);
        QFETCH(bool, taken);
        Fixture f;
        f.accessibility->focusedText = before;
        // Simulates a browser that fetches on Ctrl+V and only then exposes a focused element.
        f.keystroke->onPaste = [&f, after](PasteShortcut) {
            f.clipboard->fetch();
            f.accessibility->focusedText = after;
        };
        f.windows->active = browser;
        f.injector->rememberTargetApp();
        f.injector->insertText(QStringLiteral("into the page"), TextInjectionMethod::automatic);
        // 600 ms covers the 500 ms delay and the synchronous fetch inside onPaste.
        f.clock.advance(600ms);
        QCOMPARE(f.keystroke->sent.size(), 1);
        // The clipboard was read exactly once, so the "not taken" outcome comes from the focused
        // element, not from a missing fetch.
        QCOMPARE(f.clipboard->fetchCount(), quint64(1));
        if (taken) {
            QCOMPARE(f.log.last(), QStringLiteral("[TextInjector] ✅ Ctrl+V sent to frontmost app"));
            QCOMPARE(f.notices, QStringList {});
        } else {
            QCOMPARE(f.log.last(), QStringLiteral("[TextInjector] ⚠️ The frontmost app did not take the text"));
            QCOMPARE(f.notices,
                QStringList {QStringLiteral(
                    "Browser did not take the text. It is on the clipboard: paste it where it can go.")});
        }
        QCOMPARE(f.clipboard->content, QStringLiteral("into the page"));
    }

    // An exception thrown while sending the keystroke is logged with its message, and the focus is
    // still given back.
    void aFailedInsertionStillGivesTheFocusBack()
    {
        Fixture f;
        f.keystroke->onPaste = [](PasteShortcut) { throw std::runtime_error("the keystroke failed"); };
        f.windows->active = editor;
        f.injector->rememberTargetApp();
        f.injector->insertText(QStringLiteral("hello"), TextInjectionMethod::automatic);
        // Nothing has been restored before the delayed step, since the restore belongs to that
        // step.
        QCOMPARE(f.windows->focusRestores, 0);
        f.clock.advance(500ms);
        QCOMPARE(f.log.last(), QStringLiteral("[TextInjector] ❌ Insertion failed: the keystroke failed"));
        QCOMPARE(f.windows->focusRestores, 1);
    }

    // When re-activation fails, a warning naming Notes replaces the "Re-activated" line. The
    // keystroke still goes to whatever is in front at 500 ms, and the target is forgotten.
    void aClosedTargetIsNotReportedAsReactivated()
    {
        Fixture f;
        f.windows->active = editor;
        f.injector->rememberTargetApp();
        // The editor's window closes before the text arrives; the browser is in front.
        f.windows->active = browser;
        f.windows->activationSucceeds = false;
        f.log.clear();
        f.injector->insertText(QStringLiteral("hello"), TextInjectionMethod::automatic);
        QCOMPARE(f.log,
            (QStringList {QStringLiteral("[TextInjector] ✅ Text copied to clipboard (5 chars)"),
                QStringLiteral(
                    "[TextInjector] ⚠️ Could not re-activate: Notes — the text goes to the frontmost app")}));
        f.clock.advance(500ms);
        QCOMPARE(f.keystroke->sent.size(), 1);
        QCOMPARE(f.log.last(), QStringLiteral("[TextInjector] ✅ Ctrl+V sent to frontmost app"));
        QVERIFY(!f.injector->previousApp());
    }

    // A scheduled insertion keeps its own strong reference, so the injector outlives the fixture's
    // pointer until its work is done.
    void aPendingInsertionKeepsTheInjectorAlive()
    {
        Fixture f;
        f.windows->active = editor;
        f.injector->rememberTargetApp();
        f.injector->insertText(QStringLiteral("late"), TextInjectionMethod::automatic);
        std::weak_ptr<TextInjector> weak = f.injector;
        // Drops the test's only direct owner of the injector.
        f.injector.reset();
        QVERIFY(!weak.expired());
        f.clock.advance(500ms);
        QCOMPARE(f.keystroke->sent.size(), 1);
        // Gone once nothing of the insertion is left to do.
        f.clock.advance(5s);
        ManualClock::settle();
        // The injector is released once every pending step of the insertion has run and the clock
        // has settled.
        QVERIFY(weak.expired());
    }
};

QUILLVANE_TEST_MAIN(TestTextInjector)
#include "test_text_injector.moc"
