/*
 * Exercises TrayMenu against a live AppState and TranscriptionEngine built on fakes. The status
 * line, the record item, the warning item and the language menu must follow state and engine
 * changes as they happen, including a swap of the engine. The menu must reuse its symbols until
 * the palette changes, show the configured start shortcut on the record item, and route each item
 * to the callback or state change it stands for. init wipes the settings store before each test,
 * so a language chosen in one test cannot leak into the next.
 */
#include "TestMain.h"

#include "app/AppState.h"
#include "app/traymenu/TrayMenu.h"
#include "platform/audioinputs/FakeAudioInputList.h"
#include "platform/modelhub/FakeModelHub.h"
#include "platform/settings/SettingsStore.h"
#include "platform/speech/FakeSpeechEngine.h"
#include "platform/taskbar/FakeTaskbarPresence.h"
#include "services/transcription/TranscriptionEngine.h"

#include <QAction>
#include <QApplication>
#include <QScopeGuard>

namespace {

// The identity of each symbol the menu shows, item by item: equal keys are the very same
// pictures, not ones drawn again.
QList<qint64> symbolKeys(TrayMenu &tray)
{
    // Separators carry no symbol and would only add empty keys, so they are left out of the list.
    QList<qint64> keys;
    for (QAction *action : tray.menu()->actions()) {
        if (!action->isSeparator())
            keys << action->icon().cacheKey();
    }
    // The warning item's key goes last, so its symbol is checked too even while the item is
    // hidden.
    keys << tray.warningAction()->icon().cacheKey();
    return keys;
}

} // namespace

class TestTrayMenu : public QObject
{
    Q_OBJECT

    FakeTaskbarPresence taskbar;
    // These fakes are members of the test object, so every test's AppState is built on the same
    // instances.
    FakeAudioInputList inputs;

    // Each call gives a separate engine, which lets a test swap one engine for another and check
    // that the menu follows only the new one.
    std::shared_ptr<TranscriptionEngine> makeEngine()
    {
        return std::make_shared<TranscriptionEngine>(
            std::make_shared<FakeSpeechEngine>(), std::make_shared<FakeModelHub>());
    }

private Q_SLOTS:
    // Runs before each test function, so no stored setting, such as the selected language, leaks
    // from one test into the next.
    void init() { SettingsStore::clear(); }

    void followsStateAndEngineLive()
    {
        AppState state(taskbar, inputs);
        TrayMenu tray(state, {});
        // With no engine set there is nothing to report, and the status item stays disabled
        // because it is only a label.
        QCOMPARE(tray.statusAction()->text(), QStringLiteral("No model loaded"));
        QVERIFY(!tray.statusAction()->isEnabled());

        auto engine = makeEngine();
        state.setTranscriptionEngine(engine);
        state.setIsModelLoading(true);
        // A fraction of 0.25 is shown as a whole percentage, "25%".
        engine->setLoadProgress(0.25);
        QCOMPARE(tray.statusAction()->text(), QStringLiteral("Loading model — 25%"));
        engine->setLoadProgress(0.75);
        QCOMPARE(tray.statusAction()->text(), QStringLiteral("Loading model — 75%"));
        // Starting a recording is blocked while a model is still loading.
        QVERIFY(!tray.recordAction()->isEnabled());

        state.setIsModelLoading(false);
        engine->setIsReady(true);
        // The distilLargeV3 size is shown under the name "Express".
        engine->setCurrentModelSize(WhisperModelSize::distilLargeV3);
        QCOMPARE(tray.statusAction()->text(), QStringLiteral("Ready — Express"));
        QVERIFY(tray.recordAction()->isEnabled());
        QVERIFY(!tray.warningAction()->isVisible());

        // Switching to a non-English language while the Express model is ready shows the warning
        // item.
        state.setSelectedLanguage(Language::french);
        QVERIFY(tray.warningAction()->isVisible());
        QCOMPARE(tray.languageMenu()->title(), QStringLiteral("🇫🇷  Français"));

        // Recording takes over the status line, and the record item turns into a stop item.
        state.setIsRecording(true);
        QCOMPARE(tray.statusAction()->text(), QStringLiteral("Recording..."));
        QCOMPARE(tray.recordAction()->text(), QStringLiteral("Stop Recording"));

        // A replaced engine is followed, the old one no longer is.
        auto second = makeEngine();
        state.setIsRecording(false);
        state.setTranscriptionEngine(second);
        QCOMPARE(tray.statusAction()->text(), QStringLiteral("No model loaded"));
        // Changes on the replaced engine must not reach the menu; had it kept its old connections,
        // the text would read "Ready".
        engine->setIsReady(true);
        engine->setCurrentModelSize(WhisperModelSize::tiny);
        QCOMPARE(tray.statusAction()->text(), QStringLiteral("No model loaded"));
    }

    // A download moves the load progress many times a second: the menu redraws its status line
    // with the symbols it has, and draws them anew only for another palette.
    void symbolsAreMadeOncePerPalette()
    {
        const QPalette original = QApplication::palette();
        // The guard puts the application palette back even when a check fails and the test returns
        // early, so later tests do not run on the dark palette.
        const auto restore = qScopeGuard([&] { QApplication::setPalette(original); });
        AppState state(taskbar, inputs);
        TrayMenu tray(state, {});
        auto engine = makeEngine();
        state.setTranscriptionEngine(engine);
        state.setIsModelLoading(true);
        engine->setLoadProgress(0.02);
        // Baseline keys, taken at 2% so that every later step changes the status text but not the
        // state.
        const QList<qint64> loading = symbolKeys(tray);

        // Each step from 3% to 80% changes the percentage text; the keys must stay the same as the
        // baseline's.
        for (int step = 3; step <= 80; ++step) {
            engine->setLoadProgress(step / 100.0);
            QCOMPARE(symbolKeys(tray), loading);
        }
        QCOMPARE(tray.statusAction()->text(), QStringLiteral("Loading model — 80%"));
        // Another status and back: its symbol is the one drawn before.
        state.setIsRecording(true);
        // Recording shows a different symbol; returning to loading must bring back the exact
        // cached one rather than a redrawn copy.
        QVERIFY(tray.statusAction()->icon().cacheKey() != loading.first());
        state.setIsRecording(false);
        QCOMPARE(symbolKeys(tray), loading);

        QPalette dark = original;
        dark.setColor(QPalette::Window, QColor(0x30, 0x30, 0x30));
        dark.setColor(QPalette::Text, QColor(0xee, 0xee, 0xee));
        QApplication::setPalette(dark);
        // QTRY_VERIFY keeps processing events until the redraw shows, since the menu may only
        // react once pending events are handled.
        QTRY_VERIFY(tray.statusAction()->icon().cacheKey() != loading.first());
        const QList<qint64> redrawn = symbolKeys(tray);
        // Every symbol, the warning one included, must be redrawn for the new palette; a key left
        // unchanged means a symbol still has the old colours.
        for (int i = 0; i < loading.size(); ++i)
            QVERIFY2(redrawn.at(i) != loading.at(i), qPrintable(QStringLiteral("symbol %1 kept its colours").arg(i)));
        // Under the new palette a progress change again reuses the symbols just drawn.
        engine->setLoadProgress(0.9);
        QCOMPARE(symbolKeys(tray), redrawn);
    }

    // The record item names the key that starts a dictation from anywhere: the global start
    // shortcut, where control is the Ctrl key and command the Super key (Qt's Meta).
    void recordItemShowsTheStartShortcut_data()
    {
        // Each row pairs an AppShortcut (a key code and a set of modifier flags) with the Qt key
        // sequence the record item should show; option maps to Alt.
        QTest::addColumn<AppShortcut>("shortcut");
        QTest::addColumn<QKeySequence>("shown");
        QTest::newRow("control option space") << AppShortcut {49, AppShortcut::control | AppShortcut::option}
                                              << QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Space);
        QTest::newRow("command shift R") << AppShortcut {15, AppShortcut::command | AppShortcut::shift}
                                         << QKeySequence(Qt::META | Qt::SHIFT | Qt::Key_R);
        QTest::newRow("F1 alone") << AppShortcut {122, 0} << QKeySequence(Qt::Key_F1);
        QTest::newRow("control tab") << AppShortcut {48, AppShortcut::control} << QKeySequence(Qt::CTRL | Qt::Key_Tab);
    }

    void recordItemShowsTheStartShortcut()
    {
        QFETCH(AppShortcut, shortcut);
        QFETCH(QKeySequence, shown);
        AppState state(taskbar, inputs);
        TrayMenu tray(state, {});
        // Until told otherwise: the default start shortcut, Ctrl+Alt+Space.
        QCOMPARE(
            tray.recordAction()->shortcut().toString(QKeySequence::PortableText), QStringLiteral("Ctrl+Alt+Space"));
        tray.setRecordShortcut(shortcut);
        QCOMPARE(tray.recordAction()->shortcut(), shown);
    }

    void actionsReachTheirTargets()
    {
        AppState state(taskbar, inputs);
        QStringList calls;
        // The callbacks are given in the order start, stop, open a window by id, quit; each one
        // records its call so the sequence can be checked at the end.
        TrayMenu tray(state,
            {[&] { calls << QStringLiteral("start"); }, [&] { calls << QStringLiteral("stop"); },
                [&](const QString &id) { calls << QStringLiteral("open ") + id; },
                [&] { calls << QStringLiteral("quit"); }});
        // Not recording yet, so the record item calls start.
        tray.recordAction()->trigger();
        // The click reads the recording state at that moment.
        state.setIsRecording(true);
        tray.recordAction()->trigger();
        // Settings, History and Quit are found by their visible text, so renaming an item breaks
        // this test.
        for (QAction *action : tray.menu()->actions()) {
            if (action->text() == QLatin1String("Settings") || action->text() == QLatin1String("History")
                || action->text() == QLatin1String("Quit Quillvane"))
                action->trigger();
        }
        QCOMPARE(calls,
            (QStringList {QStringLiteral("start"), QStringLiteral("stop"), QStringLiteral("open settings"),
                QStringLiteral("open history"), QStringLiteral("quit")}));

        const QList<QAction *> languages = tray.languageMenu()->actions();
        // The language submenu holds 14 entries; in this order index 3 is German and index 0 is
        // the entry checked by default.
        QCOMPARE(languages.size(), 14);
        languages.at(3)->trigger();
        QCOMPARE(state.selectedLanguage(), Language::german);
        // Picking a language also stores it under "selectedLanguage"; because init clears the
        // store, this value can only come from the click.
        QCOMPARE(*SettingsStore::stringValue(QStringLiteral("selectedLanguage")), QStringLiteral("german"));
        QVERIFY(languages.at(3)->isChecked());
        QVERIFY(!languages.at(0)->isChecked());
    }
};

QUILLVANE_TEST_MAIN(TestTrayMenu)
#include "test_tray_menu.moc"
