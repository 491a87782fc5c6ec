#include "TestMain.h"

#include "FakeNotificationServer.h"
#include "PrivateSessionBus.h"

#include "platform/notifications/DBusDesktopNotifications.h"

#include <QSignalSpy>

// The notification backend against a notification server on a bus of the test's own.
class TestDesktopNotifications : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void notificationReachesTheServer_data()
    {
        QTest::addColumn<QStringList>("capabilities");
        QTest::addColumn<QString>("body");
        const QString message = QStringLiteral("Transcription failed: <b>&</b> \"quoted\"");
        QTest::newRow("plain server") << QStringList {QStringLiteral("body")} << message;
        QTest::newRow("markup server") << QStringList {QStringLiteral("body"), QStringLiteral("body-markup")}
                                       << QStringLiteral("Transcription failed: &lt;b&gt;&amp;&lt;/b&gt; \"quoted\"");
    }

    void notificationReachesTheServer()
    {
        QFETCH(QStringList, capabilities);
        QFETCH(QString, body);
        PrivateSessionBus bus;
        QString error;
        QVERIFY2(bus.start(&error), qPrintable(error));
        FakeNotificationServer server(capabilities);
        QVERIFY2(server.registerOn(bus.connect(QStringLiteral("server")), &error), qPrintable(error));

        DBusDesktopNotifications notifications(bus.connect(QStringLiteral("app")));
        QSignalSpy received(&server, &FakeNotificationServer::received);
        QVERIFY(notifications.notify(
            QStringLiteral("Quillvane"), QStringLiteral("Transcription failed: <b>&</b> \"quoted\"")));
        QVERIFY(received.wait(10000));
        // A second one uses what the server said of itself.
        QVERIFY(notifications.notify(QStringLiteral("Quillvane"), QStringLiteral("Again")));
        QTRY_COMPARE_WITH_TIMEOUT(server.notifications().size(), 2, 10000);

        const FakeNotificationServer::Notification &first = server.notifications().first();
        QCOMPARE(first.appName, QStringLiteral("Quillvane"));
        QCOMPARE(first.summary, QStringLiteral("Quillvane"));
        QCOMPARE(first.body, body);
        QCOMPARE(first.hints.value(QStringLiteral("desktop-entry")).toString(), QStringLiteral("quillvane"));
        QCOMPARE(server.notifications().last().body, QStringLiteral("Again"));
    }

    void withoutAServerTheCallerIsTold()
    {
        PrivateSessionBus bus;
        QString error;
        QVERIFY2(bus.start(&error), qPrintable(error));
        DBusDesktopNotifications notifications(bus.connect(QStringLiteral("app")));
        QVERIFY(!notifications.notify(QStringLiteral("Quillvane"), QStringLiteral("nobody listens")));

        // Nor without a bus at all.
        DBusDesktopNotifications unconnected(QDBusConnection(QStringLiteral("not connected")));
        QVERIFY(!unconnected.notify(QStringLiteral("Quillvane"), QStringLiteral("nobody listens")));
    }
};

QUILLVANE_TEST_MAIN(TestDesktopNotifications)
#include "test_desktop_notifications.moc"
