/*
 * Runs one update check at a time. checkForUpdates validates the feed address and starts a GET;
 * its redirect and progress handlers may abort it and record why in m_abortReason. onReplyFinished
 * turns the finished reply into an UpdateCheckResult through resultOf, and finish emits that
 * result and hands it to the presenter. m_reply tracks the running request and backs isChecking,
 * and m_origin keeps the asking window until the result is shown.
 */
#include "Updater.h"

#include "AppcastFeed.h"
#include "FeedAddress.h"
#include "MessageBoxUpdatePresenter.h"
#include "VersionNumber.h"
#include "platform/floating/DesktopOpener.h"
#include "platform/settings/SettingsStore.h"

#include <QCoreApplication>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QWidget>

namespace {

QString networkErrorText(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("Could not reach the update server: the connection was refused.");
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("Could not reach the update server: the server was not found.");
    case QNetworkReply::TimeoutError:
    // A transfer timeout set on the request ends the reply as canceled, so both read as a timeout.
    // The aborts made for size or redirects are reported before this is reached.
    case QNetworkReply::OperationCanceledError:
        return QStringLiteral("Could not reach the update server: the request timed out.");
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("The update server closed the connection unexpectedly.");
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("Could not establish a secure connection to the update server.");
    case QNetworkReply::TooManyRedirectsError:
        return QStringLiteral("The update server redirected too many times.");
    case QNetworkReply::InsecureRedirectError:
        return QStringLiteral("The update server redirected to an insecure address.");
    default:
        return QStringLiteral("Could not reach the update server: a network error occurred.");
    }
}

} // namespace

// An empty presenter or opener is replaced by the default, so finish can call both without
// checking.
Updater::Updater(std::unique_ptr<UpdatePresenter> presenter, UrlOpener opener, QObject *parent)
    : QObject(parent)
    , m_presenter(presenter ? std::move(presenter) : std::make_unique<MessageBoxUpdatePresenter>())
    , m_opener(opener ? std::move(opener) : UrlOpener([](const QUrl &url) { return DesktopOpener::open(url, {}); }))
{ }

Updater::~Updater()
{
    // Replies are children of the network manager and go with it; nothing is reported.
    if (m_reply)
        m_reply->disconnect(this);
}

void Updater::startUpdater()
{
    m_started = true;
}

QString Updater::feedAddress()
{
    // A stored value that is blank after trimming falls back to the built-in address, as does no
    // stored value.
    const auto stored = SettingsStore::stringValue(QString::fromLatin1(feedURLKey));
    if (stored && !stored->trimmed().isEmpty())
        return stored->trimmed();
    return QString::fromLatin1(defaultFeedURL);
}

void Updater::checkForUpdates(QWidget *origin)
{
    // A second request while one runs is dropped, including its origin, so the result appears
    // above the first window.
    if (m_reply)
        return;
    m_origin = origin;

    const auto address = FeedAddress::validated(feedAddress());
    // An invalid or non-HTTPS address is reported at once, with no request sent and no
    // checkingChanged emitted.
    if (!address) {
        finish(UpdateCheckResult::failure(QCoreApplication::applicationVersion(), address.error()));
        return;
    }

    QNetworkRequest request(address.value());
    // With this policy Qt follows a redirect only once redirectAllowed is emitted, which the
    // redirected handler below does after checking the target.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(maximumRedirects);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setTransferTimeout(int(requestTimeout.count()));
    request.setHeader(QNetworkRequest::UserAgentHeader,
        QStringLiteral("%1/%2").arg(QCoreApplication::applicationName(), QCoreApplication::applicationVersion()));

    // Reset for each check because resultOf reads them to tell its own aborts apart from network
    // errors.
    m_abortReason = AbortReason::none;
    m_refusedRedirect.clear();
    QNetworkReply *reply = m_network.get(request);
    m_reply = reply;

    // A redirect must meet the same rule as the feed address itself.
    connect(reply, &QNetworkReply::redirected, this, [this, reply](const QUrl &target) {
        const QUrl resolved = reply->url().resolved(target);
        if (FeedAddress::isAllowed(resolved)) {
            Q_EMIT reply->redirectAllowed();
            return;
        }
        m_abortReason = AbortReason::insecureRedirect;
        m_refusedRedirect = resolved;
        reply->abort();
    });
    connect(reply, &QNetworkReply::downloadProgress, this, [this, reply](qint64 received, qint64 total) {
        // total is the announced size (-1 when unknown), so a large announced size aborts before
        // the body arrives; otherwise the received count stops the download past 1048576 bytes.
        if (received > maximumFeedSize || total > maximumFeedSize) {
            m_abortReason = AbortReason::tooLarge;
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { onReplyFinished(reply); });
    Q_EMIT checkingChanged();
}

void Updater::onReplyFinished(QNetworkReply *reply)
{
    // Scheduled first so the reply is freed on every path, including one that is no longer
    // tracked.
    reply->deleteLater();
    if (m_reply != reply)
        return;
    const UpdateCheckResult result = resultOf(reply);
    // Cleared before checkingChanged and finish, so isChecking is already false when listeners and
    // the presenter run.
    m_reply.clear();
    Q_EMIT checkingChanged();
    finish(result);
}

UpdateCheckResult Updater::resultOf(QNetworkReply *reply) const
{
    const QString current = QCoreApplication::applicationVersion();
    const auto failure = [&current](const QString &text) { return UpdateCheckResult::failure(current, text); };

    // Checked before the reply's error, since both aborts also end the reply with an error that
    // would otherwise read as a timeout.
    switch (m_abortReason) {
    case AbortReason::tooLarge:
        return failure(QStringLiteral("The update feed is too large to be an appcast."));
    case AbortReason::insecureRedirect:
        return failure(QStringLiteral("The update server redirected to \"%1\", which does not use HTTPS.")
                           .arg(m_refusedRedirect.toDisplayString()));
    case AbortReason::none:
        break;
    }

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Non-HTTP replies carry no status; an HTTP answer outside 2xx, e.g. 404, is reported by its
    // code rather than by the generic network text.
    if (status.isValid() && (status.toInt() < 200 || status.toInt() > 299))
        return failure(QStringLiteral("The update server answered with status %1.").arg(status.toInt()));
    if (reply->error() != QNetworkReply::NoError)
        return failure(networkErrorText(reply->error()));

    const auto newest = AppcastFeed::newestItem(reply->readAll());
    if (!newest)
        return failure(newest.error());

    const auto running = VersionNumber::parse(current);
    if (!running)
        return failure(QStringLiteral("The running version \"%1\" cannot be compared.").arg(current));

    UpdateCheckResult result;
    result.currentVersion = current;
    result.latestVersion = newest->displayVersion;
    result.releasePage = newest->releasePage;
    // Equal versions count as up to date, e.g. running 1.4 against a feed's 1.4.0.
    result.outcome = *running < *VersionNumber::parse(newest->version) ? UpdateCheckResult::Outcome::updateAvailable
                                                                       : UpdateCheckResult::Outcome::upToDate;
    return result;
}

void Updater::finish(const UpdateCheckResult &result)
{
    Q_EMIT checkFinished(result);
    std::function<void()> openReleasePage;
    // Without a release page the presenter gets an empty action and offers no link.
    if (result.outcome == UpdateCheckResult::Outcome::updateAvailable && !result.releasePage.isEmpty()) {
        // The presenter's window may outlive this object: hold what the action needs by value.
        openReleasePage = [opener = m_opener, page = result.releasePage] { opener(page); };
    }
    m_presenter->present(result, std::move(openReleasePage), m_origin.data());
}
