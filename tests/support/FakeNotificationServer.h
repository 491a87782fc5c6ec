#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <optional>

// A notification server (org.freedesktop.Notifications) on a D-Bus connection, as dunst or a
// desktop's own offers it: it keeps every notification it is sent, shows nothing.
class FakeNotificationServer : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Notification
    {
        QString appName;
        QString icon;
        QString summary;
        QString body;
        QVariantMap hints;
    };

    explicit FakeNotificationServer(QStringList capabilities = {QStringLiteral("body")});
    ~FakeNotificationServer() override;

    // Takes the service's name on `bus`. False with the reason in `error`.
    bool registerOn(QDBusConnection bus, QString *error);

    const QList<Notification> &notifications() const { return m_notifications; }

public Q_SLOTS:
    uint Notify(const QString &appName, uint replacesId, const QString &appIcon, const QString &summary,
        const QString &body, const QStringList &actions, const QVariantMap &hints, int expireTimeout);
    QStringList GetCapabilities() const { return m_capabilities; }
    void CloseNotification(uint id);
    QString GetServerInformation(QString &vendor, QString &version, QString &specVersion) const;

Q_SIGNALS:
    void NotificationClosed(uint id, uint reason);
    void received();

private:
    QStringList m_capabilities;
    QList<Notification> m_notifications;
    std::optional<QDBusConnection> m_bus;
};
