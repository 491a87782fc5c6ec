/*
 * Checks that the settings, history and onboarding windows, at a device pixel ratio of 2 under a
 * window manager, open at their fixed logical size and are never made fullscreen. Each data row
 * gives a window id and its expected logical size. The test opens that window through a
 * WindowRouter, waits until the window manager marks it focused, then reads its _NET_WM_STATE
 * atoms and geometry straight from the X server.
 */
#include "TestMain.h"

#include "SettingsFixture.h"

#include "app/windows/WindowRouter.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/XcbReply.h"

namespace {

// Turns each atom of the window's _NET_WM_STATE into its name; an atom whose name query fails is
// skipped, so the list can be shorter than the property.
QStringList netWmState(const QWidget *window)
{
    QStringList names;
    xcb_connection_t *connection = X11Connection::connection();
    for (const xcb_atom_t atom :
        X11Connection::atomListProperty(xcb_window_t(window->winId()), X11Connection::atom("_NET_WM_STATE"))) {
        const XcbReply<xcb_get_atom_name_reply_t> name(
            xcb_get_atom_name_reply(connection, xcb_get_atom_name(connection, atom), nullptr));
        if (name)
            names << QString::fromLatin1(xcb_get_atom_name_name(name.get()), xcb_get_atom_name_name_length(name.get()));
    }
    return names;
}

// The size of the window's X window, in device pixels.
QSize nativeSize(const QWidget *window)
{
    xcb_connection_t *connection = X11Connection::connection();
    const XcbReply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, xcb_window_t(window->winId())), nullptr));
    // A failed geometry query gives an invalid QSize, which then fails the comparison with the
    // doubled size.
    return geometry ? QSize(geometry->width, geometry->height) : QSize();
}

} // namespace

// The fixed-size windows at QT_SCALE_FACTOR=2 (set for this test) under jwm, on the session's
// 1920 × 1080 screen: each opens at its own size, never fullscreen.
class TestWindowsAtDoubleScale : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fixedWindowsKeepTheirSize_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QSize>("size");
        QTest::newRow("settings") << QString::fromLatin1(WindowRouter::settingsId) << QSize(700, 540);
        QTest::newRow("history") << QString::fromLatin1(WindowRouter::historyId) << QSize(480, 500);
        QTest::newRow("onboarding") << QString::fromLatin1(WindowRouter::onboardingId) << QSize(520, 540);
    }

    void fixedWindowsKeepTheirSize()
    {
        QFETCH(QString, id);
        QFETCH(QSize, size);
        QUILLVANE_REQUIRE(SessionFeature::windowManager);
        // The doubled native size checked at the end holds only at ratio 2, so the test stops here
        // if the scale is anything else.
        QCOMPARE(qApp->devicePixelRatio(), 2.0);
        SettingsFixture f;
        WindowRouter router;
        // Only settings gets the fixture's real view; history and onboarding are bare widgets, so
        // their fixed sizes must come from being opened through the router.
        if (id == QLatin1String(WindowRouter::settingsId))
            router.registerFactory(id, [&f] { return f.view().release(); });
        else
            router.registerFactory(id, [] { return new QWidget; });
        QWidget *window = router.openWindow(id);
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // The window manager has taken the window on and given it the focus.
        QTRY_VERIFY(netWmState(window).contains(QStringLiteral("_NET_WM_STATE_FOCUSED")));
        QVERIFY2(!netWmState(window).contains(QStringLiteral("_NET_WM_STATE_FULLSCREEN")),
            qPrintable(netWmState(window).join(QLatin1Char(' '))));
        QVERIFY(!window->windowState().testFlag(Qt::WindowFullScreen));
        QTRY_COMPARE(window->minimumSize(), size);
        QTRY_COMPARE(window->maximumSize(), size);
        QCOMPARE(window->size(), size);
        // For settings, 700 × 540 logical must be 1400 × 1080 device pixels on the server.
        QCOMPARE(nativeSize(window), size * 2);
    }
};

QUILLVANE_TEST_MAIN(TestWindowsAtDoubleScale)
#include "test_windows_at_double_scale.moc"
