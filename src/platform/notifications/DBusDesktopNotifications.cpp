/*
 * Hands notices to the freedesktop notification server over D-Bus, each tracked by a shared Notice
 * that the server's reply and a deadline timer race to settle. notify reports failure through the
 * event loop when the bus is not connected. Otherwise it arms the deadline, then sends at once if
 * the server's markup support is known, or first asks GetCapabilities and sends from that reply.
 * send calls Notify, escaping the body only where the server reads markup. settle runs the
 * caller's callback once and cancels the timer.
 */
#include "DBusDesktopNotifications.h"

#include "platform/clock/Clock.h"
#include "platform/logging/Logger.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

#include <chrono>

using namespace std::chrono_literals;

namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString objectPath = QStringLiteral("/org/freedesktop/Notifications");
const QString interfaceName = QStringLiteral("org.freedesktop.Notifications");

// How long a notice waits for the server before the caller shows it another way. A running
// server answers within milliseconds, one that the bus starts first within a second or so.
constexpr Clock::Duration answerDeadline = 5s;

// The body markup of the notification specification is a small XML subset: these three
// characters would start or break it.
QString escapedMarkup(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        // For example "a<b" becomes "a&lt;b"; other characters are copied unchanged.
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

// One notice on its way: settled once, by the server's answer or by the deadline, whichever
// comes first.
struct DBusDesktopNotifications::Notice
{
    QString title;
    QString message;
    // Run at most once, through settle.
    Answered answered;
    Clock *clock = nullptr;
    // Zero means no timer is pending; both the timer and settle reset it.
    Clock::TimerId deadline = 0;
    // The first of answer and deadline to settle wins; later ones are ignored.
    bool settled = false;
};

DBusDesktopNotifications::DBusDesktopNotifications(QDBusConnection bus, QObject *parent)
    : QObject(parent)
    , m_bus(std::move(bus))
{ }

DBusDesktopNotifications::~DBusDesktopNotifications() = default;

void DBusDesktopNotifications::notify(const QString &title, const QString &message, Answered answered)
{
    // Shared so that the timer and the D-Bus reply handlers keep the notice alive, whichever
    // finishes last. The clock is kept so that the timer can be cancelled on the same clock that
    // scheduled it.
    auto notice = std::make_shared<Notice>(Notice {title, message, std::move(answered), &Clock::current()});
    if (!m_bus.isConnected()) {
        // Queued, so answered runs after notify has returned, as the interface promises.
        QMetaObject::invokeMethod(
            this, [notice] { settle(notice, false); }, Qt::QueuedConnection);
        return;
    }
    notice->deadline = notice->clock->schedule(answerDeadline, this, [notice] {
        // Cleared first, so settle does not try to cancel a timer that has already fired.
        notice->deadline = 0;
        if (notice->settled)
            return;
        Logger::log(QStringLiteral("[Notifications] ⚠️ The notification server did not answer in time"));
        settle(notice, false);
    });
    // The optional tests whether the capability is known, true or false, not its value; only an
    // unknown one costs a GetCapabilities call.
    if (m_bodyMarkup) {
        send(notice);
        return;
    }
    const QDBusMessage ask
        = QDBusMessage::createMethodCall(service, objectPath, interfaceName, QStringLiteral("GetCapabilities"));
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(ask), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, notice](QDBusPendingCallWatcher *call) {
        call->deleteLater();
        const QDBusPendingReply<QStringList> capabilities = *call;
        // A known answer is kept. An error leaves it unknown, so the next notice asks again.
        if (!capabilities.isError() && !m_bodyMarkup)
            m_bodyMarkup = capabilities.value().contains(QStringLiteral("body-markup"));
        // Too late: the caller has shown it another way.
        if (!notice->settled)
            send(notice);
    });
}

void DBusDesktopNotifications::send(const std::shared_ptr<Notice> &notice)
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, objectPath, interfaceName, QStringLiteral("Notify"));
    const QVariantMap hints {{QStringLiteral("desktop-entry"), QStringLiteral("quillvane")},
        {QStringLiteral("urgency"), QVariant::fromValue(uchar(1))}};
    // The Notify arguments follow the specification: the application name, replaces_id 0 for a new
    // notice, the icon, the summary, the body, no actions, the hints and an expiry of -1 for the
    // server's default.
    call << QStringLiteral("Quillvane") << uint(0) << QStringLiteral("dialog-warning") << notice->title
         << (m_bodyMarkup.value_or(false) ? escapedMarkup(notice->message) : notice->message) << QStringList() << hints
         << int(-1);
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [notice](QDBusPendingCallWatcher *sent) {
        sent->deleteLater();
        const QDBusPendingReply<uint> reply = *sent;
        // An error after the deadline has settled the notice is not logged.
        if (reply.isError() && !notice->settled)
            Logger::log(QStringLiteral("[Notifications] ⚠️ The notification could not be shown: ")
                + reply.error().message());
        // A reply without an error (the server's notification id) counts as shown.
        settle(notice, !reply.isError());
    });
}

void DBusDesktopNotifications::settle(const std::shared_ptr<Notice> &notice, bool shown)
{
    if (notice->settled)
        return;
    notice->settled = true;
    // A notice settled by the answer cancels its pending deadline so the timer callback never
    // runs.
    if (notice->deadline != 0) {
        notice->clock->cancelScheduled(notice->deadline);
        notice->deadline = 0;
    }
    if (notice->answered)
        notice->answered(shown);
}
