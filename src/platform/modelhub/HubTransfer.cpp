#include "HubTransfer.h"

#include <QRegularExpression>

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace {

constexpr int maximumRedirects = 10;
// What the network may hold in memory for one transfer before it stops reading from the
// socket: a fast mirror and a busy main thread would otherwise pile up the whole file.
constexpr qint64 readBufferSize = 4 * 1024 * 1024;

// The opaque tag of a strong entity tag, unquoted; empty for a weak one (`W/"…"`), which says
// nothing about the bytes: two versions of a file may share it.
QString strongEtag(QByteArray value)
{
    value = value.trimmed();
    if (value.startsWith("W/"))
        return {};
    if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
        value = value.mid(1, value.size() - 2);
    return QString::fromLatin1(value);
}

} // namespace

bool HubTransfer::isSha256(const QString &etag)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9a-fA-F]{64}$"));
    return hex.match(etag).hasMatch();
}

HubTransfer::HubTransfer(QNetworkAccessManager &network, QFile &partial, QUrl url, QString fileName,
    Clock::Duration timeout, CancellationToken token, ModelHub::Progress progress, QObject *parent)
    : QObject(parent)
    , m_network(network)
    , m_partial(partial)
    , m_url(std::move(url))
    , m_fileName(std::move(fileName))
    , m_timeout(timeout)
    , m_token(std::move(token))
    , m_progress(std::move(progress))
{ }

HubTransfer::~HubTransfer()
{
    if (m_timer)
        Clock::current().cancelScheduled(m_timer);
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
}

void HubTransfer::start(Remote known)
{
    m_known = std::move(known);
    m_token.onCancelled(this, [this] { fail(QStringLiteral("The download of %1 was cancelled.").arg(m_fileName)); });
    if (m_token.isCancelled()) {
        fail(QStringLiteral("The download of %1 was cancelled.").arg(m_fileName));
        return;
    }
    request(m_url);
}

void HubTransfer::request(const QUrl &url)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setRawHeader("Accept-Encoding", "identity");
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("Quillvane"));
    // Without a strong validator nothing vouches that the server still holds the version the
    // partial file was begun with: start again from byte 0.
    if (m_partial.size() > 0 && m_known.etag.isEmpty())
        restartFromZero();
    const qint64 offset = m_partial.size();
    if (offset > 0) {
        request.setRawHeader("Range", "bytes=" + QByteArray::number(offset) + '-');
        // A server that holds another version by now sends the whole file instead.
        if (!m_known.entityTag.isEmpty())
            request.setRawHeader("If-Range", m_known.entityTag);
    }
    m_status = 0;
    m_writing = false;
    m_chunked = false;
    m_redirectTarget.clear();
    m_reply = m_network.get(request);
    m_reply->setReadBufferSize(readBufferSize);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &HubTransfer::onHeaders);
    connect(m_reply, &QNetworkReply::readyRead, this, &HubTransfer::onData);
    connect(m_reply, &QNetworkReply::finished, this, &HubTransfer::onFinished);
    armTimer();
}

void HubTransfer::armTimer()
{
    if (m_timer)
        Clock::current().cancelScheduled(m_timer);
    m_timer = Clock::current().schedule(m_timeout, this, [this] {
        m_timer = 0;
        // A stall: asking again for the rest may still finish the file.
        interrupt(QStringLiteral("The request timed out while downloading %1.").arg(m_fileName));
    });
}

void HubTransfer::restartFromZero()
{
    m_partial.resize(0);
    m_partial.seek(0);
}

void HubTransfer::onHeaders()
{
    if (m_finished || !m_reply || m_status != 0)
        return;
    const QVariant statusAttribute = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!statusAttribute.isValid())
        return;
    m_status = statusAttribute.toInt();
    armTimer();

    // The hub names an LFS file's SHA-256 and size on the resolve response, also when it
    // redirects to a content server.
    if (m_reply->hasRawHeader("X-Linked-ETag"))
        m_linkedEtag = strongEtag(m_reply->rawHeader("X-Linked-ETag"));
    if (m_reply->hasRawHeader("X-Linked-Size"))
        m_linkedSize = m_reply->rawHeader("X-Linked-Size").trimmed().toLongLong();

    if (m_status >= 300 && m_status < 400) {
        const QByteArray location = m_reply->rawHeader("Location");
        if (location.isEmpty()) {
            fail(QStringLiteral("The server redirected the download of %1 without a location.").arg(m_fileName));
            return;
        }
        m_redirectTarget = m_reply->url().resolved(QUrl::fromEncoded(location));
        return;
    }
    if (m_status != 200 && m_status != 206 && m_status != 416) {
        fail(httpFailure(m_status));
        return;
    }

    Remote remote;
    remote.etag = !m_linkedEtag.isEmpty() ? m_linkedEtag : strongEtag(m_reply->rawHeader("ETag"));
    const QByteArray entityTag = m_reply->rawHeader("ETag").trimmed();
    if (!entityTag.startsWith("W/"))
        remote.entityTag = entityTag; // If-Range takes only a strong one
    if (isSha256(remote.etag))
        remote.sha256s.append(remote.etag.toLower());
    if (m_status == 416) {
        // The partial file already reaches the end the server knows of; the checks that
        // follow the transfer decide whether it is whole.
        setRemote(m_known);
        return;
    }
    const qint64 offset = m_partial.size();
    if (m_status == 200) {
        remote.size = m_reply->header(QNetworkRequest::ContentLengthHeader).isValid()
            ? m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong()
            : m_linkedSize;
        if (offset > 0)
            restartFromZero(); // the server ignored the range and sends the whole file
    } else {
        static const QRegularExpression contentRange(QStringLiteral("^bytes (\\d+)-(\\d+)/(\\d+|\\*)$"));
        const auto match = contentRange.match(QString::fromLatin1(m_reply->rawHeader("Content-Range").trimmed()));
        if (!match.hasMatch() || match.captured(1).toLongLong() != offset) {
            restartFromZero();
            finish(Outcome::interrupted);
            return;
        }
        remote.size = match.captured(3) == QLatin1String("*") ? m_linkedSize : match.captured(3).toLongLong();
    }
    if (remote.size < 0)
        remote.size = m_linkedSize;
    if (m_partial.size() > 0) {
        // The rest of the partial file: only from the version it was begun with. A response
        // that names no version may come from another one (some servers send an ETag on a 200
        // but none on a 206).
        const bool sameVersion = !remote.etag.isEmpty() && remote.etag == m_known.etag
            && !(m_known.size >= 0 && remote.size >= 0 && remote.size != m_known.size);
        if (!sameVersion) {
            restartFromZero();
            setRemote(remote);
            finish(Outcome::interrupted);
            return;
        }
        // What earlier responses said of the bytes already there still holds.
        for (const QString &sha256 : std::as_const(m_known.sha256s)) {
            if (!remote.sha256s.contains(sha256))
                remote.sha256s.append(sha256);
        }
    }
    setRemote(remote);
    m_chunked = m_reply->rawHeader("Transfer-Encoding").trimmed().toLower().contains("chunked");
    m_writing = true;
    Q_EMIT bodyStarting();
}

void HubTransfer::setRemote(Remote remote)
{
    m_remote = std::move(remote);
    m_remoteKnown = true;
}

void HubTransfer::onData()
{
    if (m_finished || !m_reply)
        return;
    if (m_status == 0)
        onHeaders();
    if (!m_writing) {
        m_reply->readAll(); // a redirect's or an error's body
        return;
    }
    const QByteArray data = m_reply->readAll();
    if (data.isEmpty())
        return;
    armTimer();
    if (!append(data))
        return;
    if (m_progress && m_remote.size > 0)
        m_progress(qBound(0.0, double(m_partial.size()) / double(m_remote.size), 1.0));
}

void HubTransfer::onFinished()
{
    if (m_finished || !m_reply)
        return;
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    reply->deleteLater();
    if (m_status == 0 && reply->error() == QNetworkReply::NoError)
        onHeaders();
    if (m_finished)
        return;
    if (m_writing)
        onData();
    if (m_finished)
        return;

    if (!m_redirectTarget.isEmpty()) {
        if (++m_redirects > maximumRedirects) {
            fail(QStringLiteral("Too many redirects while downloading %1.").arg(m_fileName));
            return;
        }
        request(m_redirectTarget);
        return;
    }
    if (m_status == 416) {
        finish(Outcome::complete);
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        if (m_writing) {
            // The body stopped in the middle: the rest can be asked for.
            interrupt(networkFailure(reply->error()));
            return;
        }
        fail(networkFailure(reply->error()));
        return;
    }
    if (!m_writing) {
        fail(QStringLiteral("The server sent no content for %1.").arg(m_fileName));
        return;
    }
    if (m_remote.size >= 0 && m_partial.size() < m_remote.size) {
        interrupt(QStringLiteral("The server %1 ended the body early: a network error.").arg(m_url.host()));
        return;
    }
    finish(Outcome::complete);
}

bool HubTransfer::append(const QByteArray &data)
{
    // Written straight to the descriptor, so that a failure keeps the system's reason (a short
    // write on a full disk leaves QFile without an error of its own).
    const char *next = data.constData();
    qint64 left = data.size();
    while (left > 0) {
        const ssize_t written = ::write(m_partial.handle(), next, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            const int error = written < 0 ? errno : ENOSPC;
            fail(QStringLiteral("Cannot save the download of %1: %2")
                     .arg(m_fileName, QString::fromLocal8Bit(std::strerror(error))),
                error);
            return false;
        }
        next += written;
        left -= written;
    }
    return true;
}

void HubTransfer::fail(const QString &reason, int systemError)
{
    if (m_finished)
        return;
    m_error = reason;
    m_systemError = systemError;
    finish(Outcome::failed);
}

void HubTransfer::interrupt(const QString &reason)
{
    if (m_finished)
        return;
    m_error = reason;
    finish(Outcome::interrupted);
}

void HubTransfer::finish(Outcome outcome)
{
    if (m_finished)
        return;
    m_finished = true;
    m_outcome = outcome;
    if (m_timer) {
        Clock::current().cancelScheduled(m_timer);
        m_timer = 0;
    }
    if (m_reply) {
        // Aborted from the event loop: this may run inside one of the reply's own signals.
        QNetworkReply *reply = m_reply;
        m_reply = nullptr;
        reply->disconnect(this);
        QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
        reply->deleteLater();
    }
    // Queued, so that a waiter that has not yet begun to wait still sees it.
    QMetaObject::invokeMethod(this, &HubTransfer::done, Qt::QueuedConnection);
}

QString HubTransfer::httpFailure(int status) const
{
    const QString url = m_reply ? m_reply->url().toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery) : m_url.toString();
    if (status == 404)
        return QStringLiteral("The file %1 was not found on the server (HTTP 404): %2").arg(m_fileName, url);
    if (status >= 500)
        return QStringLiteral("The server could not deliver %1 (HTTP %2); a network error, try again later.")
            .arg(m_fileName)
            .arg(status);
    return QStringLiteral("The server refused the download of %1 (HTTP %2).").arg(m_fileName).arg(status);
}

QString HubTransfer::networkFailure(QNetworkReply::NetworkError error) const
{
    const QString host = m_url.host();
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("Could not connect to the server %1: the connection was refused.").arg(host);
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral(
            "Could not connect to the server: the host %1 was not found; the computer may be offline.")
            .arg(host);
    case QNetworkReply::TimeoutError:
        return QStringLiteral("The request to %1 timed out.").arg(host);
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("The server %1 closed the connection: a network error.").arg(host);
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("Could not connect securely to the server %1: the network connection is not trusted.")
            .arg(host);
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
        return QStringLiteral("The network is not available; the computer may be offline.");
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
        return QStringLiteral("Could not connect through the network proxy to %1.").arg(host);
    default:
        return QStringLiteral("A network error occurred while downloading %1 from %2 (code %3).")
            .arg(m_fileName, host)
            .arg(int(error));
    }
}
