/*
 * Checks that switching the activation policy to accessory marks every window as skipping the
 * taskbar, including a window shown only after the switch, and that switching back to regular
 * clears the mark on both. The flag goes through the window system, so each change is polled with
 * QTRY_VERIFY rather than read at once.
 */
#include "TestMain.h"

#include "platform/taskbar/X11TaskbarPresence.h"

#include <QWidget>
#include <QWindow>

class TestTaskbarPresence : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void accessoryWindowsSkipTheTaskbar()
    {
        QUILLVANE_REQUIRE(SessionFeature::windowManager);
        X11TaskbarPresence presence;
        QWidget shown;
        shown.resize(200, 100);
        shown.show();
        // Waiting for exposure ensures the native window exists before its taskbar state is read.
        QVERIFY(QTest::qWaitForWindowExposed(&shown));
        QVERIFY(!X11TaskbarPresence::skipsTaskbar(shown.windowHandle()));

        presence.setActivationPolicy(ActivationPolicy::accessory);
        QTRY_VERIFY(X11TaskbarPresence::skipsTaskbar(shown.windowHandle()));

        // A window shown later follows the policy too.
        QWidget later;
        later.resize(200, 100);
        later.show();
        QVERIFY(QTest::qWaitForWindowExposed(&later));
        // This window is created after the policy changed, so it must pick the policy up when it
        // is shown.
        QTRY_VERIFY(X11TaskbarPresence::skipsTaskbar(later.windowHandle()));

        presence.setActivationPolicy(ActivationPolicy::regular);
        QTRY_VERIFY(!X11TaskbarPresence::skipsTaskbar(shown.windowHandle()));
        QTRY_VERIFY(!X11TaskbarPresence::skipsTaskbar(later.windowHandle()));
        QCOMPARE(presence.activationPolicy(), ActivationPolicy::regular);
    }
};

QUILLVANE_TEST_MAIN(TestTaskbarPresence)
#include "test_taskbar_presence.moc"
