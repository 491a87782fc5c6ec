/*
 * Checks that the HUD overlay appears on the monitor holding the active window rather than the one
 * under the pointer. The test splits the X session's screen into two side-by-side xrandr monitors,
 * starts a separate text-window process, then moves and activates that window on each monitor in
 * turn with xdotool. It parks the pointer on the other monitor, shows the HUD through a
 * HUDWindowController, and compares the panel's position with the bottom centre of the active
 * window's screen. Scope guards remove the monitors and kill the helper process on every exit
 * path, including a failed comparison that returns early.
 */
#include "TestMain.h"

#include "app/AppState.h"
#include "overlay/HUDPanel.h"
#include "overlay/HUDWindowController.h"
#include "platform/audioinputs/FakeAudioInputList.h"
#include "platform/taskbar/FakeTaskbarPresence.h"
#include "platform/windowsystem/X11WindowSystem.h"

#include <QGuiApplication>
#include <QProcess>
#include <QScopeGuard>
#include <QScreen>
#include <QTemporaryDir>

namespace {

// Runs xdotool synchronously and returns its exit code. QProcess::execute gives -2 when the
// program cannot start and -1 when it crashes, so each comparison with 0 catches those cases as
// well as a failed command.
int xdotool(const QStringList &arguments)
{
    return QProcess::execute(QStringLiteral("xdotool"), arguments);
}

// Runs xrandr the same way. The result is the exit code, and 0 means success.
int xrandr(const QStringList &arguments)
{
    return QProcess::execute(QStringLiteral("xrandr"), arguments);
}

// Searches the screens by the name Qt reports and returns nullptr when none matches. The QTRY
// waits poll this until Qt has picked up an xrandr change.
QScreen *screenNamed(const QString &name)
{
    for (QScreen *screen : QGuiApplication::screens()) {
        if (screen->name() == name)
            return screen;
    }
    return nullptr;
}

// Builds the panel's expected top-left corner: centred across the available geometry, which
// excludes docks and panels, with its bottom edge 40 pixels above the available bottom. For an
// available area of 0,0 960x1050 this gives x = 480 - panelWidth/2 and y = 1050 - 40 -
// panelHeight. The test compares positions exactly, and integer division truncates here.
QPoint bottomCentreOf(const QScreen *screen)
{
    const QRect available = screen->availableGeometry();
    return {available.x() + available.width() / 2 - HUDPanel::panelWidth / 2,
        available.y() + available.height() - 40 - HUDPanel::panelHeight};
}

} // namespace

// The overlay follows the user to the monitor they work on. The session's display is split
// into two monitors side by side for this test, and joined again afterwards.
class TestHUDPlacement : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Activating a window and reading back the active window both go through the window manager,
    // so the test is gated on one.
    void overlayShowsOnTheMonitorOfTheActiveWindow()
    {
        QUILLVANE_REQUIRE(SessionFeature::windowManager);
        const QRect whole = QGuiApplication::primaryScreen()->geometry();
        const int half = whole.width() / 2;
        // Builds an xrandr --setmonitor geometry as width/mm x height/mm + x + y, scaling
        // millimetres by 254 per 960 pixels and 286 per 1080 pixels. For a 1920x1080 screen, half
        // is 960, so the left monitor is "960/254x1080/286+0+0" and the right one ends "+960+0".
        const auto monitor = [&whole, half](int left) {
            return QStringLiteral("%1/%2x%3/%4+%5+0")
                .arg(half)
                .arg(half * 254 / 960)
                .arg(whole.height())
                .arg(whole.height() * 286 / 1080)
                .arg(left);
        };
        // The left monitor takes over the server's own output, so that it is not also a screen.
        const auto join = qScopeGuard([] {
            // Runs at scope exit, so the session returns to its single screen even when a QCOMPARE
            // returns early. The xrandr results are ignored here, so a monitor that was never
            // created does no harm.
            xrandr({QStringLiteral("--delmonitor"), QStringLiteral("quillvane-left")});
            xrandr({QStringLiteral("--delmonitor"), QStringLiteral("quillvane-right")});
        });
        // The output's name, as Qt reports it for the primary screen, is handed to the left
        // monitor, which then stands in for that output.
        QString output = QGuiApplication::primaryScreen()->name();
        QCOMPARE(xrandr({QStringLiteral("--setmonitor"), QStringLiteral("quillvane-left"), monitor(0), output}), 0);
        // The right monitor is given "none" as its output, so it is a virtual monitor with no
        // output of its own.
        QCOMPARE(xrandr({QStringLiteral("--setmonitor"), QStringLiteral("quillvane-right"), monitor(half),
                     QStringLiteral("none")}),
            0);
        // Qt learns of the monitors asynchronously, so each check waits up to 10 seconds. A final
        // count of exactly 2 confirms that the output's own screen has gone.
        QTRY_VERIFY_WITH_TIMEOUT(screenNamed(QStringLiteral("quillvane-left")), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(screenNamed(QStringLiteral("quillvane-right")), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::screens().size(), 2, 10000);

        // The application the user dictates into, on the right-hand monitor.
        QTemporaryDir folder;
        // Starts the helper text window built into QUILLVANE_TEXT_WINDOW. It writes what is typed
        // to typed.txt in a temporary folder that is removed at the end of the scope.
        QProcess target;
        target.start(QStringLiteral(QUILLVANE_TEXT_WINDOW),
            {QStringLiteral("--output"), folder.filePath(QStringLiteral("typed.txt")), QStringLiteral("--title"),
                QStringLiteral("Dictation target")});
        QVERIFY(target.waitForStarted());
        // Declared after target, so at scope exit the helper is killed and reaped before the
        // QProcess is destroyed.
        const auto stopTarget = qScopeGuard([&target] {
            target.kill();
            target.waitForFinished();
        });
        // The helper announces itself with one line, "ready <window>". Skipping the six characters
        // of "ready " leaves the window id that xdotool takes; on a mismatch the line itself is
        // printed.
        QTRY_VERIFY_WITH_TIMEOUT(target.canReadLine(), 10000);
        const QByteArray ready = target.readLine().trimmed();
        QVERIFY2(ready.startsWith("ready "), ready.constData());
        const QString window = QString::fromLatin1(ready.mid(6));

        FakeTaskbarPresence taskbar;
        FakeAudioInputList audioInputs;
        // The state is built with fakes for the taskbar and audio inputs and set to recording
        // before any showHUD.
        AppState appState(taskbar, audioInputs);
        appState.setIsRecording(true);
        // The controller owns its own X11WindowSystem. The separate instance below is used only by
        // the test, to poll the active window.
        HUDWindowController controller(&appState, std::make_shared<X11WindowSystem>());
        X11WindowSystem windowSystem;

        // Runs the right monitor first, then the left, so the second pass checks that the HUD
        // follows the window back across.
        for (const QString &name : {QStringLiteral("quillvane-right"), QStringLiteral("quillvane-left")}) {
            const QScreen *screen = screenNamed(name);
            QVERIFY(screen);
            // The window's top-left corner is placed 200,150 pixels inside the monitor. The --sync
            // option makes xdotool wait until the move has happened.
            const QPoint inside = screen->geometry().topLeft() + QPoint(200, 150);
            QCOMPARE(xdotool({QStringLiteral("windowmove"), QStringLiteral("--sync"), window,
                         QString::number(inside.x()), QString::number(inside.y())}),
                0);
            QCOMPARE(xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window}), 0);
            // Waits until the window manager reports an active window whose centre lies on this
            // monitor, so the placement is not checked against a stale activation.
            QTRY_VERIFY_WITH_TIMEOUT(windowSystem.activeWindowGeometry()
                    && screen->geometry().contains(windowSystem.activeWindowGeometry()->center()),
                10000);
            // The pointer stays on the other monitor: the active window decides.
            const QScreen *other = name.endsWith(QStringLiteral("right"))
                ? screenNamed(QStringLiteral("quillvane-left"))
                : screenNamed(QStringLiteral("quillvane-right"));
            // Moving the pointer to the centre of the other monitor makes any placement that
            // followed the pointer fail the comparison below.
            QCOMPARE(xdotool({QStringLiteral("mousemove"), QString::number(other->geometry().center().x()),
                         QString::number(other->geometry().center().y())}),
                0);

            // The HUD is hidden after each check, so the next showHUD has to place the panel
            // afresh.
            controller.showHUD();
            QCOMPARE(controller.panel()->pos(), bottomCentreOf(screen));
            controller.hideHUD();
        }
    }
};

QUILLVANE_TEST_MAIN(TestHUDPlacement)
#include "test_hud_placement.moc"
