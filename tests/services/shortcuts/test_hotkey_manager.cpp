/*
 * Unit tests of HotkeyManager that use a fake key grab, a fake key monitor and a fake
 * input-control trust, plus one test with the real Qt key monitor. Each test builds a Fixture
 * whose manager callbacks append action names to a list and read a recording flag. The test then
 * drives presses through handleLocalKeyEvent, handleKeyDown, the fakes' press methods or QTest. It
 * compares the recorded actions, the grabbed chords, log lines caught by Logger::Capture, and
 * SettingsStore contents. Actions queued by the grab path appear only after ManualClock::settle,
 * so tests settle before checking them.
 */
#include "TestMain.h"

#include "platform/clock/ManualClock.h"
#include "platform/inputtrust/FakeInputControlTrust.h"
#include "platform/keygrab/FakeGlobalKeyGrab.h"
#include "platform/keymonitor/FakeKeyMonitor.h"
#include "platform/keymonitor/QtKeyMonitor.h"
#include "platform/logging/Logger.h"
#include "platform/settings/SettingsStore.h"
#include "services/shortcuts/HotkeyManager.h"

#include <QAction>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QWidget>

namespace {

constexpr quint64 control = AppShortcut::control;
constexpr quint64 option = AppShortcut::option;
constexpr quint64 shift = AppShortcut::shift;
// A modifier bit outside the four AppShortcut modifiers. The matching rows expect it to be ignored
// when pressed, and aModifierOutsideTheFourNeverMatches expects that a shortcut requiring it never
// matches.
constexpr quint64 capsLockBit = 0x10000;

// Holds the fakes as shared pointers, so tests can steer and inspect them after the manager takes
// its copies. The wired callbacks capture this, so a Fixture must outlive every manager it makes.
struct Fixture
{
    // Fake grab: heldByOthers, available, opens, grabUpdates and grabbed() are steered or read by
    // the tests below.
    std::shared_ptr<FakeGlobalKeyGrab> grab = std::make_shared<FakeGlobalKeyGrab>();
    std::shared_ptr<FakeKeyMonitor> monitor = std::make_shared<FakeKeyMonitor>();
    std::shared_ptr<FakeInputControlTrust> trust = std::make_shared<FakeInputControlTrust>();
    QStringList actions;
    // Returned by the wired _isRecording. Tests set it alongside setRecording because the manager
    // asks this query when matching, not its own state.
    bool recording = false;

    // With wired false the manager has no actions or recording query. tapInstallationIsGuarded
    // relies on this to check that installation waits for a start action.
    std::unique_ptr<HotkeyManager> manager(bool wired = true)
    {
        auto made = std::make_unique<HotkeyManager>(HotkeyManager::Platform {grab, monitor, trust});
        if (wired) {
            made->_startAction = [this] { actions << QStringLiteral("start"); };
            made->_stopAction = [this] { actions << QStringLiteral("stop"); };
            made->_cancelAction = [this] { actions << QStringLiteral("cancel"); };
            made->_resetAction = [this] { actions << QStringLiteral("reset"); };
            made->_isRecording = [this] { return recording; };
        }
        return made;
    }
};

// Turns shortcuts into chords in the given order, for comparison with grab->grabbed(). QList
// equality is order-sensitive, so callers list start, stop, cancel, reset.
QList<KeyChord> chords(std::initializer_list<AppShortcut> shortcuts)
{
    QList<KeyChord> list;
    for (const AppShortcut &shortcut : shortcuts)
        list << shortcut.chord();
    return list;
}

} // namespace

class TestHotkeyManager : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before every test, so each one starts as a fresh install and stored shortcuts never
    // leak between tests.
    void init() { SettingsStore::clear(); }

    void freshInstallLoadsTheDefaultsAndBecomesShared()
    {
        Fixture f;
        // shared() is null before the first manager exists and again after it is destroyed, so a
        // manager registers itself only for its lifetime.
        QCOMPARE(HotkeyManager::shared(), nullptr);
        auto manager = f.manager();
        QCOMPARE(HotkeyManager::shared(), manager.get());
        QCOMPARE(manager->startShortcut().displayString(), QStringLiteral("⌃⌥Space"));
        QCOMPARE(manager->stopShortcut().displayString(), QStringLiteral("Space"));
        QCOMPARE(manager->cancelShortcut().displayString(), QStringLiteral("Esc"));
        QCOMPARE(manager->resetShortcut().displayString(), QStringLiteral("⌃R"));
        QVERIFY(!manager->eventTap());
        QVERIFY(!manager->hasLocalMonitor());
        // Loading writes nothing.
        QVERIFY(!SettingsStore::contains(QStringLiteral("startShortcut")));
        manager.reset();
        QCOMPARE(HotkeyManager::shared(), nullptr);
    }

    void anUnreadableStoredShortcutStaysUntilAssigned()
    {
        // 70000 does not fit the quint16 key code, so this stored value cannot be read. The
        // manager falls back to the default but keeps the bytes until a setter overwrites them.
        const QByteArray broken(R"({"keyCode":70000,"modifiers":0})");
        SettingsStore::setData(QStringLiteral("stopShortcut"), broken);
        SettingsStore::setData(QStringLiteral("resetShortcut"), AppShortcut {40, control}.toJson());
        Fixture f;
        auto manager = f.manager();
        QCOMPARE(manager->stopShortcut(), AppShortcut::defaultStop);
        QCOMPARE(manager->resetShortcut(), (AppShortcut {40, control}));
        QCOMPARE(SettingsStore::dataValue(QStringLiteral("stopShortcut")), std::optional<QByteArray>(broken));
        manager->setStopShortcut(AppShortcut::defaultStop);
        QCOMPARE(SettingsStore::dataValue(QStringLiteral("stopShortcut")),
            std::optional<QByteArray>(AppShortcut::defaultStop.toJson()));
    }

    void everyAssignmentAnnouncesFirstAndSaves()
    {
        Fixture f;
        auto manager = f.manager();
        QList<AppShortcut> seenBeforeChange;
        // The lambda reads cancelShortcut while aboutToChange is emitted, so each recorded entry
        // is the value before the change. The first set records defaultCancel, and the repeated
        // set records custom.
        connect(
            manager.get(), &HotkeyManager::aboutToChange, this, [&] { seenBeforeChange << manager->cancelShortcut(); });
        const AppShortcut custom {12, control | shift};
        manager->setCancelShortcut(custom);
        manager->setCancelShortcut(custom);
        QCOMPARE(seenBeforeChange, (QList<AppShortcut> {AppShortcut::defaultCancel, custom}));
        QCOMPARE(manager->cancelShortcut(), custom);
        QCOMPARE(
            SettingsStore::dataValue(QStringLiteral("cancelShortcut")), std::optional<QByteArray>(custom.toJson()));

        // An equal value is written again too.
        SettingsStore::remove(QStringLiteral("cancelShortcut"));
        // Even with an unchanged value, a setter writes to the store again, restoring a key
        // removed behind the manager's back.
        manager->setCancelShortcut(custom);
        QVERIFY(SettingsStore::contains(QStringLiteral("cancelShortcut")));

        // The new manager of the next launch reads it back.
        manager.reset();
        // A new manager loads from SettingsStore, standing in for the next launch.
        QCOMPARE(f.manager()->cancelShortcut(), custom);
    }

    void matching_data()
    {
        QTest::addColumn<bool>("recording");
        QTest::addColumn<quint16>("keyCode");
        QTest::addColumn<quint64>("flags");
        QTest::addColumn<QString>("action");
        // Key codes used here: 49 is Space, 53 is Escape and 15 is R, as the row names show. An
        // empty action means the press must not match.
        QTest::newRow("start, idle") << false << quint16(49) << (control | option) << QStringLiteral("start");
        QTest::newRow("start, recording") << true << quint16(49) << (control | option) << QStringLiteral("start");
        QTest::newRow("start with Caps Lock")
            << false << quint16(49) << (control | option | capsLockBit) << QStringLiteral("start");
        // Control alone does not match Control+Option: every shortcut modifier must be present.
        QTest::newRow("start needs both modifiers") << false << quint16(49) << control << QString();
        QTest::newRow("Space, idle") << false << quint16(49) << quint64(0) << QString();
        QTest::newRow("Space, recording") << true << quint16(49) << quint64(0) << QStringLiteral("stop");
        QTest::newRow("Space with Caps Lock") << true << quint16(49) << capsLockBit << QStringLiteral("stop");
        // Shift+Space does not match the stop shortcut Space, so any extra modifier among the four
        // prevents a match.
        QTest::newRow("Shift+Space, recording") << true << quint16(49) << shift << QString();
        QTest::newRow("Escape, recording") << true << quint16(53) << quint64(0) << QStringLiteral("cancel");
        QTest::newRow("Escape, idle") << false << quint16(53) << quint64(0) << QString();
        QTest::newRow("Ctrl+R, recording") << true << quint16(15) << control << QStringLiteral("reset");
        QTest::newRow("R, recording") << true << quint16(15) << quint64(0) << QString();
        QTest::newRow("Ctrl+Shift+R, recording") << true << quint16(15) << (control | shift) << QString();
    }

    void matching()
    {
        QFETCH(bool, recording);
        QFETCH(quint16, keyCode);
        QFETCH(quint64, flags);
        QFETCH(QString, action);
        // An empty action expects both handlers to return false and run nothing.
        const QStringList expected = action.isEmpty() ? QStringList {} : QStringList {action};

        Fixture f;
        f.recording = recording;
        auto manager = f.manager();

        // The monitor path runs the action at once.
        QCOMPARE(manager->handleLocalKeyEvent(keyCode, flags), !action.isEmpty());
        QCOMPARE(f.actions, expected);

        // The grab path only queues it.
        f.actions.clear();
        // handleKeyDown reports consumption at once but defers the action: the list stays empty
        // until ManualClock::settle runs the queued work.
        QCOMPARE(manager->handleKeyDown(keyCode, flags), !action.isEmpty());
        QVERIFY(f.actions.isEmpty());
        ManualClock::settle();
        QCOMPARE(f.actions, expected);
    }

    void withoutTheRecordingQueryOnlyStartMatches()
    {
        Fixture f;
        auto manager = f.manager();
        // Without a recording query, only the start shortcut matches. Space and Escape then fall
        // through with false.
        manager->_isRecording = nullptr;
        QVERIFY(!manager->handleLocalKeyEvent(49, 0));
        QVERIFY(!manager->handleLocalKeyEvent(53, 0));
        QVERIFY(manager->handleLocalKeyEvent(49, control | option));
        QCOMPARE(f.actions, QStringList {QStringLiteral("start")});
    }

    void startWinsOverAnEqualStopAndMissingActionsStillConsume()
    {
        Fixture f;
        f.recording = true;
        auto manager = f.manager();
        // Stop is set equal to start while recording. The press yields only start, so start is
        // checked first.
        manager->setStopShortcut(AppShortcut::defaultStart);
        QVERIFY(manager->handleLocalKeyEvent(49, control | option));
        QCOMPARE(f.actions, QStringList {QStringLiteral("start")});

        // Even with no cancel action, Escape is still consumed on both paths, yet nothing is
        // recorded.
        manager->_cancelAction = nullptr;
        QVERIFY(manager->handleLocalKeyEvent(53, 0));
        QVERIFY(manager->handleKeyDown(53, 0));
        ManualClock::settle();
        QCOMPARE(f.actions, QStringList {QStringLiteral("start")});
    }

    void aModifierOutsideTheFourNeverMatches()
    {
        Fixture f;
        auto manager = f.manager();
        // A shortcut carrying capsLockBit matches neither the exact flags nor Control alone.
        manager->setStartShortcut(AppShortcut {49, control | capsLockBit});
        QVERIFY(!manager->handleLocalKeyEvent(49, control | capsLockBit));
        QVERIFY(!manager->handleLocalKeyEvent(49, control));
    }

    void grabsFollowTheRecordingState()
    {
        Fixture f;
        // Only with trust granted does installEventTapIfTrusted open the grab. The first log line
        // confirms it.
        f.trust->trusted = true;
        auto manager = f.manager();
        QStringList lines;
        Logger::Capture capture([&lines](const QString &line) { lines << line; });
        manager->installEventTapIfTrusted();
        QVERIFY(manager->eventTap());
        QCOMPARE(lines, QStringList {QStringLiteral("[HotkeyManager] ✅ Key grab installed — global shortcuts active")});
        QCOMPARE(f.grab->grabbed(), chords({AppShortcut::defaultStart}));

        // Space belongs to the focused application until a recording starts.
        QVERIFY(!f.grab->press(AppShortcut::defaultStop.chord()));
        f.recording = true;
        manager->setRecording(true);
        QCOMPARE(f.grab->grabbed(),
            chords({AppShortcut::defaultStart, AppShortcut::defaultStop, AppShortcut::defaultCancel,
                AppShortcut::defaultReset}));
        QVERIFY(f.grab->press(AppShortcut::defaultStop.chord()));
        // Each repeated press is a separate match. Two presses and one settle give two stop
        // actions.
        QVERIFY(f.grab->press(AppShortcut::defaultStop.chord())); // auto-repeat: one match per press
        ManualClock::settle();
        QCOMPARE(f.actions, (QStringList {QStringLiteral("stop"), QStringLiteral("stop")}));

        // A reassigned shortcut is grabbed in place of the old one at once.
        const AppShortcut newCancel {12, control};
        // The replacement takes the old cancel's place in grabbed() immediately, while recording,
        // without waiting for a state change.
        manager->setCancelShortcut(newCancel);
        QCOMPARE(f.grab->grabbed(),
            chords({AppShortcut::defaultStart, AppShortcut::defaultStop, newCancel, AppShortcut::defaultReset}));

        f.recording = false;
        // Ending the recording shrinks the grabs back to start alone.
        manager->setRecording(false);
        QCOMPARE(f.grab->grabbed(), chords({AppShortcut::defaultStart}));

        // A grabbed press that no longer matches is still taken but runs nothing.
        manager->setRecording(true);
        f.actions.clear();
        QVERIFY(f.grab->press(AppShortcut::defaultStop.chord()));
        ManualClock::settle();
        QVERIFY(f.actions.isEmpty());
    }

    void tapInstallationIsGuarded()
    {
        Fixture f;
        auto manager = f.manager(false);
        QStringList lines;
        Logger::Capture capture([&lines](const QString &line) { lines << line; });

        // No start action yet: nothing, silently.
        manager->installEventTapIfTrusted();
        // opens counts attempts to open the grab. Without a start action nothing is attempted and
        // nothing is logged.
        QCOMPARE(f.grab->opens, 0);
        QVERIFY(lines.isEmpty());

        manager->_startAction = [] {};
        manager->installEventTapIfTrusted();
        QCOMPARE(
            lines, QStringList {QStringLiteral("[HotkeyManager] Accessibility not granted — key grab not installed")});
        QCOMPARE(f.grab->opens, 0);

        // No global grab in this session.
        lines.clear();
        f.grab->available = false;
        // installEventTap skips the trust check, so this attempt reaches the unavailable grab,
        // fails and counts as one open.
        manager->installEventTap();
        QCOMPARE(lines,
            QStringList {QStringLiteral("[HotkeyManager] ❌ Key grab creation failed — accessibility may be missing")});
        QVERIFY(!manager->eventTap());

        // Granted later: installed once, and a second call does nothing.
        f.grab->available = true;
        f.trust->trusted = true;
        manager->installEventTapIfTrusted();
        manager->installEventTapIfTrusted();
        // Two opens in total: the failed one above plus one successful one. The second trusted
        // call sees the tap already installed and opens nothing, leaving one session.
        QCOMPARE(f.grab->opens, 2);
        QCOMPARE(f.grab->openSessions(), 1);
    }

    void aRefusedGrabIsLogged()
    {
        Fixture f;
        f.grab->heldByOthers << AppShortcut::defaultStart.chord();
        auto manager = f.manager();
        QStringList lines;
        Logger::Capture capture([&lines](const QString &line) { lines << line; });
        manager->installEventTap();
        // The refusal names the chord as Ctrl+Alt+Space, unlike displayString's ⌃⌥Space.
        QCOMPARE(lines.value(0),
            QStringLiteral("[HotkeyManager] ❌ Key grab refused — another application holds Ctrl+Alt+Space"));
        // The monitor still recognises it inside the application.
        manager->installLocalMonitor();
        // A refused grab does not disable the in-application monitor, which still runs start.
        QVERIFY(f.monitor->press(AppShortcut::defaultStart.chord()));
        QCOMPARE(f.actions, QStringList {QStringLiteral("start")});
    }

    void aRefusedStartIsShownAndAskedForUntilItIsFree()
    {
        ManualClock clock;
        // ScopedClock makes the manager's timers follow this ManualClock, so advancing it drives
        // the retries.
        ScopedClock scoped(clock);
        Fixture f;
        f.grab->heldByOthers << AppShortcut::defaultStart.chord();
        auto manager = f.manager();
        QSignalSpy notices(manager.get(), &HotkeyManager::shortcutUnavailable);
        QStringList lines;
        Logger::Capture capture([&lines](const QString &line) { lines << line; });
        manager->installEventTap();
        const QStringList refused {
            QStringLiteral("[HotkeyManager] ❌ Key grab refused — another application holds Ctrl+Alt+Space")};
        QCOMPARE(lines, refused);
        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices.first().first().toString(),
            QStringLiteral(
                "Another application uses the shortcut Ctrl+Alt+Space, so it does not reach Quillvane. Choose "
                "another one in Settings › Shortcuts, or free it in that application: Quillvane takes it "
                "as soon as it is free."));

        // Asked for again every second while it is held, without repeating the news.
        const int updates = f.grab->grabUpdates;
        clock.advance(std::chrono::seconds(3));
        // Advancing 3 seconds while the chord is held gives exactly three more grab updates, one
        // per second, with no new log line or notice.
        QCOMPARE(f.grab->grabUpdates, updates + 3);
        QCOMPARE(lines, refused);
        QCOMPARE(notices.size(), 1);

        f.grab->heldByOthers.clear();
        // Once the chord is free, the next one-second retry succeeds and logs the active line a
        // single time.
        clock.advance(std::chrono::seconds(1));
        const QString active = QStringLiteral("[HotkeyManager] ✅ Key grab installed — global shortcuts active");
        QCOMPARE(lines, refused + QStringList {active});
        QVERIFY(f.grab->press(AppShortcut::defaultStart.chord()));
        // Nothing is refused any more: no more asking.
        const int settled = f.grab->grabUpdates;
        clock.advance(std::chrono::seconds(5));
        // After success no chord is refused, so advancing 5 seconds triggers no more updates.
        QCOMPARE(f.grab->grabUpdates, settled);
    }

    void aRefusalIsLoggedOnceUntilItChanges()
    {
        Fixture f;
        f.grab->heldByOthers << AppShortcut::defaultStart.chord();
        auto manager = f.manager();
        QStringList lines;
        Logger::Capture capture([&lines](const QString &line) { lines << line; });
        const QString refused
            = QStringLiteral("[HotkeyManager] ❌ Key grab refused — another application holds Ctrl+Alt+Space");
        manager->installEventTap();
        // Every start and stop of a recording asks for the grabs again.
        for (int i = 0; i < 3; ++i) {
            manager->setRecording(true);
            manager->setRecording(false);
        }
        // Six grab requests while refused log the refusal once.
        QCOMPARE(lines.count(refused), 1);
        // The other application lets go: the grab succeeds, and a later refusal is news again.
        f.grab->heldByOthers.clear();
        // The grab succeeds here, clearing the remembered refusal, so the refusal that follows
        // counts as news and is logged a second time.
        manager->setRecording(true);
        f.grab->heldByOthers << AppShortcut::defaultStart.chord();
        manager->setRecording(false);
        manager->setRecording(true);
        QCOMPARE(lines.count(refused), 2);
        // A refusal of another key is logged on its own.
        f.grab->heldByOthers << AppShortcut::defaultCancel.chord();
        manager->setRecording(false);
        manager->setRecording(true);
        QCOMPARE(lines.count(refused), 2);
        QCOMPARE(lines.count(QStringLiteral("[HotkeyManager] ❌ Key grab refused — another application holds Esc")), 1);
    }

    void aDestroyedManagerReleasesGrabAndMonitor()
    {
        Fixture f;
        auto manager = f.manager();
        manager->installLocalMonitor();
        // Installing the monitor twice keeps one monitor.
        manager->installLocalMonitor();
        QCOMPARE(f.monitor->monitorCount(), 1);
        manager->installEventTap();
        QCOMPARE(f.grab->openSessions(), 1);
        manager->removeLocalMonitor();
        QCOMPARE(f.monitor->monitorCount(), 0);
        // Reinstalled after removal, so destruction must release both the monitor and the grab
        // session.
        manager->installLocalMonitor();
        manager.reset();
        QCOMPARE(f.monitor->monitorCount(), 0);
        QCOMPARE(f.grab->openSessions(), 0);
    }

    // The real application-wide filter with QTest key events (no scan code: the Qt key decides).
    void inAppMonitorConsumesMatchesBeforeWindowShortcuts()
    {
        // Only stop and reset are wired, and the real QtKeyMonitor filters application-wide Qt key
        // events.
        Fixture f;
        auto manager = std::make_unique<HotkeyManager>(
            HotkeyManager::Platform {f.grab, std::make_shared<QtKeyMonitor>(), f.trust});
        manager->_stopAction = [&f] { f.actions << QStringLiteral("stop"); };
        manager->_resetAction = [&f] { f.actions << QStringLiteral("reset"); };
        manager->_isRecording = [&f] { return f.recording; };
        manager->installLocalMonitor();
        manager->installLocalMonitor();

        // Records the keys that reach the window, so consumed presses can be told from passed
        // ones.
        struct Window : QWidget
        {
            QList<int> keys;
            void keyPressEvent(QKeyEvent *event) override
            {
                // QTest presses the modifier keys too.
                if (event->key() != Qt::Key_Control && event->key() != Qt::Key_Shift)
                    keys << event->key();
            }
        } window;
        int windowShortcuts = 0;
        // A window shortcut on Ctrl+R shows whether the monitor consumes the press before Qt's
        // shortcut handling.
        auto *action = new QAction(&window);
        action->setShortcut(QKeySequence(QStringLiteral("Ctrl+R")));
        connect(action, &QAction::triggered, this, [&] { ++windowShortcuts; });
        window.addAction(action);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        QTest::keyClick(&window, Qt::Key_Space);
        QTest::keyClick(&window, Qt::Key_R, Qt::ControlModifier);
        // While idle, Space reaches the window and Ctrl+R fires the window shortcut once.
        QCOMPARE(window.keys, QList<int> {Qt::Key_Space});
        QCOMPARE(windowShortcuts, 1);
        QVERIFY(f.actions.isEmpty());

        f.recording = true;
        window.keys.clear();
        QTest::keyClick(&window, Qt::Key_Space);
        QTest::keyClick(&window, Qt::Key_R, Qt::ControlModifier);
        QTest::keyClick(&window, Qt::Key_Space, Qt::ShiftModifier);
        // While recording, Space and Ctrl+R are consumed before the window and its shortcut.
        // Shift+Space does not match stop and reaches the window.
        QCOMPARE(window.keys, QList<int> {Qt::Key_Space});
        QCOMPARE(windowShortcuts, 1);
        QCOMPARE(f.actions, (QStringList {QStringLiteral("stop"), QStringLiteral("reset")}));

        // Gone with its manager.
        manager.reset();
        window.keys.clear();
        QTest::keyClick(&window, Qt::Key_Space);
        QCOMPARE(window.keys, QList<int> {Qt::Key_Space});
        QCOMPARE(f.actions.size(), 2);
    }
};

QUILLVANE_TEST_MAIN(TestHotkeyManager)
#include "test_hotkey_manager.moc"
