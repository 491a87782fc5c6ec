#include "TestMain.h"

#include "SettingsFixture.h"

#include "app/windows/WindowLevel.h"
#include "app/windows/WindowRouter.h"
#include "platform/settings/SettingsStore.h"
#include "platform/updater/Updater.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/XcbReply.h"

#include <QAbstractButton>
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
        router.registerFactory(
            QString::fromLatin1(WindowRouter::settingsId), [&f] { return f.view(SettingsTab::about).release(); });
        QWidget *settings = router.openWindow(QString::fromLatin1(WindowRouter::settingsId));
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
        QTRY_VERIFY(alert->geometry().top() > alert->frameGeometry().top());
        const int titleBar = alert->geometry().top() - alert->frameGeometry().top();

        // jwm draws titles in Sans 12 pt bold, beside a menu icon and up to three buttons, each
        // as wide as the bar is high.
        QFont titleFont(QStringLiteral("Sans"));
        titleFont.setPointSize(12);
        titleFont.setBold(true);
        const int titleWidth = QFontMetrics(titleFont).horizontalAdvance(alert->windowTitle());
        QVERIFY2(alert->frameGeometry().width() >= titleWidth + 4 * titleBar,
            qPrintable(
                QStringLiteral("%1 px wide for a title of %2 px").arg(alert->frameGeometry().width()).arg(titleWidth)));

        auto *informative = alert->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel"));
        QVERIFY(informative);
        QCOMPARE(informative->text(), QStringLiteral("This action cannot be undone."));
        QVERIFY2(shownLines(informative) <= 2, qPrintable(QString::number(shownLines(informative))));
        alert->close();
    }
};

QUILLVANE_TEST_MAIN(TestSettingsWindowManager)
#include "test_settings_window_manager.moc"
