// Dictated text pasted into a terminal on an X server of the test's own, where no window manager
// runs: whatever a window manager that exited left on the root window, the window with the
// keyboard focus is the target and gets its paste keystroke, and a focus that followed the
// pointer before the paste follows it after.
#include "InsertionSession.h"
#include "PrivateXServer.h"
#include "TerminalProcess.h"
#include "TestSession.h"

#include "platform/x11/X11Connection.h"
#include "platform/x11/XcbReply.h"

#include <QApplication>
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
};

int main(int argc, char *argv[])
{
    TestHome home;
    // Qt connects to an X server of the test's own, on which no window manager runs.
    PrivateXServer desktop;
    QString error;
    if (!desktop.start(&error)) {
        std::fprintf(stderr, "No private X server: %s\n", qPrintable(error));
        return insideTestSession() ? 1 : 0;
    }
    const PrivateXServer::Use onDesktop(desktop);
    QApplication application(argc, argv);
    TestHome::configureApplication();
    TestPasteWithoutWindowManager test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_paste_without_window_manager.moc"
