/*
 * Tests PermissionsManager with fake platform services and a ManualClock, so timers fire only when
 * the test advances the clock. Fixture holds the shared fakes, and its manager() builds a manager
 * whose accessibility-granted action increments grants. The tests cover the states read at
 * construction and change notification. They also cover the 2 s accessibility poll, how it ends
 * and how a repeated open replaces it, and the cleanup when a manager is destroyed. The rest
 * covers microphone checks and requests, reference-counted watching of input devices, and the path
 * that revealAppInFinder hands to the file manager.
 */
#include "TestMain.h"

#include "platform/clock/ManualClock.h"
#include "platform/desktopsettings/FakeDesktopSettings.h"
#include "platform/filemanager/FakeFileManager.h"
#include "platform/inputtrust/FakeInputControlTrust.h"
#include "platform/microphone/FakeMicrophoneAccess.h"
#include "platform/tasks/TaskHandle.h"
#include "services/permissions/PermissionsManager.h"

#include <QSignalSpy>
#include <QTemporaryFile>

using namespace std::chrono_literals;

namespace {

// Members are built in declaration order, so scoped wraps clock before any manager exists; each
// test declares the Fixture before the manager, so the manager is destroyed first.
struct Fixture
{
    ManualClock clock;
    ScopedClock scoped {clock};
    std::shared_ptr<FakeMicrophoneAccess> microphone = std::make_shared<FakeMicrophoneAccess>();
    std::shared_ptr<FakeInputControlTrust> trust = std::make_shared<FakeInputControlTrust>();
    std::shared_ptr<FakeDesktopSettings> desktop = std::make_shared<FakeDesktopSettings>();
    std::shared_ptr<FakeFileManager> files = std::make_shared<FakeFileManager>();
    // Tells a grant found by the poll, which runs the action, apart from one recorded some other
    // way, which does not.
    int grants = 0;

    std::unique_ptr<PermissionsManager> manager()
    {
        // The manager shares the fakes with the Fixture, so the test can change their answers
        // after construction.
        auto made
            = std::make_unique<PermissionsManager>(PermissionsManager::Platform {microphone, trust, desktop, files});
        // Captures this, so the manager must not outlive the Fixture.
        made->setOnAccessibilityGranted([this] { ++grants; });
        return made;
    }
};

} // namespace

class TestPermissionsManager : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void constructionReadsBothStatesAndStartsNoPoll_data()
    {
        QTest::addColumn<bool>("microphone");
        QTest::addColumn<bool>("trusted");
        QTest::newRow("neither") << false << false;
        QTest::newRow("both") << true << true;
        QTest::newRow("input only") << false << true;
    }

    void constructionReadsBothStatesAndStartsNoPoll()
    {
        QFETCH(bool, microphone);
        QFETCH(bool, trusted);
        Fixture f;
        f.microphone->authorized = microphone;
        f.trust->trusted = trusted;
        auto manager = f.manager();
        QCOMPARE(manager->hasMicrophonePermission(), microphone);
        QCOMPARE(manager->hasAccessibilityPermission(), trusted);
        // No poll timer exists until polling is asked for.
        QCOMPARE(manager->accessibilityPollTimer(), nullptr);
        // Ten seconds pass without another trust check: the count stays at the single check made
        // during construction.
        f.clock.advance(10s);
        QCOMPARE(f.trust->checks, 1);
        QCOMPARE(f.grants, 0);
    }

    void flagsNotifyOnlyOnChange()
    {
        Fixture f;
        auto manager = f.manager();
        QSignalSpy accessibility(manager.get(), &PermissionsManager::hasAccessibilityPermissionChanged);
        QSignalSpy granted(manager.get(), &PermissionsManager::onAccessibilityGrantedChanged);
        // false equals the initial state and emits nothing; the first true emits, and the repeated
        // true does not, which gives a count of 1.
        manager->setHasAccessibilityPermission(false);
        manager->setHasAccessibilityPermission(true);
        manager->setHasAccessibilityPermission(true);
        QCOMPARE(accessibility.count(), 1);
        // An action has no equality: each write notifies.
        manager->setOnAccessibilityGranted(nullptr);
        manager->setOnAccessibilityGranted(nullptr);
        QCOMPARE(granted.count(), 2);
    }

    void accessGrantedDuringThePoll()
    {
        Fixture f;
        auto manager = f.manager();
        QSignalSpy timerChanges(manager.get(), &PermissionsManager::accessibilityPollTimerChanged);
        // Counting from here excludes the check made during construction.
        const int checksAtStart = f.trust->checks;
        manager->startAccessibilityPolling();
        QVERIFY(manager->accessibilityPollTimer());
        QCOMPARE(timerChanges.count(), 1);

        // With a 2000 ms interval there is no check at 1999 ms, the first check comes at 2000 ms
        // and the second at 4000 ms.
        f.clock.advance(1999ms);
        QCOMPARE(f.trust->checks, checksAtStart);
        f.clock.advance(1ms);
        QCOMPARE(f.trust->checks, checksAtStart + 1);
        f.clock.advance(2s);
        QCOMPARE(f.trust->checks, checksAtStart + 2);

        // Trust turns on after the 4 s check and the next check is at 6 s, so at 5 s the flag is
        // still false; at 6 s the poll records the grant, drops its timer, emits the timer change
        // and runs the action once.
        f.trust->trusted = true;
        f.clock.advance(1s);
        QVERIFY(!manager->hasAccessibilityPermission());
        f.clock.advance(1s);
        QVERIFY(manager->hasAccessibilityPermission());
        QCOMPARE(manager->accessibilityPollTimer(), nullptr);
        QCOMPARE(timerChanges.count(), 2);
        QCOMPARE(f.grants, 1);

        f.clock.advance(20s);
        // The third check is the one at 6 s; over the next 20 s nothing more runs and no timer
        // stays pending.
        QCOMPARE(f.trust->checks, checksAtStart + 3);
        QCOMPARE(f.grants, 1);
        QCOMPARE(f.clock.pendingTimers(), 0);
    }

    // In both rows access is already recorded as true when the poll's check sees trust, so the
    // poll stops without running the action.
    void accessAlreadyRecordedStopsThePollWithoutTheAction_data()
    {
        QTest::addColumn<bool>("trustedAtLaunch");
        QTest::newRow("trusted at launch") << true;
        QTest::newRow("re-read by another window first") << false;
    }

    void accessAlreadyRecordedStopsThePollWithoutTheAction()
    {
        QFETCH(bool, trustedAtLaunch);
        Fixture f;
        f.trust->trusted = trustedAtLaunch;
        auto manager = f.manager();
        manager->startAccessibilityPolling();
        // Three seconds cover one check, at 2 s.
        f.clock.advance(3s);
        if (!trustedAtLaunch) {
            // Another window re-reads access before the poll's next check.
            f.trust->trusted = true;
            // Storing the fresh value before the 4 s check means that check finds nothing new to
            // grant.
            manager->setHasAccessibilityPermission(manager->isProcessTrusted());
            f.clock.advance(1s);
        }
        QVERIFY(manager->hasAccessibilityPermission());
        QCOMPARE(manager->accessibilityPollTimer(), nullptr);
        QCOMPARE(f.grants, 0);
        QCOMPARE(f.clock.pendingTimers(), 0);
    }

    void openingTheSettingsTwiceLeavesOnePoll_data()
    {
        QTest::addColumn<bool>("paneOpens");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("accessibility page") << true << QStringList {QStringLiteral("accessibility")};
        QTest::newRow("settings without a page")
            << false << QStringList {QStringLiteral("accessibility"), QStringLiteral("settings")};
    }

    void openingTheSettingsTwiceLeavesOnePoll()
    {
        QFETCH(bool, paneOpens);
        QFETCH(QStringList, calls);
        Fixture f;
        f.desktop->accessibilityOpens = paneOpens;
        f.desktop->settingsOpens = false; // the poll starts even when nothing opened
        auto manager = f.manager();
        manager->openAccessibilitySettings();
        // The clock is halfway into the first poll's interval when the settings are opened again.
        f.clock.advance(1s);
        RepeatingTimer *first = manager->accessibilityPollTimer();
        manager->openAccessibilitySettings();
        // Each open repeats the same desktop calls; in the second row the accessibility page fails
        // and general settings are tried, so the list is twice the row's calls.
        QCOMPARE(f.desktop->calls, calls + calls);
        QVERIFY(manager->accessibilityPollTimer() != first);

        const int checks = f.trust->checks;
        // The second poll started 1 s after the first, so its first check falls 1 s later.
        f.clock.advance(1s); // the first poll would have checked here
        QCOMPARE(f.trust->checks, checks);
        // Two seconds after the second open it checks once, and only its timer is pending.
        f.clock.advance(1s);
        QCOMPARE(f.trust->checks, checks + 1);
        QCOMPARE(f.clock.pendingTimers(), 1);
    }

    void aDestroyedManagerStopsItsPoll()
    {
        Fixture f;
        auto manager = f.manager();
        manager->startAccessibilityPolling();
        // Trust turns on, but the manager is gone before any check, so over 5 s no grant happens
        // and no timer is left.
        f.trust->trusted = true;
        manager.reset();
        f.clock.advance(5s);
        QCOMPARE(f.grants, 0);
        QCOMPARE(f.clock.pendingTimers(), 0);
    }

    void microphone_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::newRow("granted") << true;
        QTest::newRow("refused") << false;
    }

    void microphone()
    {
        QFETCH(bool, answer);
        Fixture f;
        // Starting opposite to the answer makes the change caused by the check visible.
        f.microphone->authorized = !answer;
        auto manager = f.manager();
        QCOMPARE(manager->hasMicrophonePermission(), !answer);
        f.microphone->authorized = answer;
        manager->checkMicrophonePermission();
        QCOMPARE(manager->hasMicrophonePermission(), answer);

        // The request stores the answer once it comes, and returns it.
        f.microphone->authorized = false;
        manager->checkMicrophonePermission();
        f.microphone->requestAnswer = answer;
        f.microphone->requestDelay = 1s;
        std::optional<bool> result;
        // The coroutine suspends at the request until the fake's 1 s delay passes on the manual
        // clock.
        auto task = TaskHandle::start(
            [&](CancellationToken) -> QCoro::Task<> { result = co_await manager->requestMicrophonePermission(); });
        QVERIFY(!result);
        f.clock.advance(1s);
        QCOMPARE(result, std::optional<bool>(answer));
        QCOMPARE(manager->hasMicrophonePermission(), answer);
        QCOMPARE(f.microphone->requests, 1);
    }

    // Input devices are watched while anyone follows them, and not a moment longer.
    void followingInputDevices()
    {
        Fixture f;
        auto manager = f.manager();
        QSignalSpy changed(manager.get(), &PermissionsManager::hasMicrophonePermissionChanged);
        // The change happens while nobody follows, so the manager's flag stays false.
        f.microphone->changeAuthorization(true);
        QVERIFY(!manager->hasMicrophonePermission());
        QVERIFY(!f.microphone->isWatched());

        // Each call returns a shared_ptr<void> handle; watching lasts while any handle lives.
        std::shared_ptr<void> first = manager->followMicrophoneAvailability();
        std::shared_ptr<void> second = manager->followMicrophoneAvailability();
        QVERIFY(f.microphone->isWatched());
        // Starting to watch does not by itself re-read the state.
        QVERIFY(!manager->hasMicrophonePermission());
        // false matches the stored value and emits nothing; true then emits once, which gives a
        // count of 1.
        f.microphone->changeAuthorization(false);
        f.microphone->changeAuthorization(true);
        QVERIFY(manager->hasMicrophonePermission());
        QCOMPARE(changed.size(), 1);
        first.reset();
        // One handle remains, so changes still reach the manager.
        f.microphone->changeAuthorization(false);
        QVERIFY(!manager->hasMicrophonePermission());
        second.reset();
        // Releasing the last handle ends the watch.
        QVERIFY(!f.microphone->isWatched());

        // A handle that outlives its manager lets go quietly.
        std::shared_ptr<void> late = manager->followMicrophoneAvailability();
        // Destroying the manager ends the watch even though late is still held, and releasing late
        // afterwards must not touch the destroyed manager.
        manager.reset();
        QVERIFY(!f.microphone->isWatched());
        late.reset();
        // Without a microphone service, following yields an empty handle.
        QVERIFY(!PermissionsManager(PermissionsManager::Platform {}).followMicrophoneAvailability());
    }

    void revealShowsTheApplicationFile()
    {
        Fixture f;
        auto manager = f.manager();
        // Without APPIMAGE, the running executable's path is revealed.
        manager->revealAppInFinder();
        QCOMPARE(f.files->revealed, QStringList {QCoreApplication::applicationFilePath()});

        // Run as an AppImage: the image file is what the user keeps.
        QTemporaryFile image;
        QVERIFY(image.open());
        // Unset right after the call so later tests see no APPIMAGE; value(1) reads the second
        // reveal.
        qputenv("APPIMAGE", image.fileName().toUtf8());
        manager->revealAppInFinder();
        qunsetenv("APPIMAGE");
        QCOMPARE(f.files->revealed.value(1), image.fileName());
    }
};

QUILLVANE_TEST_MAIN(TestPermissionsManager)
#include "test_permissions_manager.moc"
