/*
 * Tests the D-Bus notification backend against a fake notification server on a private session bus
 * that each test starts for itself, with a manual clock in scope so that timeouts fire only when
 * the test advances it. Each test starts the bus, registers the fake server on one connection and
 * builds the backend on another, so every call crosses the bus. It then checks that the callback
 * given to notify is called exactly once, with whether the notice was shown. The cases cover
 * escaping by server capability, unshown notices, a server that never answers, and the test
 * session's own bus.
 */
#include "TestMain.h"

#include "FakeNotificationServer.h"
#include "PrivateSessionBus.h"

#include "platform/clock/ManualClock.h"
#include "platform/notifications/DBusDesktopNotifications.h"

#include <QDBusConnectionInterface>
#include <QSignalSpy>

using namespace std::chrono_literals;

// The notification backend against a notification server on a bus of the test's own.
class TestDesktopNotifications : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void notificationReachesTheServer_data()
    {
        // Each row pairs the capabilities the fake server announces with the body it should
        // receive for the same message.
        QTest::addColumn<QStringList>("capabilities");
        QTest::addColumn<QString>("body");
        const QString message = QStringLiteral("Transcription failed: <b>&</b> \"quoted\"");
        QTest::newRow("plain server") << QStringList {QStringLiteral("body")} << message;
        // A server that announces body-markup gets the text escaped as entities: "<b>" arrives as
        // "&lt;b&gt;" and "&" as "&amp;", while the double quotes stay as they are.
        QTest::newRow("markup server") << QStringList {QStringLiteral("body"), QStringLiteral("body-markup")}
                                       << QStringLiteral("Transcription failed: &lt;b&gt;&amp;&lt;/b&gt; \"quoted\"");
    }

    void notificationReachesTheServer()
    {
        QFETCH(QStringList, capabilities);
        QFETCH(QString, body);
        ManualClock clock;
        ScopedClock scoped(clock);
        PrivateSessionBus bus;
        QString error;
        QVERIFY2(bus.start(&error), qPrintable(error));
        FakeNotificationServer server(capabilities);
        // The server uses its own connection, named apart from the backend's "app" connection, so
        // the notice goes through the bus rather than a direct call.
        QVERIFY2(server.registerOn(bus.connect(QStringLiteral("server")), &error), qPrintable(error));

        DBusDesktopNotifications notifications(bus.connect(QStringLiteral("app")));
        QList<bool> answers;
        QSignalSpy received(&server, &FakeNotificationServer::received);
        notifications.notify(QStringLiteral("Quillvane"), QStringLiteral("Transcription failed: <b>&</b> \"quoted\""),
            [&answers](bool shown) { answers.append(shown); });
        // Waiting until the first notice has arrived means the second is sent only after a full
        // round trip to the server.
        QVERIFY(received.wait(10000));
        // A second one uses what the server said of itself.
        notifications.notify(
            QStringLiteral("Quillvane"), QStringLiteral("Again"), [&answers](bool shown) { answers.append(shown); });
        QTRY_COMPARE_WITH_TIMEOUT(server.notifications().size(), 2, 10000);
        // Both answered as shown, once: nothing waits for an answer any more.
        QTRY_COMPARE_WITH_TIMEOUT(answers, (QList<bool> {true, true}), 10000);
        // No pending timer means no timeout is still armed for either notice.
        QTRY_COMPARE_WITH_TIMEOUT(clock.pendingTimers(), 0, 10000);
        // If a timeout had been left armed, moving the clock a minute would fire it and append a
        // third, false answer; the next check would catch that.
        clock.advance(1min);
        QCOMPARE(answers, (QList<bool> {true, true}));

        const FakeNotificationServer::Notification &first = server.notifications().first();
        QCOMPARE(first.appName, QStringLiteral("Quillvane"));
        QCOMPARE(first.summary, QStringLiteral("Quillvane"));
        QCOMPARE(first.body, body);
        // The desktop-entry hint carries the application's name in lower case, which lets the
        // server match the notice to its desktop file.
        QCOMPARE(first.hints.value(QStringLiteral("desktop-entry")).toString(), QStringLiteral("quillvane"));
        QCOMPARE(server.notifications().last().body, QStringLiteral("Again"));
    }

    // Each of these answers at once that the notice was not shown, so the caller can show it
    // another way; no clock needs to move.
    void aNoticeThatIsNotShownIsReported_data()
    {
        QTest::addColumn<QString>("desktop");
        QTest::newRow("no server") << QStringLiteral("no server");
        QTest::newRow("server refuses") << QStringLiteral("server refuses");
        QTest::newRow("installed server fails to start") << QStringLiteral("installed server fails to start");
        QTest::newRow("no bus") << QStringLiteral("no bus");
    }

    void aNoticeThatIsNotShownIsReported()
    {
        QFETCH(QString, desktop);
        ManualClock clock;
        ScopedClock scoped(clock);
        PrivateSessionBus bus;
        // Registers the standard notification name as activatable with /bin/false as its program,
        // so the bus tries to start it and the start fails.
        if (desktop == QLatin1String("installed server fails to start"))
            bus.addService(QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/bin/false"));
        QString error;
        QVERIFY2(bus.start(&error), qPrintable(error));
        // The server is built in every row but registered only when it should refuse; in the other
        // rows nobody owns the name.
        FakeNotificationServer server;
        if (desktop == QLatin1String("server refuses")) {
            server.setAnswer(FakeNotificationServer::Answer::refused);
            QVERIFY2(server.registerOn(bus.connect(QStringLiteral("server")), &error), qPrintable(error));
        }

        // A connection looked up by a name that was never opened is not connected, which stands
        // for having no session bus at all.
        DBusDesktopNotifications notifications(desktop == QLatin1String("no bus")
                ? QDBusConnection(QStringLiteral("not connected"))
                : bus.connect(QStringLiteral("app")));
        int unshown = 0;
        notifications.notify(QStringLiteral("Quillvane"), QStringLiteral("nobody shows this"),
            [&unshown](bool shown) { unshown += shown ? 0 : 1; });
        // The callback is not called inside notify itself; the answer comes later through the
        // event loop that QTRY runs.
        QCOMPARE(unshown, 0);
        // The long limit leaves room for the bus's failed attempt to start a service.
        QTRY_COMPARE_WITH_TIMEOUT(unshown, 1, 20000);
        // A minute of clock time must bring no second answer.
        clock.advance(1min);
        QCOMPARE(unshown, 1);
    }

    // A server that takes the notice and hangs: after five seconds the notice counts as not shown.
    void aNoticeTheServerNeverAnswersIsReportedAfterFiveSeconds()
    {
        ManualClock clock;
        ScopedClock scoped(clock);
        PrivateSessionBus bus;
        QString error;
        QVERIFY2(bus.start(&error), qPrintable(error));
        FakeNotificationServer server;
        QVERIFY2(server.registerOn(bus.connect(QStringLiteral("server")), &error), qPrintable(error));
        DBusDesktopNotifications notifications(bus.connect(QStringLiteral("app")));
        int unshown = 0;
        notifications.notify(
            QStringLiteral("Quillvane"), QStringLiteral("first"), [&unshown](bool shown) { unshown += shown ? 0 : 1; });
        // Waiting for the first notice's timers to clear keeps them from being counted against the
        // second.
        QTRY_COMPARE_WITH_TIMEOUT(clock.pendingTimers(), 0, 10000);

        // From now on the server accepts calls but never replies to them.
        server.setAnswer(FakeNotificationServer::Answer::none);
        QSignalSpy received(&server, &FakeNotificationServer::received);
        notifications.notify(QStringLiteral("Quillvane"), QStringLiteral("second"),
            [&unshown](bool shown) { unshown += shown ? 0 : 1; });
        // The notice has arrived, so its five-second timer is already running before the clock
        // moves.
        QVERIFY(received.wait(10000));
        clock.advance(4999ms);
        QCOMPARE(unshown, 0);
        // 4999 ms plus 1 ms reaches exactly 5000 ms, which is when the notice counts as not shown.
        clock.advance(1ms);
        QCOMPARE(unshown, 1);
    }

    // The test session's bus starts none of the machine's services (a notification daemon
    // installed on it would take every test's notices), and its accessibility bus still runs.
    void theTestSessionsBusStartsNoServiceOfTheMachine()
    {
        if (!insideTestSession())
            QSKIP("only the test session's own bus (run inside scripts/test-session)");
        QUILLVANE_REQUIRE(SessionFeature::accessibilityBus);
        QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
        QVERIFY(bus);
        const QDBusReply<QStringList> activatable = bus->activatableServiceNames();
        QVERIFY2(activatable.isValid(), qPrintable(activatable.error().message()));
        // The bus's own name is the only activatable one, so none of the machine's service files
        // were loaded.
        QCOMPARE(activatable.value(), QStringList {QStringLiteral("org.freedesktop.DBus")});
        QVERIFY(!bus->isServiceRegistered(QStringLiteral("org.freedesktop.Notifications")));
    }
};

QUILLVANE_TEST_MAIN(TestDesktopNotifications)
#include "test_desktop_notifications.moc"
