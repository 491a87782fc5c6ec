#pragma once

#include <QDBusContext>
#include <QObject>
#include <QStringList>

// A StatusNotifier watcher with a host registered, on the session bus, as the panels of KDE
// Plasma and of GNOME with AppIndicator support offer them: applications that see it put their
// tray icon on the bus instead of into an X11 tray. It keeps the items that register and can
// click one the way a host does.
class FakeStatusNotifierWatcher : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isStatusNotifierHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ registeredStatusNotifierItems)
public:
    FakeStatusNotifierWatcher();
    ~FakeStatusNotifierWatcher() override;

    // Takes the watcher's and a host's names on the session bus. False when that fails.
    bool registerOnBus(QString *error);

    bool isStatusNotifierHostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    QStringList registeredStatusNotifierItems() const { return m_items; }

    // A left click of the host on `item` at the screen point (x, y): the item's Activate call,
    // sent without waiting for the answer.
    void activate(const QString &item, int x, int y);

public Q_SLOTS:
    void RegisterStatusNotifierItem(const QString &service);
    void RegisterStatusNotifierHost(const QString &service);

Q_SIGNALS:
    void StatusNotifierItemRegistered(const QString &service);
    void StatusNotifierItemUnregistered(const QString &service);
    void StatusNotifierHostRegistered();

private:
    QStringList m_items;
    bool m_registered = false;
};
