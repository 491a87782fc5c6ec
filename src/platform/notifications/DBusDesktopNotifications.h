#pragma once

#include "DesktopNotifications.h"

#include <QDBusConnection>
#include <QObject>

#include <optional>

// Notifications through the freedesktop notification service (org.freedesktop.Notifications)
// on the session bus, as every Linux desktop and stand-alone servers such as dunst offer it.
// A server that is running or that the bus can start counts as there. The server's
// capabilities are asked once, so that a message is escaped only where the server reads markup.
class DBusDesktopNotifications : public QObject, public DesktopNotifications
{
    Q_OBJECT
public:
    explicit DBusDesktopNotifications(QDBusConnection bus = QDBusConnection::sessionBus(), QObject *parent = nullptr);

    bool notify(const QString &title, const QString &message) override;

private:
    bool serverExists() const;
    void send(const QString &title, const QString &message);

    QDBusConnection m_bus;
    // Whether the server reads markup in the body; unknown until it has answered.
    std::optional<bool> m_bodyMarkup;
};
