#include "TestSession.h"

#include "PrivateXServerTestMain.h"
#include "SettingsFixture.h"
#include "WindowManagerTools.h"
#include "X11Sync.h"

#include "app/traymenu/TrayMenu.h"
#include "app/windows/ReleasePageOpener.h"
#include "app/windows/WindowRouter.h"
#include "historywindow/HistoryView.h"
#include "onboarding/OnboardingView.h"
#include "platform/filemanager/DBusFileManager.h"
#include "platform/floating/DesktopOpener.h"
#include "platform/floating/FloatingWindows.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/XcbReply.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <optional>

using namespace WindowManagerTools;

namespace {

// The name the running window manager gives itself (_NET_WM_NAME of its check window); empty
// while none runs.
QString runningWindowManager()
{
    const auto check = X11Connection::cardinalProperty(
        X11Connection::rootWindow(), X11Connection::atom("_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW);
    if (!check)
        return {};
    return QString::fromUtf8(
        X11Connection::byteProperty(*check, X11Connection::atom("_NET_WM_NAME"), X11Connection::atom("UTF8_STRING")));
}

// Whether a client redirects the root's map and configure requests to itself: a window manager
// manages the screen.
bool rootIsManaged()
{
    xcb_connection_t *connection = X11Connection::connection();
    const XcbReply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, X11Connection::rootWindow()), nullptr));
    return attributes && (attributes->all_event_masks & XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT);
}

// Whether the window manager's event loop runs: it answers a frame-extents request for a window
// of ours. (openbox drops what it is sent while it starts, after it took the screen over.)
bool windowManagerAnswers()
{
    xcb_connection_t *connection = X11Connection::connection();
    const xcb_window_t window = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, X11Connection::rootWindow(), 0, 0, 1, 1, 0,
        XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    const auto destroy = qScopeGuard([&] {
        xcb_destroy_window(connection, window);
        xcb_flush(connection);
    });
    xcb_client_message_event_t request {};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = window;
    request.type = X11Connection::atom("_NET_REQUEST_FRAME_EXTENTS");
    xcb_send_event(connection, 0, X11Connection::rootWindow(),
        XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
        reinterpret_cast<const char *>(&request));
    xcb_flush(connection);
    return QTest::qWaitFor(
        [&] {
            return X11Connection::cardinalProperty(window, X11Connection::atom("_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL)
                .has_value();
        },
        500);
}

// One window manager at a time on the test's own X server; each start replaces the one before.
class WindowManager
{
public:
    ~WindowManager() { stop(); }

    bool start(const QString &program)
    {
        if (m_program == program && m_process.state() == QProcess::Running)
            return true;
        stop();
        m_program = program;
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.start(program, {});
        if (!m_process.waitForStarted(10000))
            return false;
        return QTest::qWaitFor(
            [&] {
                return m_process.state() == QProcess::Running && rootIsManaged()
                    && runningWindowManager().contains(program, Qt::CaseInsensitive) && windowManagerAnswers();
            },
            20000);
    }

private:
    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
        // The server lets the next one in once it has seen this one go.
        if (!QTest::qWaitFor([] { return !rootIsManaged(); }, 20000))
            qWarning("the root window is still managed after %s ended", qPrintable(m_program));
    }

    QString m_program;
    QProcess m_process;
};

// While it lives, the programs this process starts are searched in `folder` only, and no
// browser is named in the environment: the desktop has nothing to open an address with.
class SearchPathOnly
{
public:
    explicit SearchPathOnly(const QString &folder)
        : m_path(qgetenv("PATH"))
        , m_browser(qgetenv("BROWSER"))
        , m_defaultBrowser(qgetenv("DEFAULT_BROWSER"))
    {
        qputenv("PATH", folder.toLocal8Bit());
        qunsetenv("BROWSER");
        qunsetenv("DEFAULT_BROWSER");
    }
    ~SearchPathOnly()
    {
        qputenv("PATH", m_path);
        if (!m_browser.isEmpty())
            qputenv("BROWSER", m_browser);
        if (!m_defaultBrowser.isEmpty())
            qputenv("DEFAULT_BROWSER", m_defaultBrowser);
    }
    SearchPathOnly(const SearchPathOnly &) = delete;
    SearchPathOnly &operator=(const SearchPathOnly &) = delete;

private:
    QByteArray m_path;
    QByteArray m_browser;
    QByteArray m_defaultBrowser;
};

bool waitUntilSettled()
{
    return X11Sync::windowManagerCaughtUp() && X11Sync::dispatchEarlierEvents() && X11Sync::windowManagerCaughtUp()
        && X11Sync::dispatchEarlierEvents();
}

void addWindowManagerRows()
{
    QTest::addColumn<QString>("windowManager");
    for (const char *name : {"jwm", "openbox", "icewm"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

} // namespace

// The application's floating windows and what the user opens from them, under each window
// manager on an X server of the test's own.
class TestWindowsUnderWindowManagers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // What a button opens in another application comes up in front of the floating settings
    // window, and stays there; once the user is back in the settings window, it floats above again.
    void whatALinkOpensComesUpInFront_data() { addWindowManagerRows(); }
    void whatALinkOpensComesUpInFront()
    {
        QFETCH(QString, windowManager);
        QUILLVANE_REQUIRE_PROGRAM(windowManager);
        QVERIFY2(m_windowManager.start(windowManager), qPrintable(windowManager + QStringLiteral(" did not start")));
        SettingsFixture f;
        BrowserStandIn browser;
        WindowRouter router;
        QWidget *settings = openSettingsWindow(router, f, SettingsTab::about);
        QVERIFY(settings);
        QVERIFY(QTest::qWaitForWindowExposed(settings));
        QTRY_VERIFY(stackingIndex(settings) >= 0);
        const xcb_atom_t above = X11Connection::atom("_NET_WM_STATE_ABOVE");
        QTRY_VERIFY(windowState(settings).contains(above));
        // The user clicks in the window, so the focus is there.
        QTRY_VERIFY(settings->isActiveWindow());

        settings->findChild<QAbstractButton *>(QStringLiteral("Website"))->click();
        QTRY_VERIFY(browser.window);
        QVERIFY(QTest::qWaitForWindowExposed(browser.window.get()));
        QTRY_VERIFY(stackingIndex(browser.window.get()) >= 0);
        QVERIFY(waitUntilSettled());
        QTRY_VERIFY2(
            stackedAbove(browser.window.get(), settings), qPrintable(stackingText(browser.window.get(), settings)));
        // What the window manager does with the settings window afterwards leaves it so.
        QVERIFY(waitUntilSettled());
        QVERIFY2(
            stackedAbove(browser.window.get(), settings), qPrintable(stackingText(browser.window.get(), settings)));
        QVERIFY(!windowState(settings).contains(above));

        // The user works in the browser, then comes back to the settings window.
        browser.window->activateWindow();
        QTRY_VERIFY(browser.window->isActiveWindow());
        settings->activateWindow();
        QTRY_VERIFY(settings->isActiveWindow());
        QTRY_VERIFY(windowState(settings).contains(above));
        QVERIFY(FloatingWindows::keepsAbove(settings));
        QTRY_VERIFY2(
            stackedAbove(settings, browser.window.get()), qPrintable(stackingText(settings, browser.window.get())));
        settings->close();
    }

    // With nothing on the computer to open an address or a folder with, each button that hands
    // one over (About's links and mail buttons, the sidebar's logo, "Show in File Manager", an
    // update's release page) says so above the settings window, which stays above ordinary
    // windows; a window the user then opens from the tray comes up in front of it.
    void aButtonThatOpensNothingSaysSo_data()
    {
        QTest::addColumn<QString>("windowManager");
        QTest::addColumn<bool>("xdgOpen");
        QTest::newRow("jwm, no launcher") << QStringLiteral("jwm") << false;
        QTest::newRow("openbox, no launcher") << QStringLiteral("openbox") << false;
        QTest::newRow("icewm, no launcher") << QStringLiteral("icewm") << false;
        QTest::newRow("jwm, xdg-open finds no application") << QStringLiteral("jwm") << true;
    }
    void aButtonThatOpensNothingSaysSo()
    {
        QFETCH(QString, windowManager);
        QFETCH(bool, xdgOpen);
        QUILLVANE_REQUIRE_PROGRAM(windowManager);
        QVERIFY2(m_windowManager.start(windowManager), qPrintable(windowManager + QStringLiteral(" did not start")));
        QTemporaryDir programs;
        QVERIFY(programs.isValid());
        if (xdgOpen) {
            // xdg-open's answer when it knows no application for an address.
            QFile script(programs.filePath(QStringLiteral("xdg-open")));
            QVERIFY(script.open(QIODevice::WriteOnly));
            script.write("#!/bin/sh\nexit 3\n");
            script.close();
            QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        }
        std::optional<DesktopOpener::Launcher> launcher;
        if (xdgOpen)
            launcher.emplace();
        // The user's click, through the X server as the pointer gives it.
        QUILLVANE_REQUIRE_PROGRAM(QStringLiteral("xdotool"));
        const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        const SearchPathOnly noApplications(programs.path());

        SettingsFixture f;
        // The real file manager interface: nobody owns its name on the test's bus.
        f.appState.setPermissionsManager(std::make_shared<PermissionsManager>(
            PermissionsManager::Platform {f.microphone, f.trust, f.desktop, std::make_shared<DBusFileManager>()}));
        WindowRouter router;
        router.registerFactory(
            QString::fromLatin1(WindowRouter::historyId), [&f] { return new HistoryView(f.appState); });
        QWidget *settings = openSettingsWindow(router, f, SettingsTab::about);
        QVERIFY(settings);
        QVERIFY(QTest::qWaitForWindowExposed(settings));
        QTRY_VERIFY(stackingIndex(settings) >= 0);
        const xcb_atom_t above = X11Connection::atom("_NET_WM_STATE_ABOVE");
        QTRY_VERIFY(windowState(settings).contains(above));
        QTRY_VERIFY(settings->isActiveWindow());

        const auto expectMessageAfter
            = [&](const char *what, const std::function<void()> &action, const QString &title) {
                  action();
                  const char *button = what;
                  QMessageBox *box = nullptr;
                  QTRY_VERIFY2((box = shownBox(title)), button);
                  QVERIFY(QTest::qWaitForWindowExposed(box));
                  QVERIFY2(FloatingWindows::keepsAbove(settings), button);
                  QTRY_VERIFY2(stackedAbove(box, settings), qPrintable(stackingText(box, settings)));
                  box->close();
                  QTRY_VERIFY(!shownBox(title));
              };
        const auto expectMessage = [&](const char *button, const QString &title) {
            auto *clicked = settings->findChild<QAbstractButton *>(QString::fromLatin1(button));
            QVERIFY2(clicked && clicked->isVisible(), button);
            expectMessageAfter(
                button, [clicked] { clicked->click(); }, title);
        };
        for (const auto &[button, title] : {std::pair {"Website", "Website"}, std::pair {"logoButton", "Website"},
                 std::pair {"Report a Bug", "Mail"}, std::pair {"Contact Us", "Mail"}}) {
            expectMessage(button, QString::fromLatin1(title));
            if (QTest::currentTestFailed())
                return;
        }
        settings->findChild<QAbstractButton *>(QStringLiteral("sidebarRow_Permissions"))->click();
        QTRY_VERIFY(settings->findChild<QAbstractButton *>(QStringLiteral("showInFileManagerButton")));
        expectMessage("showInFileManagerButton", QStringLiteral("File Manager"));
        if (QTest::currentTestFailed())
            return;
        // The update's "Open Release Page".
        expectMessageAfter(
            "release page", [] { openReleasePage(QUrl(QStringLiteral("https://quillvane.org/releases"))); },
            QStringLiteral("Release Page"));
        if (QTest::currentTestFailed())
            return;
        QVERIFY(waitUntilSettled());
        QVERIFY(windowState(settings).contains(above));

        // Tray › History.
        TrayMenu tray(
            f.appState, TrayMenu::Actions {{}, {}, [&router](const QString &id) { router.openWindow(id); }, {}});
        QMenu *menu = tray.menu();
        menu->popup(settings->geometry().center());
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        QAction *historyItem = nullptr;
        for (QAction *action : menu->actions()) {
            if (action->text() == QStringLiteral("History"))
                historyItem = action;
        }
        QVERIFY(historyItem);
        const QPoint item = menu->mapToGlobal(menu->actionGeometry(historyItem).center());
        QCOMPARE(QProcess::execute(xdotool,
                     {QStringLiteral("mousemove"), QString::number(item.x()), QString::number(item.y()),
                         QStringLiteral("click"), QStringLiteral("1")}),
            0);
        QWidget *history = nullptr;
        QTRY_VERIFY((history = router.window(QString::fromLatin1(WindowRouter::historyId))));
        QVERIFY(QTest::qWaitForWindowExposed(history));
        QTRY_VERIFY(stackingIndex(history) >= 0);
        QVERIFY(waitUntilSettled());
        QTRY_VERIFY2(stackedAbove(history, settings), qPrintable(stackingText(history, settings)));
        QVERIFY(waitUntilSettled());
        QVERIFY2(stackedAbove(history, settings), qPrintable(stackingText(history, settings)));
        history->close();
        settings->close();
    }

    // The fixed-size windows stay as they are when the window manager is asked to make them
    // fullscreen (openbox offers that to every window).
    void aFixedSizeWindowIsNotMadeFullScreen_data()
    {
        QTest::addColumn<QString>("windowManager");
        QTest::addColumn<QString>("windowId");
        for (const char *manager : {"jwm", "icewm", "openbox"}) {
            for (const char *id : {WindowRouter::settingsId, WindowRouter::historyId, WindowRouter::onboardingId})
                QTest::addRow("%s, %s", manager, id) << QString::fromLatin1(manager) << QString::fromLatin1(id);
        }
    }
    void aFixedSizeWindowIsNotMadeFullScreen()
    {
        QFETCH(QString, windowManager);
        QFETCH(QString, windowId);
        QUILLVANE_REQUIRE_PROGRAM(windowManager);
        QVERIFY2(m_windowManager.start(windowManager), qPrintable(windowManager + QStringLiteral(" did not start")));
        SettingsFixture f;
        WindowRouter router;
        router.registerFactory(QString::fromLatin1(WindowRouter::settingsId), [&f] { return f.view().release(); });
        router.registerFactory(
            QString::fromLatin1(WindowRouter::historyId), [&f] { return new HistoryView(f.appState); });
        router.registerFactory(QString::fromLatin1(WindowRouter::onboardingId),
            [&f] { return new OnboardingView(f.appState, f.loginItem); });
        QWidget *window = router.openWindow(windowId);
        QVERIFY(window);
        const QSize size = WindowRouter::scene(windowId)->size;
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTRY_VERIFY(stackingIndex(window) >= 0);
        QTRY_COMPARE(serverSize(window), size);

        requestState(window, "_NET_WM_STATE_FULLSCREEN");
        QVERIFY(waitUntilSettled());
        const xcb_atom_t fullScreen = X11Connection::atom("_NET_WM_STATE_FULLSCREEN");
        QTRY_VERIFY(!windowState(window).contains(fullScreen));
        QVERIFY(waitUntilSettled());
        QVERIFY(!windowState(window).contains(fullScreen));
        QVERIFY(!window->isFullScreen());
        QCOMPARE(serverSize(window), size);
        // Framed again, not at the screen's corner without decorations.
        QTRY_VERIFY(window->windowHandle()->frameMargins().top() > 0);
        window->close();
    }

private:
    WindowManager m_windowManager;
};

QUILLVANE_TEST_MAIN_ON_PRIVATE_X_SERVER(TestWindowsUnderWindowManagers)

#include "test_windows_under_window_managers.moc"
