/*
 * Plays a desktop's StatusNotifier watcher and host on the session bus. registerOnBus() exports
 * this object with its slots, signals and properties, then takes the watcher's name and a host
 * name built from this process's pid. Items that call RegisterStatusNotifierItem are kept in
 * m_items, which the property and registeredStatusNotifierItems() expose, and activate() sends
 * Activate to one of them. The destructor releases the names and the object only after a
 * registration that completed.
 */
#include "FakeStatusNotifierWatcher.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>

namespace {

const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");

QString hostService()
{
    // The pid keeps the host name apart per test process, as in org.kde.StatusNotifierHost-1234
    // for pid 1234.
    return QStringLiteral("org.kde.StatusNotifierHost-%1").arg(QCoreApplication::applicationPid());
}

} // namespace

FakeStatusNotifierWatcher::FakeStatusNotifierWatcher() = default;

FakeStatusNotifierWatcher::~FakeStatusNotifierWatcher()
{
    if (!m_registered)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterObject(watcherPath);
    bus.unregisterService(watcherService);
    bus.unregisterService(hostService());
}

bool FakeStatusNotifierWatcher::registerOnBus(QString *error)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        *error = QStringLiteral("no session bus");
        return false;
    }
    if (!bus.registerObject(watcherPath, this,
            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals
                | QDBusConnection::ExportAllProperties)) {
        *error = QStringLiteral("could not export the watcher: ") + bus.lastError().message();
        return false;
    }
    // The object is exported before the names are taken. When a name cannot be taken, the export
    // is withdrawn again.
    if (!bus.registerService(watcherService) || !bus.registerService(hostService())) {
        *error = QStringLiteral("could not take the watcher's name: ") + bus.lastError().message();
        bus.unregisterObject(watcherPath);
        return false;
    }
    m_registered = true;
    return true;
}

void FakeStatusNotifierWatcher::RegisterStatusNotifierItem(const QString &service)
{
    // An item names itself by its bus name, or by its object path on the caller's connection.
    QString item = service;
    // message() is valid only inside a bus call, hence the calledFromDBus() check. A caller with
    // the unique name ":1.42" that passes "/StatusNotifierItem" is recorded as ":1.42".
    if (service.startsWith(QLatin1Char('/')) && calledFromDBus())
        item = message().service();
    // A repeated registration adds no second entry but still emits the signal.
    if (!m_items.contains(item))
        m_items.append(item);
    Q_EMIT StatusNotifierItemRegistered(item);
}

void FakeStatusNotifierWatcher::RegisterStatusNotifierHost(const QString &)
{
    // The host's name is ignored: a host counts as registered from the start.
    Q_EMIT StatusNotifierHostRegistered();
}

void FakeStatusNotifierWatcher::activate(const QString &item, int x, int y)
{
    // The item string is used as the bus service, with the object path fixed at
    // /StatusNotifierItem.
    QDBusMessage call = QDBusMessage::createMethodCall(item, QStringLiteral("/StatusNotifierItem"),
        QStringLiteral("org.kde.StatusNotifierItem"), QStringLiteral("Activate"));
    call << x << y;
    // The reply is not awaited, and callers watch for the menu window instead.
    QDBusConnection::sessionBus().asyncCall(call);
}
