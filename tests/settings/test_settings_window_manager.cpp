#include "TestMain.h"

#include "SettingsFixture.h"

#include "X11Sync.h"
#include "app/windows/WindowLevel.h"
#include "app/windows/WindowRouter.h"
#include "platform/floating/FloatingWindows.h"
#include "platform/settings/SettingsStore.h"
#include "platform/updater/Updater.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/XcbReply.h"

#include <QAbstractButton>
#include <QDesktopServices>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>

namespace {

// The root's children from bottom to top: the X server's own stacking order. (jwm lists
// _NET_CLIENT_LIST_STACKING layer by layer but each layer from its top down.)
QList<xcb_window_t> rootStacking()
{
    xcb_connection_t *connection = X11Connection::connection();
    const XcbReply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, X11Connection::rootWindow()), nullptr));
    if (!tree)
        return {};
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    return QList<xcb_window_t>(children, children + xcb_query_tree_children_length(tree.get()));
}

// Where the window manager's frame around `window` lies in the root's stacking order; -1 while
// the window is not framed yet.
qsizetype stackingIndex(const QWidget *window)
{
    xcb_connection_t *connection = X11Connection::connection();
    xcb_window_t current = xcb_window_t(window->winId());
    for (int depth = 0; depth < 8; ++depth) {
        const XcbReply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(connection, xcb_query_tree(connection, current), nullptr));
        if (!tree)
            return -1;
        if (tree->parent == X11Connection::rootWindow())
            return depth == 0 ? -1 : rootStacking().indexOf(current);
        current = tree->parent;
    }
    return -1;
}

QMessageBox *shownBox(const QString &title)
{
    for (QWidget *widget : QApplication::allWidgets()) {
        auto *box = qobject_cast<QMessageBox *>(widget);
        if (box && box->windowTitle() == title && box->isVisible())
            return box;
    }
    return nullptr;
}

// How many lines `label`'s text takes at its width.
int shownLines(const QLabel *label)
{
    const QFontMetrics metrics(label->font());
    const QRect needed
        = metrics.boundingRect(QRect(0, 0, label->contentsRect().width(), 100000), Qt::TextWordWrap, label->text());
    return qRound(double(needed.height()) / metrics.lineSpacing());
}

// The window manager's frame around `window` as the X server has it now. QWidget::frameGeometry()
// keeps the margins read at the window's last move or resize, which may have come before the
// frame did: the window manager can frame a window without moving or resizing it again.
QMargins frameMargins(const QWidget *window)
{
    const QWindow *handle = window->windowHandle();
    return handle ? handle->frameMargins() : QMargins();
}

// The _NET_WM_STATE atoms of `window`.
QList<xcb_atom_t> windowState(const QWidget *window)
{
    return X11Connection::atomListProperty(xcb_window_t(window->winId()), X11Connection::atom("_NET_WM_STATE"));
}

// The client window's size as the X server has it.
QSize serverSize(const QWidget *window)
{
    xcb_connection_t *connection = X11Connection::connection();
    const XcbReply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, xcb_window_t(window->winId())), nullptr));
    return geometry ? QSize(geometry->width, geometry->height) : QSize();
}

// Asks the window manager, as a pager or a title-bar button would, to maximize `window`.
void requestMaximize(const QWidget *window)
{
    xcb_client_message_event_t event {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = xcb_window_t(window->winId());
    event.type = X11Connection::atom("_NET_WM_STATE");
    event.data.data32[0] = 1; // add
    event.data.data32[1] = X11Connection::atom("_NET_WM_STATE_MAXIMIZED_VERT");
    event.data.data32[2] = X11Connection::atom("_NET_WM_STATE_MAXIMIZED_HORZ");
    event.data.data32[3] = 2; // from a pager: the user's own request
    xcb_send_event(X11Connection::connection(), false, X11Connection::rootWindow(),
        XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
        reinterpret_cast<const char *>(&event));
    xcb_flush(X11Connection::connection());
}

// Opens the settings window on `tab` through `router`, as the tray does.
QWidget *openSettingsWindow(WindowRouter &router, SettingsFixture &f, SettingsTab tab)
{
    router.registerFactory(QString::fromLatin1(WindowRouter::settingsId), [&f, tab] { return f.view(tab).release(); });
    return router.openWindow(QString::fromLatin1(WindowRouter::settingsId));
}

// Stands in for the browser: maps a window of its own for every address it is handed.
class BrowserStandIn : public QObject
{
    Q_OBJECT
public:
    BrowserStandIn()
    {
        for (const char *scheme : {"http", "https", "mailto"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
    }
    ~BrowserStandIn() override
    {
        for (const char *scheme : {"http", "https", "mailto"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    Q_INVOKABLE void open(const QUrl &url)
    {
        window = std::make_unique<QWidget>();
        window->setWindowTitle(url.toString());
        window->resize(420, 320);
        window->show();
    }

    std::unique_ptr<QWidget> window;
};

} // namespace

// The settings window and its dialogs under a real window manager (jwm of the test session).
class TestSettingsWindowManager : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The settings window floats above ordinary windows; the result of "Check for Updates" opens
    // above it, not underneath where the user can neither read it nor press OK.
    void updateResultOpensAboveTheSettingsWindow()
    {
        QUILLVANE_REQUIRE(SessionFeature::windowManager);
        SettingsFixture f;
        // Nothing listens there: the check fails at once and shows why.
        SettingsStore::setString(
            QString::fromLatin1(Updater::feedURLKey), QStringLiteral("http://127.0.0.1:9/appcast.xml"));
        auto updater = std::make_shared<Updater>(nullptr, [](const QUrl &) { return true; });
        f.appState.setUpdater(updater);
        WindowRouter router;
        QWidget *settings = openSettingsWindow(router, f, SettingsTab::about);
        QVERIFY(settings);
        QVERIFY(QTest::qWaitForWindowExposed(settings));
        QTRY_VERIFY(isFloating(settings));
        QTRY_VERIFY(stackingIndex(settings) >= 0);

        QSignalSpy finished(updater.get(), &Updater::checkFinished);
        settings->findChild<QAbstractButton *>(QStringLiteral("Check for Updates"))->click();
        QVERIFY(finished.wait(10000));
        QMessageBox *box = nullptr;
        QTRY_VERIFY((box = shownBox(QStringLiteral("Software Update"))));
        QVERIFY(QTest::qWaitForWindowExposed(box));
        QTRY_VERIFY(stackingIndex(box) >= 0);
        QTRY_VERIFY2(stackingIndex(box) > stackingIndex(settings),
            qPrintable(
                QStringLiteral("box at %1, settings at %2").arg(stackingIndex(box)).arg(stackingIndex(settings))));
        // The settings window stays usable while the answer is up.
        QVERIFY(!box->isModal());
        box->close();
    }

    // What a button opens in another application comes up in front of the floating settings
    // window; once the user is back in the settings window, it floats above again.
    void whatALinkOpensComesUpInFrontOfTheSettingsWindow()
    {
        QUILLVANE_REQUIRE(SessionFeature::windowManager);
        SettingsFixture f;
        BrowserStandIn browser;
        WindowRouter router;
        QWidget *settings = openSettingsWindow(router, f, SettingsTab::about);
        QVERIFY(settings);
        QVERIFY(QTest::qWaitForWindowExposed(settings));
        QTRY_VERIFY(isFloating(settings));
        QTRY_VERIFY(stackingIndex(settings) >= 0);
        const xcb_atom_t above = X11Connection::atom("_NET_WM_STATE_ABOVE");
        QTRY_VERIFY(windowState(settings).contains(above));
        // The user clicks in the window, so the focus is there: focus arriving after the click
        // would count as coming back to it from elsewhere and float it above the browser again.
        QTRY_VERIFY(settings->isActiveWindow());

        settings->findChild<QAbstractButton *>(QStringLiteral("Website"))->click();
        QTRY_VERIFY(browser.window);
        QVERIFY(QTest::qWaitForWindowExposed(browser.window.get()));
        QTRY_VERIFY(stackingIndex(browser.window.get()) >= 0);
        QVERIFY(X11Sync::windowManagerCaughtUp());
        QTRY_VERIFY2(stackingIndex(browser.window.get()) > stackingIndex(settings),
            qPrintable(QStringLiteral("browser at %1, settings at %2")
                           .arg(stackingIndex(browser.window.get()))
                           .arg(stackingIndex(settings))));
        QVERIFY(!windowState(settings).contains(above));

        // The user works in the browser, then comes back to the settings window.
        browser.window->activateWindow();
        QTRY_VERIFY(browser.window->isActiveWindow());
        settings->activateWindow();
        QTRY_VERIFY(settings->isActiveWindow());
        QTRY_VERIFY(windowState(settings).contains(above));
        QVERIFY(FloatingWindows::keepsAbove(settings));
        QTRY_VERIFY(stackingIndex(settings) > stackingIndex(browser.window.get()));

        // Going to one of its own dialogs is no coming back (the release page opened from the
        // update's answer stays in front when the answer closes).
        FloatingWindows::makeRoomForAnotherApplication();
        QTRY_VERIFY(!windowState(settings).contains(above));
        auto *dialog = new QMessageBox(QMessageBox::Information, QStringLiteral("Software Update"),
            QStringLiteral("A dialog of the settings window"), QMessageBox::Ok, settings);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setWindowModality(Qt::NonModal);
        dialog->show();
        QTRY_VERIFY(dialog->isActiveWindow());
        settings->activateWindow();
        QTRY_VERIFY(settings->isActiveWindow());
        QVERIFY(X11Sync::dispatchEarlierEvents());
        QVERIFY(!FloatingWindows::keepsAbove(settings));
        dialog->close();

        // Opening the settings again (from the tray) brings it back above at once.
        QCOMPARE(router.openWindow(QString::fromLatin1(WindowRouter::settingsId)), settings);
        QVERIFY(FloatingWindows::keepsAbove(settings));
        QTRY_VERIFY(windowState(settings).contains(above));
        settings->close();
    }

    // The settings window has one size: a request to maximize it (jwm's title-bar button) neither
    // grows nor shrinks it.
    void aMaximizeRequestKeepsTheSettingsWindowSize()
    {
        QUILLVANE_REQUIRE(SessionFeature::windowManager);
        SettingsFixture f;
        WindowRouter router;
        QWidget *settings = openSettingsWindow(router, f, SettingsTab::general);
        QVERIFY(settings);
        QVERIFY(QTest::qWaitForWindowExposed(settings));
        QTRY_VERIFY(stackingIndex(settings) >= 0);
        QTRY_COMPARE(serverSize(settings), QSize(700, 540));

        requestMaximize(settings);
        QVERIFY(X11Sync::windowManagerCaughtUp());
        QVERIFY(X11Sync::dispatchEarlierEvents());
        QVERIFY(X11Sync::windowManagerCaughtUp());
        QVERIFY(X11Sync::dispatchEarlierEvents());
        QCOMPARE(serverSize(settings), QSize(700, 540));
        QCOMPARE(settings->size(), QSize(700, 540));
        QVERIFY(!settings->isMaximized());
        settings->close();
    }

    // The "Clear All History?" question is wide enough for its title in the title bar and for its
    // explanation on a line or two.
    void clearAlertHasRoomForItsTitle()
    {
        QUILLVANE_REQUIRE(SessionFeature::windowManager);
        SettingsFixture f;
        f.addRecord(QStringLiteral("one"));
        auto view = f.view(SettingsTab::history);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        view->findChild<QPushButton *>(QStringLiteral("clearAllButton"))->click();
        auto *alert = view->findChild<QMessageBox *>(QStringLiteral("clearAlert"));
        QVERIFY(alert);
        QVERIFY(QTest::qWaitForWindowExposed(alert));
        // The window manager has framed it: its title bar sits above the client area.
        QTRY_VERIFY(frameMargins(alert).top() > 0);
        const int titleBar = frameMargins(alert).top();
        const int frameWidth = alert->width() + frameMargins(alert).left() + frameMargins(alert).right();

        // jwm draws titles in Sans 12 pt bold, beside a menu icon and up to three buttons, each
        // as wide as the bar is high.
        QFont titleFont(QStringLiteral("Sans"));
        titleFont.setPointSize(12);
        titleFont.setBold(true);
        const int titleWidth = QFontMetrics(titleFont).horizontalAdvance(alert->windowTitle());
        QVERIFY2(frameWidth >= titleWidth + 4 * titleBar,
            qPrintable(QStringLiteral("%1 px wide for a title of %2 px").arg(frameWidth).arg(titleWidth)));

        auto *informative = alert->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel"));
        QVERIFY(informative);
        QCOMPARE(informative->text(), QStringLiteral("This action cannot be undone."));
        QVERIFY2(shownLines(informative) <= 2, qPrintable(QString::number(shownLines(informative))));
        alert->close();
    }
};

QUILLVANE_TEST_MAIN(TestSettingsWindowManager)
#include "test_settings_window_manager.moc"
