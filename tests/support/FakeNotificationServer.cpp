/*
 * Stands in for the desktop notification service on a D-Bus connection, recording each Notify call
 * and letting a test choose whether calls are answered, refused with an error, or left pending.
 * registerOn exports the object, then claims the well-known name; the destructor undoes both only
 * if registration succeeded. Every call passes through answers(), which picks the reply from
 * m_answer.
 */
#include "FakeNotificationServer.h"

#include <QDBusConnectionInterface>
#include <QDBusError>

namespace {

const QString serviceName = QStringLiteral("org.freedesktop.Notifications");
const QString objectPath = QStringLiteral("/org/freedesktop/Notifications");

} // namespace

FakeNotificationServer::FakeNotificationServer(QStringList capabilities)
    : m_capabilities(std::move(capabilities))
{ }

FakeNotificationServer::~FakeNotificationServer()
{
    if (m_bus) {
        m_bus->unregisterObject(objectPath);
        m_bus->unregisterService(serviceName);
    }
}

bool FakeNotificationServer::registerOn(QDBusConnection bus, QString *error)
{
    if (!bus.isConnected()) {
        *error = QStringLiteral("no D-Bus connection: ") + bus.lastError().message();
        return false;
    }
    if (!bus.registerObject(objectPath, this, QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals)) {
        *error = QStringLiteral("cannot export the notification server: ") + bus.lastError().message();
        return false;
    }
    if (!bus.registerService(serviceName)) {
        // The name could not be taken, so the exported object is withdrawn; m_bus stays unset and
        // the destructor then has nothing to undo.
        bus.unregisterObject(objectPath);
        *error = QStringLiteral("cannot take the name %1: %2").arg(serviceName, bus.lastError().message());
        return false;
    }
    m_bus = bus;
    return true;
}

bool FakeNotificationServer::answers()
{
    switch (m_answer) {
    case Answer::shown:
        return true;
    case Answer::refused:
        sendErrorReply(QStringLiteral("org.freedesktop.Notifications.Error.Refused"),
            QStringLiteral("The notification was refused."));
        return false;
    case Answer::none:
        // With a delayed reply the slot's return value is discarded, so the caller keeps waiting
        // on the stored message.
        setDelayedReply(true);
        m_unanswered.append(message());
        return false;
    }
    return false;
}

QStringList FakeNotificationServer::GetCapabilities()
{
    if (!answers())
        return {};
    return m_capabilities;
}

uint FakeNotificationServer::Notify(const QString &appName, uint, const QString &appIcon, const QString &summary,
    const QString &body, const QStringList &, const QVariantMap &hints, int)
{
    // Recorded and announced before the answer is chosen, so refused or pending calls are still
    // seen.
    m_notifications.append({appName, appIcon, summary, body, hints});
    Q_EMIT received();
    if (!answers())
        return 0;
    // The id is the count of recorded notifications, so the first is 1.
    return uint(m_notifications.size());
}

void FakeNotificationServer::CloseNotification(uint id)
{
    // Reason 3 means closed by a call to CloseNotification.
    Q_EMIT NotificationClosed(id, 3);
}

QString FakeNotificationServer::GetServerInformation(QString &vendor, QString &version, QString &specVersion) const
{
    vendor = QStringLiteral("Quillvane tests");
    version = QStringLiteral("1");
    specVersion = QStringLiteral("1.2");
    return QStringLiteral("fake-notification-server");
}
