#include "TestMain.h"

#include "SettingsFixture.h"
#include "WindowManagerTools.h"

#include "X11Sync.h"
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

using namespace WindowManagerTools;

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

        requestState(settings, "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ");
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
