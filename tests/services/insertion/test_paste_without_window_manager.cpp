// Dictated text pasted into a terminal on an X server of the test's own, where no window manager
// runs: whatever a window manager that exited left on the root window, the window with the
// keyboard focus is the target and gets its paste keystroke, and the focus that the paste found
// is put back as it was, so that a focus that followed the pointer before the paste follows it
// after.
#include "InsertionSession.h"
#include "PrivateXServerTestMain.h"
#include "TerminalProcess.h"
#include "TestSession.h"
#include "TextWindowProcess.h"

#include "platform/x11/X11Connection.h"
#include "platform/x11/XcbReply.h"

#include <QApplication>
#include <QProcess>
#include <QTest>

#include <cstdio>

namespace {

const QString dictated = QStringLiteral("Grüße 🎉 done");

// What a window manager left on the root window.
enum class RootState {
    nothing,
    liveWithoutActiveWindow,
    staleCheckWindow,
    checkWindowNamingNoOne,
    liveWithTheTerminalActive,
};

xcb_connection_t *connection()
{
    return X11Connection::connection();
}

void setWindowProperty(xcb_window_t window, const char *name, xcb_window_t value)
{
    xcb_change_property(
        connection(), XCB_PROP_MODE_REPLACE, window, X11Connection::atom(name), XCB_ATOM_WINDOW, 32, 1, &value);
}

// An unmapped window, as a window manager's check window is.
xcb_window_t createCheckWindow()
{
    const xcb_window_t window = xcb_generate_id(connection());
    xcb_create_window(connection(), XCB_COPY_FROM_PARENT, window, X11Connection::rootWindow(), -1, -1, 1, 1, 0,
        XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    return window;
}

xcb_window_t inputFocus()
{
    XcbReply<xcb_get_input_focus_reply_t> focus(
        xcb_get_input_focus_reply(connection(), xcb_get_input_focus(connection()), nullptr));
    return focus ? focus->focus : XCB_NONE;
}

// The focus window and its revert mode.
std::pair<xcb_window_t, uint8_t> focusState()
{
    XcbReply<xcb_get_input_focus_reply_t> focus(
        xcb_get_input_focus_reply(connection(), xcb_get_input_focus(connection()), nullptr));
    return focus ? std::pair(focus->focus, focus->revert_to) : std::pair(xcb_window_t(XCB_NONE), uint8_t(0));
}

QRect windowGeometry(xcb_window_t window)
{
    XcbReply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection(), xcb_get_geometry(connection(), window), nullptr));
    XcbReply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(
        connection(), xcb_translate_coordinates(connection(), window, X11Connection::rootWindow(), 0, 0), nullptr));
    if (!geometry || !origin)
        return {};
    return QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
}

// xdotool moves the pointer and types through XTEST, as the user's mouse and keyboard do.
bool xdotool(const QStringList &arguments)
{
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

bool movePointerOver(xcb_window_t window)
{
    const QPoint centre = windowGeometry(window).center();
    return xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(centre.x()),
        QString::number(centre.y())});
}

void movePointer(int x, int y)
{
    xcb_warp_pointer(connection(), XCB_NONE, X11Connection::rootWindow(), 0, 0, 0, 0, qint16(x), qint16(y));
    // The reply comes after the server has moved the pointer.
    inputFocus();
}

bool startXterm(TerminalProcess &terminal)
{
    // xterm reads UTF-8 only when told so, whatever the locale.
    return terminal.startWithoutWindowManager(
        QStringLiteral("xterm"), {QStringLiteral("-u8")}, &TerminalProcess::xtermCommand);
}

// A window manager of the test's own on the private X server, ended when the object goes.
class WindowManagerProcess
{
public:
    ~WindowManagerProcess() { stop(); }

    // Starts jwm and waits until it runs.
    bool start()
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.start(QStringLiteral("jwm"), {});
        return m_process.waitForStarted(10000)
            && QTest::qWaitFor([] { return X11WindowSystem::windowManagerRuns(); }, 20000);
    }
    // Ends it with SIGTERM, as a logout or the user's `kill` does, and waits until it has gone.
    bool stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return true;
        m_process.terminate();
        return m_process.waitForFinished(10000);
    }

private:
    QProcess m_process;
};

} // namespace

Q_DECLARE_METATYPE(RootState)

class TestPasteWithoutWindowManager : public QObject
{
    Q_OBJECT

    QList<xcb_window_t> m_checkWindows;

    void leaveRootState(RootState state, xcb_window_t terminal)
    {
        if (state == RootState::nothing)
            return;
        const xcb_window_t check = createCheckWindow();
        m_checkWindows << check;
        // A window manager's check window names itself; a window of another client, which got the id
        // of a check window that is gone, does not.
        if (state != RootState::checkWindowNamingNoOne)
            setWindowProperty(check, "_NET_SUPPORTING_WM_CHECK", check);
        setWindowProperty(X11Connection::rootWindow(), "_NET_SUPPORTING_WM_CHECK", check);
        setWindowProperty(X11Connection::rootWindow(), "_NET_ACTIVE_WINDOW",
            state == RootState::liveWithTheTerminalActive ? terminal : XCB_NONE);
        if (state == RootState::staleCheckWindow) {
            xcb_destroy_window(connection(), check);
            m_checkWindows.removeOne(check);
        }
        inputFocus();
    }

private Q_SLOTS:
    void init() { QUILLVANE_REQUIRE_PROGRAM(QStringLiteral("xterm")); }

    void cleanup()
    {
        for (const char *name : {"_NET_SUPPORTING_WM_CHECK", "_NET_ACTIVE_WINDOW"})
            xcb_delete_property(connection(), X11Connection::rootWindow(), X11Connection::atom(name));
        for (const xcb_window_t window : std::as_const(m_checkWindows))
            xcb_destroy_window(connection(), window);
        m_checkWindows.clear();
        // As the X server starts: the focus follows the pointer.
        xcb_set_input_focus(connection(), XCB_INPUT_FOCUS_POINTER_ROOT, XCB_INPUT_FOCUS_POINTER_ROOT, XCB_CURRENT_TIME);
        inputFocus();
    }

    void theFocusedTerminalIsTheTarget_data()
    {
        QTest::addColumn<RootState>("state");
        QTest::newRow("no window-manager properties") << RootState::nothing;
        QTest::newRow("a live window manager with no active window") << RootState::liveWithoutActiveWindow;
        QTest::newRow("the check window of a window manager that exited") << RootState::staleCheckWindow;
        QTest::newRow("a check window that does not name itself") << RootState::checkWindowNamingNoOne;
        QTest::newRow("a live window manager with the terminal active") << RootState::liveWithTheTerminalActive;
    }

    void theFocusedTerminalIsTheTarget()
    {
        QFETCH(RootState, state);
        TerminalProcess terminal;
        QVERIFY2(startXterm(terminal), "the terminal did not come up");
        leaveRootState(state, terminal.windowId());
        xcb_set_input_focus(connection(), XCB_INPUT_FOCUS_POINTER_ROOT, terminal.windowId(), XCB_CURRENT_TIME);
        QCOMPARE(inputFocus(), terminal.windowId());

        LogRecorder log;
        auto injector = makeSessionInjector();
        injector->rememberTargetApp();
        QVERIFY2(injector->previousApp() && injector->previousApp()->windowId == terminal.windowId(),
            qPrintable(log.lines.join(u'\n')));
        injector->insertText(dictated, TextInjectionMethod::automatic);
        QTRY_COMPARE_WITH_TIMEOUT(terminal.received(), dictated, 10000);
        QTRY_VERIFY2_WITH_TIMEOUT(
            log.lines.contains(QStringLiteral("[TextInjector] ✅ Shift+Insert sent to frontmost app")),
            qPrintable(log.lines.join(u'\n')), 10000);
    }

    // X starts with the keyboard focus following the pointer. The paste focuses the terminal, even
    // though the pointer has left it meanwhile; afterwards the focus follows the pointer again.
    void aFocusFollowingThePointerFollowsItAfterThePaste()
    {
        TerminalProcess terminal;
        QVERIFY2(startXterm(terminal), "the terminal did not come up");
        QCOMPARE(inputFocus(), xcb_window_t(XCB_INPUT_FOCUS_POINTER_ROOT));
        XcbReply<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(connection(), xcb_get_geometry(connection(), terminal.windowId()), nullptr));
        QVERIFY(geometry);
        movePointer(geometry->x + geometry->width / 2, geometry->y + geometry->height / 2);

        LogRecorder log;
        auto injector = makeSessionInjector();
        injector->rememberTargetApp();
        QVERIFY2(injector->previousApp() && injector->previousApp()->windowId == terminal.windowId(),
            qPrintable(log.lines.join(u'\n')));
        // The user moves the pointer away, over no window, before the text arrives.
        movePointer(geometry->x + geometry->width + 200, geometry->y + geometry->height + 200);
        injector->insertText(dictated, TextInjectionMethod::automatic);
        QTRY_COMPARE_WITH_TIMEOUT(terminal.received(), dictated, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(inputFocus(), xcb_window_t(XCB_INPUT_FOCUS_POINTER_ROOT), 10000);
    }

    // What window managers leave behind when they exit: openbox, IceWM and xfwm4 the focus
    // following the pointer, jwm the root window, which takes keys for the window under the
    // pointer just the same. The paste focuses the terminal, and then the focus goes back exactly
    // as found.
    void theFocusAWindowManagerLeftComesBackAfterThePaste_data()
    {
        QTest::addColumn<bool>("onRoot");
        QTest::addColumn<int>("focus");
        QTest::addColumn<int>("revertTo");
        QTest::newRow("following the pointer")
            << false << int(XCB_INPUT_FOCUS_POINTER_ROOT) << int(XCB_INPUT_FOCUS_POINTER_ROOT);
        QTest::newRow("the root window, reverting to the parent") << true << 0 << int(XCB_INPUT_FOCUS_PARENT);
        QTest::newRow("the root window, reverting to nothing") << true << 0 << int(XCB_INPUT_FOCUS_NONE);
        QTest::newRow("the root window, reverting to the pointer") << true << 0 << int(XCB_INPUT_FOCUS_POINTER_ROOT);
        QTest::newRow("no focus") << false << int(XCB_NONE) << int(XCB_INPUT_FOCUS_NONE);
    }

    void theFocusAWindowManagerLeftComesBackAfterThePaste()
    {
        QFETCH(bool, onRoot);
        QFETCH(int, focus);
        QFETCH(int, revertTo);
        const xcb_window_t found = onRoot ? X11Connection::rootWindow() : xcb_window_t(focus);
        TerminalProcess terminal;
        QVERIFY2(startXterm(terminal), "the terminal did not come up");
        // The dictation started in the terminal; then its window manager exited.
        xcb_set_input_focus(connection(), XCB_INPUT_FOCUS_PARENT, terminal.windowId(), XCB_CURRENT_TIME);
        LogRecorder log;
        auto injector = makeSessionInjector();
        injector->rememberTargetApp();
        QVERIFY2(injector->previousApp() && injector->previousApp()->windowId == terminal.windowId(),
            qPrintable(log.lines.join(u'\n')));
        xcb_set_input_focus(connection(), uint8_t(revertTo), found, XCB_CURRENT_TIME);
        const QRect geometry = windowGeometry(terminal.windowId());
        movePointer(geometry.right() + 200, geometry.bottom() + 200);
        QCOMPARE(focusState(), std::pair(found, uint8_t(revertTo)));

        injector->insertText(dictated, TextInjectionMethod::automatic);
        QTRY_COMPARE_WITH_TIMEOUT(terminal.received(), dictated, 10000);
        QTRY_VERIFY2_WITH_TIMEOUT(
            log.lines.contains(QStringLiteral("[TextInjector] ✅ Shift+Insert sent to frontmost app")),
            qPrintable(log.lines.join(u'\n')), 10000);
        QCOMPARE(focusState(), std::pair(found, uint8_t(revertTo)));
    }

    // The application quits while the paste waits to be sent: the focus goes back as found all
    // the same.
    void aQuitDuringThePasteGivesTheFocusBack()
    {
        TerminalProcess terminal;
        QVERIFY2(startXterm(terminal), "the terminal did not come up");
        const QRect geometry = windowGeometry(terminal.windowId());
        movePointer(geometry.center().x(), geometry.center().y());
        xcb_set_input_focus(connection(), XCB_INPUT_FOCUS_PARENT, X11Connection::rootWindow(), XCB_CURRENT_TIME);
        LogRecorder log;
        auto injector = makeSessionInjector();
        injector->rememberTargetApp();
        QVERIFY2(injector->previousApp() && injector->previousApp()->windowId == terminal.windowId(),
            qPrintable(log.lines.join(u'\n')));
        movePointer(geometry.right() + 200, geometry.bottom() + 200);

        injector->insertText(dictated, TextInjectionMethod::automatic);
        QCOMPARE(inputFocus(), terminal.windowId());
        QVERIFY(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit"));
        QCOMPARE(focusState(), std::pair(X11Connection::rootWindow(), uint8_t(XCB_INPUT_FOCUS_PARENT)));
        // The insertion goes on, as it would not after a real quit; it keeps the focus as it is.
        QTRY_VERIFY2_WITH_TIMEOUT(
            log.lines.filter(QStringLiteral("frontmost app")).size() == 1, qPrintable(log.lines.join(u'\n')), 10000);
        QCOMPARE(focusState(), std::pair(X11Connection::rootWindow(), uint8_t(XCB_INPUT_FOCUS_PARENT)));
    }

    // jwm ends on SIGTERM with the focus on the root window. A dictation into the terminal under
    // the pointer leaves the keyboard to the pointer: what the user then types over the editor,
    // and the next dictation, go to the editor.
    void afterTheWindowManagerExitedTheKeyboardFollowsThePointer()
    {
        QUILLVANE_REQUIRE_PROGRAM(QStringLiteral("jwm"));
        QUILLVANE_REQUIRE_PROGRAM(QStringLiteral("xdotool"));
        WindowManagerProcess windowManager;
        QVERIFY2(windowManager.start(), "jwm did not come up");
        TerminalProcess terminal;
        QVERIFY2(terminal.start(QStringLiteral("xterm"), {QStringLiteral("-u8")}, &TerminalProcess::xtermCommand),
            "the terminal did not come up");
        const xcb_window_t terminalWindow = terminal.windowId();
        TextWindowProcess editor;
        QVERIFY2(editor.start(), "the editor did not come up");
        // Managed (and so mapped) before the window manager goes.
        QTRY_COMPARE_WITH_TIMEOUT(activeWindowId(), editor.windowId(), 20000);
        QVERIFY(windowManager.stop());
        QTRY_COMPARE_WITH_TIMEOUT(inputFocus(), X11Connection::rootWindow(), 10000);
        // Side by side, wherever the window manager placed them.
        QVERIFY(xdotool({QStringLiteral("windowmove"), QStringLiteral("--sync"), QString::number(terminalWindow),
            QStringLiteral("0"), QStringLiteral("0")}));
        QVERIFY(xdotool({QStringLiteral("windowmove"), QStringLiteral("--sync"), QString::number(editor.windowId()),
            QStringLiteral("700"), QStringLiteral("0")}));

        LogRecorder log;
        auto injector = makeSessionInjector();
        QVERIFY(movePointerOver(terminalWindow));
        injector->rememberTargetApp();
        QVERIFY2(injector->previousApp() && injector->previousApp()->windowId == terminalWindow,
            qPrintable(log.lines.join(u'\n')));
        injector->insertText(dictated, TextInjectionMethod::automatic);
        QTRY_COMPARE_WITH_TIMEOUT(terminal.received(), dictated, 10000);
        QTRY_VERIFY2_WITH_TIMEOUT(
            log.lines.contains(QStringLiteral("[TextInjector] ✅ Shift+Insert sent to frontmost app")),
            qPrintable(log.lines.join(u'\n')), 10000);

        QVERIFY(movePointerOver(editor.windowId()));
        const QString typed = QStringLiteral("typed");
        QVERIFY(xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), typed}));
        QTRY_COMPARE_WITH_TIMEOUT(editor.receivedText(), typed, 10000);

        const QString next = QStringLiteral(" and the next dictation");
        injector->rememberTargetApp();
        QVERIFY2(injector->previousApp() && injector->previousApp()->windowId == editor.windowId(),
            qPrintable(log.lines.join(u'\n')));
        injector->insertText(next, TextInjectionMethod::automatic);
        QTRY_COMPARE_WITH_TIMEOUT(editor.receivedText(), typed + next, 10000);
        QCOMPARE(terminal.received(), dictated);
    }
};

QUILLVANE_TEST_MAIN_ON_PRIVATE_X_SERVER(TestPasteWithoutWindowManager)

#include "test_paste_without_window_manager.moc"
