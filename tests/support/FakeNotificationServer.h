#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <optional>

// A notification server (org.freedesktop.Notifications) on a D-Bus connection, as dunst or a
// desktop's own offers it: it keeps every notification it is sent, shows nothing. It can also
// refuse notifications with an error, or take them and never answer, as a server that hangs.
class FakeNotificationServer : public QObject, protected QDBusContext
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

    enum class Answer { shown, refused, none };

    explicit FakeNotificationServer(QStringList capabilities = {QStringLiteral("body")});
    ~FakeNotificationServer() override;

    // Takes the service's name on `bus`. False with the reason in `error`.
    bool registerOn(QDBusConnection bus, QString *error);

    const QList<Notification> &notifications() const { return m_notifications; }
    // How the server answers Notify from now on (and GetCapabilities, unless shown).
    void setAnswer(Answer answer) { m_answer = answer; }

public Q_SLOTS:
    uint Notify(const QString &appName, uint replacesId, const QString &appIcon, const QString &summary,
        const QString &body, const QStringList &actions, const QVariantMap &hints, int expireTimeout);
    QStringList GetCapabilities();
    void CloseNotification(uint id);
    QString GetServerInformation(QString &vendor, QString &version, QString &specVersion) const;

Q_SIGNALS:
    void NotificationClosed(uint id, uint reason);
    void received();

private:
    // False when the call is refused or left without an answer.
    bool answers();

    QStringList m_capabilities;
    Answer m_answer = Answer::shown;
    QList<QDBusMessage> m_unanswered;
    QList<Notification> m_notifications;
    std::optional<QDBusConnection> m_bus;
};
