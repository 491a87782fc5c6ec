#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>

// A D-Bus bus daemon of the test's own, so that a service the test plays (a notification
// server) never meets the session's or another test's. Stopped when the object goes.
class PrivateSessionBus
{
public:
    PrivateSessionBus() = default;
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus &) = delete;
    PrivateSessionBus &operator=(const PrivateSessionBus &) = delete;

    // Starts the daemon. False with the reason in `error`.
    bool start(QString *error);
    QString address() const { return m_address; }
    // A new connection to the bus under the given connection name.
    QDBusConnection connect(const QString &name) const;

private:
    QProcess m_daemon;
    QString m_address;
    mutable QStringList m_names;
};
