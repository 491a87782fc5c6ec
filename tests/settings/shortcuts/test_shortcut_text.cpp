/*
 * Checks that one formatter, shortcutText, decides how a shortcut is written everywhere it
 * appears: the tray's record action, the Shortcuts tab's recorder labels, the overlay's cancel
 * tooltip, and the notice and log line raised when another application holds the key. Each data
 * row gives a key code and AppShortcut modifier flags together with the expected text. The test
 * feeds that one shortcut through a HotkeyManager into every consumer and compares each string.
 * Two smaller tests cover the reset tooltip's default and a key code that Qt has no key for.
 */
#include "TestMain.h"

#include "app/AppState.h"
#include "app/shell/QuillvaneApp.h"
#include "app/traymenu/TrayMenu.h"
#include "overlay/HUDListeningContent.h"
#include "overlay/HUDSymbolButton.h"
#include "overlay/HUDView.h"
#include "platform/audioinputs/FakeAudioInputList.h"
#include "platform/inputtrust/FakeInputControlTrust.h"
#include "platform/keygrab/FakeGlobalKeyGrab.h"
#include "platform/keymonitor/FakeKeyMonitor.h"
#include "platform/logging/Logger.h"
#include "platform/settings/SettingsStore.h"
#include "platform/taskbar/FakeTaskbarPresence.h"
#include "services/shortcuts/HotkeyManager.h"
#include "services/shortcuts/ShortcutKeySequence.h"
#include "settings/shortcuts/CustomShortcutRecorder.h"
#include "settings/shortcuts/ShortcutsTab.h"

#include <QAction>
#include <QSignalSpy>

namespace {

// Short names for the AppShortcut modifier bits, combined with | in the data rows below.
constexpr quint64 shift = AppShortcut::shift;
constexpr quint64 control = AppShortcut::control;
constexpr quint64 option = AppShortcut::option;
constexpr quint64 command = AppShortcut::command;

} // namespace

// Every place that shows a shortcut writes it the same way, as this desktop's menus do.
class TestShortcutText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Clears stored settings before each test, so shortcuts saved by an earlier test do not change
    // the defaults or the labels read here.
    void init() { SettingsStore::clear(); }

    void everyPlaceWritesAShortcutTheDesktopsWay_data()
    {
        QTest::addColumn<int>("keyCode");
        QTest::addColumn<quint64>("modifiers");
        QTest::addColumn<QString>("text");
        // The order of modifiers in the text is fixed and does not follow the bits: the row with
        // all four flags expects Meta, Ctrl, Alt, Shift before the key, as in
        // Meta+Ctrl+Alt+Shift+F5.
        QTest::newRow("start") << 49 << (control | option) << "Ctrl+Alt+Space";
        QTest::newRow("reset") << 15 << control << "Ctrl+R";
        // A zero modifier mask writes the key name alone, with no plus sign.
        QTest::newRow("stop") << 49 << quint64(0) << "Space";
        QTest::newRow("cancel") << 53 << quint64(0) << "Esc";
        QTest::newRow("super shift K") << 40 << (command | shift) << "Meta+Shift+K";
        QTest::newRow("every modifier") << 96 << (control | option | shift | command) << "Meta+Ctrl+Alt+Shift+F5";
        QTest::newRow("alt return") << 36 << option << "Alt+Return";
        QTest::newRow("arrow") << 123 << control << "Ctrl+Left";
        QTest::newRow("punctuation") << 24 << control << "Ctrl+=";
        QTest::newRow("backspace") << 51 << shift << "Shift+Backspace";
    }

    void everyPlaceWritesAShortcutTheDesktopsWay()
    {
        QFETCH(int, keyCode);
        QFETCH(quint64, modifiers);
        QFETCH(QString, text);
        // The int column is narrowed to quint16 for AppShortcut's key code; every code in the
        // table fits.
        const AppShortcut shortcut {quint16(keyCode), modifiers};

        // The manager holds it as its start and cancel shortcut; another application holds the key.
        auto grab = std::make_shared<FakeGlobalKeyGrab>();
        // Marking the chord as held elsewhere makes the fake grab refuse it, which is what later
        // produces the notice and the log line checked at the end.
        grab->heldByOthers << shortcut.chord();
        HotkeyManager manager({grab, std::make_shared<FakeKeyMonitor>(), std::make_shared<FakeInputControlTrust>()});
        // Setting the same shortcut as both start and cancel lets one manager feed the tray, which
        // reads the start shortcut, and the overlay, which reads the cancel label.
        manager.setStartShortcut(shortcut);
        manager.setCancelShortcut(shortcut);

        // The tray's record item.
        FakeTaskbarPresence taskbar;
        FakeAudioInputList inputs;
        AppState state(taskbar, inputs);
        TrayMenu tray(state, {});
        tray.setRecordShortcut(manager.startShortcut());
        // NativeText renders the QKeySequence the tray built, so this compares the tray's own
        // conversion with the expected text.
        QCOMPARE(tray.recordAction()->shortcut().toString(QKeySequence::NativeText), text);

        // The Shortcuts tab.
        ShortcutsTab tab(state);
        QCOMPARE(tab.recorder(QStringLiteral("start"))->recorderLabel(), text);
        QCOMPARE(tab.recorder(QStringLiteral("cancel"))->recorderLabel(), text);

        // The overlay's cancel button.
        HUDView view;
        HUDView::Inputs listening;
        listening.isRecording = true;
        // cancelShortcutLabel is static; with this manager holding the cancel shortcut it yields
        // the row's text, while theResetTooltipNamesTheResetShortcut shows it falls back to Esc
        // when there is no manager.
        listening.cancelShortcutLabel = QuillvaneApp::cancelShortcutLabel();
        view.setInputs(listening);
        // The tooltip wraps the label, so for the start row it must read Cancel (Ctrl+Alt+Space).
        QCOMPARE(view.listeningContent()->cancelButton()->toolTip(), QStringLiteral("Cancel (%1)").arg(text));

        // The notice and the log line of a shortcut that another application holds.
        QSignalSpy notices(&manager, &HotkeyManager::shortcutUnavailable);
        QStringList lines;
        // The capture collects every line the Logger writes while it is alive, for the log check
        // below.
        Logger::Capture capture([&lines](const QString &line) { lines << line; });
        // Installing the tap attempts the grab; the refused chord yields exactly one notice, even
        // though it is set as both start and cancel.
        manager.installEventTap();
        QCOMPARE(notices.size(), 1);
        // The first argument of the first emission is the message. Only its opening is fixed, and
        // on failure the whole message is printed.
        QVERIFY2(notices.first().first().toString().startsWith(
                     QStringLiteral("Another application uses the shortcut %1, so").arg(text)),
            qPrintable(notices.first().first().toString()));
        QVERIFY2(lines.contains(
                     QStringLiteral("[HotkeyManager] ❌ Key grab refused — another application holds %1").arg(text)),
            qPrintable(lines.join(QLatin1Char('\n'))));

        // All of them through the one formatter.
        QCOMPARE(shortcutText(shortcut), text);
    }

    void theResetTooltipNamesTheResetShortcut()
    {
        HUDView view;
        HUDView::Inputs listening;
        listening.isRecording = true;
        view.setInputs(listening);
        // No cancel label is set in these inputs, yet the reset button still names Ctrl+R.
        QCOMPARE(view.listeningContent()->resetButton()->toolTip(), QStringLiteral("Reset recording (Ctrl+R)"));
        // Without a shortcut manager the cancel button names Esc.
        QCOMPARE(QuillvaneApp::cancelShortcutLabel(), QStringLiteral("Esc"));
    }

    // Covers the fallback path of shortcutText: the modifiers are still written in their usual
    // order and only the key part becomes Key(n).
    void aKeyWithoutAQtNameKeepsItsOwnName()
    {
        // Key code 10 is the key left of 1 on ISO keyboards; Qt has no key for its position.
        QCOMPARE(shortcutText(AppShortcut {10, control | shift}), QStringLiteral("Ctrl+Shift+Key(10)"));
    }
};

// The .moc include that follows must come after the class, because moc generates the code for a
// Q_OBJECT class declared in this .cpp file.
QUILLVANE_TEST_MAIN(TestShortcutText)
#include "test_shortcut_text.moc"
