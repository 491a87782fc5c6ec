/*
 * X11 integration test showing that the HUD overlay never takes keyboard focus. It launches a
 * separate text-window process that writes typed text to a file, makes sure that window has input
 * focus, then shows the HUD through HUDWindowController. It checks the X input focus and
 * _NET_ACTIVE_WINDOW before and after, types with xdotool, and clicks Stop. The helper functions
 * query the X server over the shared X11Connection, and xdotool runs as a blocking child process.
 */
#include "TestMain.h"

#include "FileText.h"
#include "X11Sync.h"

#include "app/AppState.h"
#include "overlay/HUDListeningContent.h"
#include "overlay/HUDPanel.h"
#include "overlay/HUDSymbolButton.h"
#include "overlay/HUDView.h"
#include "overlay/HUDWindowController.h"
#include "platform/audioinputs/FakeAudioInputList.h"
#include "platform/taskbar/FakeTaskbarPresence.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/XcbReply.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// Asks the X server which window holds the input focus, returning XCB_NONE when no reply arrives.
xcb_window_t inputFocus()
{
    xcb_connection_t *connection = X11Connection::connection();
    XcbReply<xcb_get_input_focus_reply_t> reply(
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    return reply ? reply->focus : XCB_NONE;
}

// Reads the window manager's _NET_ACTIVE_WINDOW property from the root window, or XCB_NONE when it
// is absent.
xcb_window_t activeWindow()
{
    return X11Connection::cardinalProperty(
        X11Connection::rootWindow(), X11Connection::atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW)
        .value_or(XCB_NONE);
}

// True only when the window is viewable, which in X means it is mapped and so are all its
// ancestors.
bool isViewable(xcb_window_t window)
{
    xcb_connection_t *connection = X11Connection::connection();
    XcbReply<xcb_get_window_attributes_reply_t> reply(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr));
    return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
}

// Runs xdotool synchronously and returns its exit code. QProcess::execute gives -2 when the
// program cannot start and -1 when it crashes.
int xdotool(const QStringList &arguments)
{
    return QProcess::execute(QStringLiteral("xdotool"), arguments);
}

} // namespace

class TestHUDFocus : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void overlayNeverTakesTheFocusFromTheTarget()
    {
        // The test depends on a running window manager, since it compares focus decisions made by
        // one.
        QUILLVANE_REQUIRE(SessionFeature::windowManager);
        QTemporaryDir folder;
        const QString typed = folder.filePath(QStringLiteral("typed.txt"));

        // The application the user dictates into: a text window that has the focus.
        QProcess target;
        // The child reports itself with a line "ready <window id>"; mid(6) skips that prefix.
        target.start(QStringLiteral(QUILLVANE_TEXT_WINDOW),
            {QStringLiteral("--output"), typed, QStringLiteral("--line"), QStringLiteral("--title"),
                QStringLiteral("Dictation target")});
        QVERIFY(target.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(target.canReadLine(), 10000);
        const QByteArray ready = target.readLine().trimmed();
        QVERIFY2(ready.startsWith("ready "), ready.constData());
        const auto targetWindow = static_cast<xcb_window_t>(ready.mid(6).toULongLong());
        // The target is activated only if something else has focus; --sync makes xdotool wait for
        // the activation.
        if (inputFocus() != targetWindow)
            xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(targetWindow)});
        QTRY_COMPARE_WITH_TIMEOUT(inputFocus(), targetWindow, 10000);
        // The active window is recorded now, so the later checks can show that neither showing the
        // HUD nor clicking it changed it.
        const xcb_window_t activeBefore = activeWindow();

        FakeTaskbarPresence taskbar;
        FakeAudioInputList audioInputs;
        AppState appState(taskbar, audioInputs);
        // Recording is on, so the HUD shows its listening content, which holds the Stop button
        // clicked later.
        appState.setIsRecording(true);
        HUDWindowController controller(&appState);
        QSignalSpy stop(&controller, &HUDWindowController::stopRequested);

        controller.showHUD();
        const auto panelWindow = static_cast<xcb_window_t>(controller.panel()->winId());
        QTRY_VERIFY_WITH_TIMEOUT(isViewable(panelWindow), 10000);
        // A window manager that would give the new window the focus has done so by now.
        QVERIFY(X11Sync::windowManagerCaughtUp());
        QCOMPARE(inputFocus(), targetWindow);
        QCOMPARE(activeWindow(), activeBefore);
        QVERIFY(!controller.panel()->isActiveWindow());

        // The keyboard still reaches the target while the overlay shows.
        QCOMPARE(
            xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), QStringLiteral("abc")}),
            0);
        QTRY_COMPARE_WITH_TIMEOUT(fileText(typed), QStringLiteral("abc"), 10000);

        // A real click on Stop runs the stop action and leaves the focus where it was.
        HUDSymbolButton *stopButton = controller.content()->view()->listeningContent()->stopButton();
        // xdotool works in screen coordinates, so the button's centre is mapped to global
        // coordinates.
        const QPoint centre = stopButton->mapToGlobal(stopButton->rect().center());
        QCOMPARE(xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(centre.x()),
                     QString::number(centre.y()), QStringLiteral("click"), QStringLiteral("1")}),
            0);
        QTRY_COMPARE_WITH_TIMEOUT(stop.size(), 1, 10000);
        QVERIFY(X11Sync::windowManagerCaughtUp());
        QCOMPARE(inputFocus(), targetWindow);
        QCOMPARE(activeWindow(), activeBefore);
        QCOMPARE(
            xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), QStringLiteral("def")}),
            0);
        QTRY_COMPARE_WITH_TIMEOUT(fileText(typed), QStringLiteral("abcdef"), 10000);

        target.kill();
        target.waitForFinished();
    }
};

QUILLVANE_TEST_MAIN(TestHUDFocus)
#include "test_hud_focus.moc"
