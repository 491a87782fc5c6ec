#pragma once

#include "DesktopNotifications.h"

#include <QDBusConnection>
#include <QObject>

#include <memory>
#include <optional>

// Notifications through the freedesktop notification service (org.freedesktop.Notifications)
// on the session bus, as every Linux desktop and stand-alone servers such as dunst offer it.
// Every call on the bus is asynchronous: a notice is sent and its answer awaited on the event
// loop. The bus starts a server that is installed but not running; a notice counts as shown
// only once the server has answered that it took it. The server's capabilities are asked once,
// so that a message is escaped only where the server reads markup.
class DBusDesktopNotifications : public QObject, public DesktopNotifications
{
    Q_OBJECT
public:
    explicit DBusDesktopNotifications(QDBusConnection bus = QDBusConnection::sessionBus(), QObject *parent = nullptr);
    ~DBusDesktopNotifications() override;

    void notify(const QString &title, const QString &message, Answered answered) override;

private:
    struct Notice;

    void send(const std::shared_ptr<Notice> &notice);
    static void settle(const std::shared_ptr<Notice> &notice, bool shown);

    QDBusConnection m_bus;
    // Whether the server reads markup in the body; unknown until it has answered.
    std::optional<bool> m_bodyMarkup;
};
