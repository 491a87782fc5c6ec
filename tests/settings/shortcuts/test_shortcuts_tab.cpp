/*
 * Drives the Shortcuts settings tab as a user would, in a real window with a focused text field
 * and a Ctrl+Q window action. Clicking a recorder row must capture the next key press, store it as
 * JSON under <id>Shortcut, update HotkeyManager and the row label, and keep the press away from
 * both the field and the window. Fixture builds that window and, by default, a HotkeyManager with
 * fake platform parts; stored reads back what a recording wrote. ShortcutMonitor is also tested
 * directly with a FakeKeyMonitor, where chords are pressed and its callbacks fire only on the next
 * event-loop turn. The last tests cover the overlay style previews and write screenshots.
 */
#include "TestMain.h"

#include "app/AppState.h"
#include "platform/audioinputs/FakeAudioInputList.h"
#include "platform/inputtrust/FakeInputControlTrust.h"
#include "platform/keygrab/FakeGlobalKeyGrab.h"
#include "platform/keymonitor/FakeKeyMonitor.h"
#include "platform/keymonitor/QtKeyMonitor.h"
#include "platform/settings/SettingsStore.h"
#include "platform/taskbar/FakeTaskbarPresence.h"
#include "services/shortcuts/HotkeyManager.h"
#include "settings/shortcuts/ActiveRecorderBinding.h"
#include "settings/shortcuts/CustomShortcutRecorder.h"
#include "settings/shortcuts/OverlayStylePreview.h"
#include "settings/shortcuts/ShortcutMonitor.h"
#include "settings/shortcuts/ShortcutsTab.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>

namespace {

// Modifier bits of AppShortcut under short names, for the data tables.
constexpr quint64 shift = AppShortcut::shift;
constexpr quint64 control = AppShortcut::control;
constexpr quint64 option = AppShortcut::option;
constexpr quint64 command = AppShortcut::command;

// Row ids in the order labels() reports them; every expected label list below follows this order.
const QStringList rowIds {"start", "stop", "cancel", "reset"};

// Settings key a row's shortcut is saved under: for example, stop becomes stopShortcut, the same
// key passed to HotkeyManager::saveShortcut in rowsShowTheStoredShortcuts.
QString settingsKey(const QString &id)
{
    return id + QStringLiteral("Shortcut");
}

// Returns nullopt when nothing was ever written for the row, so !stored(id) proves a test left
// that setting untouched; otherwise it parses the stored JSON back into an AppShortcut.
std::optional<AppShortcut> stored(const QString &id)
{
    const std::optional<QByteArray> data = SettingsStore::dataValue(settingsKey(id));
    if (!data)
        return std::nullopt;
    return AppShortcut::fromJson(*data);
}

// The settings page in a window beside a text field that has the focus, and a window shortcut
// (Ctrl+Q) that must not fire while a recorder captures.
struct Fixture
{
    FakeTaskbarPresence taskbar;
    FakeAudioInputList inputs;
    AppState state {taskbar, inputs};
    // Stays null when the fixture is built without a manager.
    std::unique_ptr<HotkeyManager> manager;
    std::shared_ptr<FakeKeyMonitor> managerMonitor = std::make_shared<FakeKeyMonitor>();
    // Members are destroyed in reverse order, so window and the tab it owns go before manager and
    // state, which the tab was built on.
    QWidget window;
    // Both widgets are children of window and are deleted with it.
    QLineEdit *field = nullptr;
    ShortcutsTab *tab = nullptr;
    // Counts triggers of the Ctrl+Q action, so a test can prove that a captured press never
    // reached the window's shortcuts.
    int quitShortcutFired = 0;

    // recorderMonitor is handed to the tab; a test passes a FakeKeyMonitor to count the tab's
    // monitors and press chords into them directly.
    explicit Fixture(bool withManager = true, std::shared_ptr<KeyMonitor> recorderMonitor = nullptr)
    {
        // The manager is created before the tab. withoutAManagerTheDefaultsShowAndNothingIsStored
        // checks that HotkeyManager::shared() is null when this step is skipped.
        if (withManager) {
            manager = std::make_unique<HotkeyManager>(HotkeyManager::Platform {
                std::make_shared<FakeGlobalKeyGrab>(), managerMonitor, std::make_shared<FakeInputControlTrust>()});
        }
        auto *layout = new QVBoxLayout(&window);
        field = new QLineEdit(&window);
        layout->addWidget(field);
        tab = new ShortcutsTab(state, std::move(recorderMonitor), &window);
        layout->addWidget(tab);
        auto *quit = new QAction(&window);
        // A window-level shortcut that must not fire while a recorder captures, even though one
        // data row records Ctrl+Q itself.
        quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
        QObject::connect(quit, &QAction::triggered, [this] { ++quitShortcutFired; });
        window.addAction(quit);
        window.resize(490, 560);
        window.show();
        // A failing QVERIFY here only returns from the constructor, but the test is still marked
        // as failed.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Focus on the field and an active window make QTest clicks arrive as real typing would,
        // at the field first.
        field->setFocus();
        QApplication::setActiveWindow(&window);
    }

    CustomShortcutRecorder *recorder(const QString &id) const { return tab->recorder(id); }
    // Reads the four row labels in rowIds order.
    QStringList labels() const
    {
        QStringList list;
        for (const QString &id : rowIds)
            list << recorder(id)->recorderLabel();
        return list;
    }
    // A left click on the recorder widget is what starts its capture.
    void click(const QString &id) { QTest::mouseClick(recorder(id), Qt::LeftButton); }
    // A key press as the keyboard delivers it: to the focused text field.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(field, key, modifiers);
        // Processing events lets the recorder's action, which runs on the next event-loop turn,
        // finish before the test checks anything.
        QCoreApplication::processEvents();
    }
};

} // namespace

class TestShortcutsTab : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Clears stored settings, so each test starts from the default shortcuts and style.
    void init() { SettingsStore::clear(); }

    void rowsShowTheStoredShortcuts()
    {
        {
            // This fixture sits in its own block, so its manager is destroyed before a shortcut is
            // saved and a second fixture is built.
            Fixture f;
            // With nothing stored, the rows show the defaults for start, stop, cancel and reset,
            // in that order.
            QCOMPARE(f.labels(), (QStringList {"Ctrl+Alt+Space", "Space", "Esc", "Ctrl+R"}));
        }
        // Stored values are what the manager loads and the rows show.
        HotkeyManager::saveShortcut(AppShortcut {40, command | shift}, QStringLiteral("stopShortcut"));
        // The new manager loads stopShortcut, so only the stop row differs.
        Fixture f;
        QCOMPARE(f.labels(), (QStringList {"Ctrl+Alt+Space", "Meta+Shift+K", "Esc", "Ctrl+R"}));
    }

    void recordingStoresTheShortcut_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<int>("keyCode");
        QTest::addColumn<quint64>("flags");
        QTest::addColumn<QString>("label");
        // Each row gives the recorder to click, the Qt key and modifiers pressed, the key code and
        // AppShortcut flags expected in storage, and the label shown afterward.
        QTest::newRow("command shift K on stop")
            << "stop" << int(Qt::Key_K) << Qt::KeyboardModifiers(Qt::MetaModifier | Qt::ShiftModifier) << 40
            << (command | shift) << "Meta+Shift+K";
        QTest::newRow("A alone on start")
            << "start" << int(Qt::Key_A) << Qt::KeyboardModifiers() << 0 << quint64(0) << "A";
        QTest::newRow("Space alone on reset")
            << "reset" << int(Qt::Key_Space) << Qt::KeyboardModifiers() << 49 << quint64(0) << "Space";
        // Ctrl+Q is also the window's quit action; the test later checks that the action never
        // fired.
        QTest::newRow("control Q, a window shortcut, on cancel")
            << "cancel" << int(Qt::Key_Q) << Qt::KeyboardModifiers(Qt::ControlModifier) << 12 << control << "Ctrl+Q";
        QTest::newRow("all four modifiers with F5")
            << "start" << int(Qt::Key_F5)
            << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier) << 96
            << (control | option | shift | command) << "Meta+Ctrl+Alt+Shift+F5";
        // The keypad modifier has no AppShortcut flag, so only option remains and the label reads
        // Alt+Return.
        QTest::newRow("keypad modifier is dropped")
            << "stop" << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::KeypadModifier | Qt::AltModifier) << 36
            << option << "Alt+Return";
    }
    void recordingStoresTheShortcut()
    {
        QFETCH(QString, id);
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(int, keyCode);
        QFETCH(quint64, flags);
        QFETCH(QString, label);

        Fixture f;
        const QStringList before = f.labels();
        // aboutToChange must be emitted exactly once for one recording.
        QSignalSpy announced(f.manager.get(), &HotkeyManager::aboutToChange);
        f.click(id);
        QVERIFY(f.recorder(id)->isActive());
        // While capturing, the shortcut label is replaced by the prompt.
        QCOMPARE(f.recorder(id)->recorderLabel(), QStringLiteral("Press a key..."));
        QVERIFY(f.recorder(id)->monitor()->isMonitoring());

        // The recording completes inside press(), which processes events after the key click.
        f.press(Qt::Key(key), modifiers);
        const AppShortcut expected {quint16(keyCode), flags};
        QCOMPARE(stored(id), expected);
        // Both the stored JSON and the tab's binding value must equal the expected shortcut.
        QCOMPARE(ShortcutsTab::shortcutBindingValue(id), expected);
        QCOMPARE(announced.count(), 1);
        QVERIFY(!f.recorder(id)->isActive());
        // The tab holds no active recorder id once the capture ends.
        QVERIFY(!f.tab->activeRecorderID()->activeRecorderID());
        QVERIFY(!f.recorder(id)->monitor()->isMonitoring());
        QCOMPARE(f.recorder(id)->recorderLabel(), label);
        // The press was taken from the window: neither the field nor the window shortcut saw it.
        QCOMPARE(f.field->text(), QString());
        QCOMPARE(f.quitShortcutFired, 0);
        // The other rows are unchanged and nothing else was written.
        for (const QString &other : rowIds) {
            if (other == id)
                continue;
            // before holds the labels in rowIds order, so indexOf picks this row's earlier label.
            QCOMPARE(f.recorder(other)->recorderLabel(), before[rowIds.indexOf(other)]);
            QVERIFY(!stored(other));
        }
        // From now on the manager matches the new shortcut.
        f.manager->_stopAction = [] {};
        f.manager->_startAction = [] {};
        f.manager->_cancelAction = [] {};
        f.manager->_resetAction = [] {};
        f.manager->_isRecording = [] { return true; };
        // A true result means the manager now takes the new chord as one of its shortcuts.
        QVERIFY(f.manager->handleLocalKeyEvent(expected.keyCode, expected.modifiers));

        // Once the capture has ended, keys reach the window again.
        f.press(Qt::Key_X);
        QCOMPARE(f.field->text(), QStringLiteral("x"));
    }

    void escapeEndsTheCaptureWithoutAChange()
    {
        Fixture f;
        f.click(QStringLiteral("reset"));
        // Escape cancels: the recorder stops, its monitor goes, the old label returns and no
        // setting is written.
        f.press(Qt::Key_Escape);
        QVERIFY(!f.recorder(QStringLiteral("reset"))->isActive());
        QVERIFY(!f.recorder(QStringLiteral("reset"))->monitor()->isMonitoring());
        QCOMPARE(f.recorder(QStringLiteral("reset"))->recorderLabel(), QStringLiteral("Ctrl+R"));
        QVERIFY(!stored(QStringLiteral("reset")));
    }

    void modifierKeysAloneKeepCapturing()
    {
        Fixture f;
        f.click(QStringLiteral("start"));
        // Each key is sent as a bare press and release with no modifier flag, the way a modifier
        // key arrives on its own; none of them may end the capture.
        for (const Qt::Key key : {Qt::Key_Shift, Qt::Key_Control, Qt::Key_Alt, Qt::Key_Meta, Qt::Key_CapsLock,
                 Qt::Key_Super_L, Qt::Key_AltGr}) {
            QTest::sendKeyEvent(QTest::Press, f.field, key, char(0), Qt::NoModifier);
            QCoreApplication::processEvents();
            QTest::sendKeyEvent(QTest::Release, f.field, key, char(0), Qt::NoModifier);
            // On failure, the message prints the Qt key value that ended the capture.
            QVERIFY2(f.recorder(QStringLiteral("start"))->isActive(), qPrintable(QString::number(key)));
        }
        QVERIFY(!stored(QStringLiteral("start")));
        // The first non-modifier press ends the capture and stores R with control and shift.
        f.press(Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(stored(QStringLiteral("start")), (AppShortcut {15, control | shift}));
    }

    // Presses from the X server carry key codes: the modifier keys' positions never end a capture.
    void monitorPassesModifierPositions_data()
    {
        QTest::addColumn<int>("keyCode");
        QTest::addColumn<bool>("consumed");
        // One row per code in ShortcutMonitor::modifierKeyCodes, each expected to pass through
        // without being consumed.
        for (const quint16 code : ShortcutMonitor::modifierKeyCodes)
            QTest::addRow("modifier %d", code) << int(code) << false;
        // Non-modifier codes are consumed; code 53 is the one that cancels, as the check after the
        // event loop shows.
        QTest::newRow("escape") << 53 << true;
        QTest::newRow("space") << 49 << true;
        QTest::newRow("F1") << 122 << true;
    }
    void monitorPassesModifierPositions()
    {
        QFETCH(int, keyCode);
        QFETCH(bool, consumed);
        auto keys = std::make_shared<FakeKeyMonitor>();
        ShortcutMonitor monitor(keys);
        QList<AppShortcut> recorded;
        int cancelled = 0;
        // The first callback receives a recorded code and flags, the second a cancel.
        monitor.startMonitoring(
            [&](quint16 code, quint64 flags) {
                recorded << AppShortcut {code, flags};
            },
            [&] { ++cancelled; });
        // press returns whether the monitor consumed the chord. The extra bit beside control is
        // absent from the recording expected below, so only control survives.
        QCOMPARE(keys->press(KeyChord {quint16(keyCode), control | 0x10000}), consumed);
        // The action waits for the next turn of the event loop.
        QVERIFY(recorded.isEmpty() && cancelled == 0);
        // After one event-loop turn the outcome depends on the key: nothing for modifiers, one
        // cancel for 53, and one recording otherwise.
        QCoreApplication::processEvents();
        if (!consumed)
            QVERIFY(recorded.isEmpty() && cancelled == 0);
        else if (keyCode == 53)
            QVERIFY(recorded.isEmpty() && cancelled == 1);
        else
            QCOMPARE(recorded, (QList<AppShortcut> {AppShortcut {quint16(keyCode), control}}));
        // Stopping removes the monitor from the fake, leaving its count at zero.
        monitor.stopMonitoring();
        QCOMPARE(keys->monitorCount(), 0);
    }

    void onlyOneRecorderCapturesAtATime()
    {
        auto keys = std::make_shared<FakeKeyMonitor>();
        // Passing the fake to the tab lets the test count live monitors and press chords straight
        // into the recorder.
        Fixture f(true, keys);
        f.click(QStringLiteral("start"));
        QCOMPARE(keys->monitorCount(), 1);
        // Clicking another row hands the capture over: start returns to its label, and the monitor
        // count stays at one rather than two.
        f.click(QStringLiteral("reset"));
        QVERIFY(!f.recorder(QStringLiteral("start"))->isActive());
        QCOMPARE(f.recorder(QStringLiteral("start"))->recorderLabel(), QStringLiteral("Ctrl+Alt+Space"));
        QVERIFY(f.recorder(QStringLiteral("reset"))->isActive());
        QCOMPARE(keys->monitorCount(), 1);
        // Clicking the capturing recorder again does not toggle it.
        f.click(QStringLiteral("reset"));
        QVERIFY(f.recorder(QStringLiteral("reset"))->isActive());
        QCOMPARE(keys->monitorCount(), 1);

        // A chord pressed into the fake is consumed by the reset recorder, the only one capturing.
        QVERIFY(keys->press(KeyChord {40, command}));
        QCoreApplication::processEvents();
        // Only reset is written, and recording ends the capture, so no monitor remains.
        QCOMPARE(stored(QStringLiteral("reset")), (AppShortcut {40, command}));
        QVERIFY(!stored(QStringLiteral("start")));
        QCOMPARE(keys->monitorCount(), 0);
    }

    void sameCombinationAsAnotherRowIsAccepted()
    {
        // There is no conflict check: start may take Ctrl+R while reset keeps it, and both rows
        // then show the same label.
        Fixture f;
        f.click(QStringLiteral("start"));
        f.press(Qt::Key_R, Qt::ControlModifier);
        QCOMPARE(f.recorder(QStringLiteral("start"))->recorderLabel(), QStringLiteral("Ctrl+R"));
        QCOMPARE(f.recorder(QStringLiteral("reset"))->recorderLabel(), QStringLiteral("Ctrl+R"));
    }

    // The recorder's monitor sees a press before the application's own shortcut monitor, so the
    // current start shortcut can be recorded again instead of starting a dictation.
    void captureComesBeforeTheApplicationsShortcutMonitor()
    {
        FakeTaskbarPresence taskbar;
        FakeAudioInputList inputs;
        AppState state(taskbar, inputs);
        // Unlike Fixture, this manager gets a QtKeyMonitor, and the started count below shows that
        // QTest key clicks on the field reach it.
        HotkeyManager manager(HotkeyManager::Platform {std::make_shared<FakeGlobalKeyGrab>(),
            std::make_shared<QtKeyMonitor>(), std::make_shared<FakeInputControlTrust>()});
        int started = 0;
        manager._startAction = [&] { ++started; };
        manager._isRecording = [] { return false; };
        // The manager's monitor is installed before the tab exists, yet the capture must still see
        // the press first.
        manager.installLocalMonitor();
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *field = new QLineEdit(&window);
        layout->addWidget(field);
        auto *tab = new ShortcutsTab(state, &window);
        layout->addWidget(tab);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QTest::mouseClick(tab->recorder(QStringLiteral("start")), Qt::LeftButton);
        QTest::keyClick(field, Qt::Key_Space, Qt::ControlModifier | Qt::AltModifier);
        QCoreApplication::processEvents();
        QCOMPARE(started, 0);
        // The captured press equals the default start shortcut and is still written to storage.
        QCOMPARE(stored(QStringLiteral("start")), AppShortcut::defaultStart);
        // Not capturing, the same press starts a dictation.
        QTest::keyClick(field, Qt::Key_Space, Qt::ControlModifier | Qt::AltModifier);
        // No processEvents call is needed: the start action has already run by the time the key
        // click returns.
        QCOMPARE(started, 1);
    }

    void leavingTheTabEndsTheCapture()
    {
        Fixture f;
        f.click(QStringLiteral("stop"));
        // Hiding the tab ends the capture at once, before any key is pressed.
        f.tab->hide();
        QVERIFY(!f.tab->activeRecorderID()->activeRecorderID());
        QVERIFY(!f.recorder(QStringLiteral("stop"))->monitor()->isMonitoring());
        f.press(Qt::Key_K);
        QCOMPARE(f.field->text(), QStringLiteral("k"));
        QVERIFY(!stored(QStringLiteral("stop")));

        // A tab destroyed while capturing leaves no monitor behind; a new one starts idle.
        f.tab->show();
        f.click(QStringLiteral("cancel"));
        // Deleting the tab while a recorder captures must also remove its monitor; otherwise the
        // next press would not reach the field.
        delete f.tab;
        f.press(Qt::Key_J);
        // Both presses reached the field, so it holds k then j.
        QCOMPARE(f.field->text(), QStringLiteral("kj"));
        QVERIFY(!stored(QStringLiteral("cancel")));
        // A new tab built on the same state opens with every recorder idle.
        ShortcutsTab fresh(f.state);
        for (const QString &id : rowIds)
            QVERIFY(!fresh.recorder(id)->isActive());
    }

    void withoutAManagerTheDefaultsShowAndNothingIsStored()
    {
        Fixture f(false);
        // Fixture(false) creates no manager, so there is no shared one.
        QCOMPARE(HotkeyManager::shared(), nullptr);
        QCOMPARE(f.labels(), (QStringList {"Ctrl+Alt+Space", "Space", "Esc", "Ctrl+R"}));
        f.click(QStringLiteral("stop"));
        // The press still ends the capture, but with no manager it changes neither the label nor
        // storage.
        f.press(Qt::Key_K, Qt::MetaModifier);
        QVERIFY(!f.recorder(QStringLiteral("stop"))->isActive());
        QCOMPARE(f.recorder(QStringLiteral("stop"))->recorderLabel(), QStringLiteral("Space"));
        QVERIFY(!stored(QStringLiteral("stop")));
    }

    void overlayPreviewsChooseTheStyle()
    {
        Fixture f;
        // The previews are expected in this left-to-right order.
        const QList<HUDOverlayStyle> order {
            HUDOverlayStyle::system, HUDOverlayStyle::dark, HUDOverlayStyle::light, HUDOverlayStyle::minimal};
        QStringList names;
        int previousRight = -1;
        for (const HUDOverlayStyle style : order) {
            OverlayStylePreview *preview = f.tab->preview(style);
            names << preview->text();
            // Each preview's left edge must lie right of the previous preview's right edge,
            // starting from -1, so they sit in one row without overlapping.
            QVERIFY(preview->geometry().left() > previousRight);
            previousRight = preview->geometry().right();
            // System is the style selected by default.
            QCOMPARE(preview->isSelected(), style == HUDOverlayStyle::system);
        }
        QCOMPARE(names, (QStringList {"System", "Dark", "Light", "Minimal"}));

        // Clicking a preview sets the state, stores the style's name and moves the selection.
        QTest::mouseClick(f.tab->preview(HUDOverlayStyle::light), Qt::LeftButton);
        QCOMPARE(f.state.hudOverlayStyle(), HUDOverlayStyle::light);
        QCOMPARE(SettingsStore::stringValue(QStringLiteral("hudOverlayStyle")), QStringLiteral("light"));
        for (const HUDOverlayStyle style : order)
            QCOMPARE(f.tab->preview(style)->isSelected(), style == HUDOverlayStyle::light);

        // The selected preview again: the setting is written again, nothing else changes.
        SettingsStore::remove(QStringLiteral("hudOverlayStyle"));
        QSignalSpy changed(&f.state, &AppState::hudOverlayStyleChanged);
        QTest::mouseClick(f.tab->preview(HUDOverlayStyle::light), Qt::LeftButton);
        QCOMPARE(SettingsStore::stringValue(QStringLiteral("hudOverlayStyle")), QStringLiteral("light"));
        QCOMPARE(changed.count(), 0);

        // A change made elsewhere moves the selection.
        f.state.setHudOverlayStyle(HUDOverlayStyle::minimal);
        QVERIFY(f.tab->preview(HUDOverlayStyle::minimal)->isSelected());
        QVERIFY(!f.tab->preview(HUDOverlayStyle::light)->isSelected());
    }

    void miniaturesDrawTheStylesColours_data()
    {
        // Each row gives a style and the colour that its miniature's bar should be filled with.
        QTest::addColumn<HUDOverlayStyle>("style");
        QTest::addColumn<QColor>("bar");
        QTest::newRow("dark") << HUDOverlayStyle::dark << QColor::fromRgbF(0.1f, 0.1f, 0.1f);
        QTest::newRow("light") << HUDOverlayStyle::light << QColor(Qt::white);
    }
    void miniaturesDrawTheStylesColours()
    {
        QFETCH(HUDOverlayStyle, style);
        QFETCH(QColor, bar);
        // A standalone, unselected preview with an accent colour passed in; a width of 100 puts
        // its middle at x = 50.
        OverlayStylePreview preview(style, false, {}, QColor(108, 99, 255));
        preview.resize(100, preview.sizeHint().height());
        const QImage image = preview.grab().toImage();
        // Left of the content in the middle of the miniature: the bar's own fill.
        const QColor fill = image.pixelColor(12, 6 + 13);
        // Red and green must lie within 2 of the expected bar colour, allowing for rounding in the
        // rendered fill.
        QVERIFY2(qAbs(fill.red() - bar.red()) <= 2 && qAbs(fill.green() - bar.green()) <= 2, qPrintable(fill.name()));
        // The recording dot is red in every style.
        const int dotX = 50 - (4 + 3 + 22 + 3 + 14) / 2 + 2;
        const QColor dot = image.pixelColor(dotX, 6 + 13);
        // A strong red with low green and blue is accepted whatever the style.
        QVERIFY2(dot.red() > 200 && dot.green() < 80 && dot.blue() < 80, qPrintable(dot.name()));
    }

    void screenshots()
    {
        // QUILLVANE_SCREENSHOT_DIR is a macro set at build time; the folder is created if it is
        // missing.
        const QString folder = QStringLiteral(QUILLVANE_SCREENSHOT_DIR);
        QVERIFY(QDir().mkpath(folder));
        FakeTaskbarPresence taskbar;
        FakeAudioInputList inputs;
        AppState state(taskbar, inputs);
        HotkeyManager manager(HotkeyManager::Platform {std::make_shared<FakeGlobalKeyGrab>(),
            std::make_shared<FakeKeyMonitor>(), std::make_shared<FakeInputControlTrust>()});
        // The tab is shown on its own here, not in Fixture's window.
        ShortcutsTab tab(state);
        tab.resize(490, 540);
        tab.show();
        QVERIFY(tab.grab().save(folder + QStringLiteral("/shortcuts_tab.png")));
        // The second shot shows the stop recorder capturing and the light style selected.
        QTest::mouseClick(tab.recorder(QStringLiteral("stop")), Qt::LeftButton);
        state.setHudOverlayStyle(HUDOverlayStyle::light);
        QVERIFY(tab.grab().save(folder + QStringLiteral("/shortcuts_tab_recording.png")));
    }
};

QUILLVANE_TEST_MAIN(TestShortcutsTab)
#include "test_shortcuts_tab.moc"
