#include "DBusDesktopNotifications.h"

#include "platform/logging/Logger.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString objectPath = QStringLiteral("/org/freedesktop/Notifications");
const QString interfaceName = QStringLiteral("org.freedesktop.Notifications");

// The body markup of the notification specification is a small XML subset: these three
// characters would start or break it.
QString escapedMarkup(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('&'))
            escaped += QStringLiteral("&amp;");
        else if (c == QLatin1Char('<'))
            escaped += QStringLiteral("&lt;");
        else if (c == QLatin1Char('>'))
            escaped += QStringLiteral("&gt;");
        else
            escaped += c;
    }
    return escaped;
}

} // namespace

DBusDesktopNotifications::DBusDesktopNotifications(QDBusConnection bus, QObject *parent)
    : QObject(parent)
    , m_bus(std::move(bus))
{ }

bool DBusDesktopNotifications::serverExists() const
{
    if (!m_bus.isConnected())
        return false;
    const QDBusConnectionInterface *bus = m_bus.interface();
    if (!bus)
        return false;
    if (bus->isServiceRegistered(service))
        return true;
    const QDBusReply<QStringList> activatable = bus->activatableServiceNames();
    return activatable.isValid() && activatable.value().contains(service);
}

bool DBusDesktopNotifications::notify(const QString &title, const QString &message)
{
    if (!serverExists())
        return false;
    if (m_bodyMarkup) {
        send(title, message);
        return true;
    }
    const QDBusMessage ask
        = QDBusMessage::createMethodCall(service, objectPath, interfaceName, QStringLiteral("GetCapabilities"));
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(ask), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, title, message](QDBusPendingCallWatcher *call) {
        call->deleteLater();
        const QDBusPendingReply<QStringList> capabilities = *call;
        if (!m_bodyMarkup)
            m_bodyMarkup = !capabilities.isError() && capabilities.value().contains(QStringLiteral("body-markup"));
        send(title, message);
    });
    return true;
}

void DBusDesktopNotifications::send(const QString &title, const QString &message)
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, objectPath, interfaceName, QStringLiteral("Notify"));
    const QVariantMap hints {{QStringLiteral("desktop-entry"), QStringLiteral("quillvane")},
        {QStringLiteral("urgency"), QVariant::fromValue(uchar(1))}};
    call << QStringLiteral("Quillvane") << uint(0) << QStringLiteral("dialog-warning") << title
         << (m_bodyMarkup.value_or(false) ? escapedMarkup(message) : message) << QStringList() << hints << int(-1);
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [](QDBusPendingCallWatcher *sent) {
        sent->deleteLater();
        const QDBusPendingReply<uint> reply = *sent;
        if (reply.isError())
            Logger::log(QStringLiteral("[Notifications] ⚠️ The notification could not be shown: ")
                + reply.error().message());
    });
}
