#pragma once

#include <QDBusConnection>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A D-Bus bus daemon of the test's own, so that a service the test plays (a notification
// server) never meets the session's or another test's. The bus starts only the services the test
// names, never those the machine has installed (a notification daemon such as dunst). Stopped
// when the object goes.
class PrivateSessionBus
{
public:
    PrivateSessionBus() = default;
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus &) = delete;
    PrivateSessionBus &operator=(const PrivateSessionBus &) = delete;

    // Lets the bus run `command` (a service file's Exec line) when a message is sent to `name`,
    // as it starts an installed service. Call before start().
    void addService(const QString &name, const QString &command);
    // Starts the daemon. False with the reason in `error`.
    bool start(QString *error);
    QString address() const { return m_address; }
    // A new connection to the bus under the given connection name.
    QDBusConnection connect(const QString &name) const;

private:
    struct Service
    {
        QString name;
        QString command;
    };

    bool writeConfiguration(QString *error) const;

    QTemporaryDir m_folder;
    QList<Service> m_services;
    QProcess m_daemon;
    QString m_address;
    mutable QStringList m_names;
};
