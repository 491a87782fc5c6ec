#pragma once

#include "ModelHub.h"
#include "platform/clock/Clock.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QUrl>

// One HTTP exchange of a download, following redirects by hand (so the hub's headers on the
// redirect are seen): it appends the body to the partial file from `offset` on (asking for
// the rest with a Range request) and ends with `done`.
//
// A partial file is only ever completed with bytes of the same version of the file: the rest
// is asked for with If-Range, and a response that does not name the version the partial file
// was begun with (its strong ETag, or the hub's X-Linked-ETag) starts the file again from
// zero. A partial file whose version no strong validator names is not resumed at all.
class HubTransfer : public QObject
{
    Q_OBJECT
public:
    enum class Outcome {
        complete, // the body ended as the server meant it to; whether the file is whole is checked after
        interrupted, // the transfer broke off or stalled; asking again for the rest may finish it (`error` says how)
        failed, // give up: `error` says why
    };

    struct Remote
    {
        qint64 size = -1; // -1 when the server did not say
        // The version of the file, as a strong validator: the hub's X-Linked-ETag, else a strong
        // ETag; unquoted. Empty when the server named none (no ETag, or only a weak one): the
        // bytes of such a file are never completed with a later response, only fetched anew.
        QString etag;
        // The ETag header of the response that sent the body, as sent: what If-Range names when
        // the rest is asked for. Empty when there was none or only a weak one.
        QByteArray entityTag;
        // Every SHA-256 (lower-case hex) that the responses which sent bytes of the partial file
        // named for it; the finished file must match each.
        QStringList sha256s;
    };

    // Whether an ETag is a SHA-256 in hex (as the hub names LFS files).
    static bool isSha256(const QString &etag);

    HubTransfer(QNetworkAccessManager &network, QFile &partial, QUrl url, QString fileName, Clock::Duration timeout,
        CancellationToken token, ModelHub::Progress progress, QObject *parent = nullptr);
    ~HubTransfer() override;

    // `known` is what an earlier exchange learnt; a different ETag restarts from the start.
    void start(Remote known);

    Outcome outcome() const { return m_outcome; }
    const QString &error() const { return m_error; }
    // The system's error number behind `error` (a failed write), or 0.
    int systemError() const { return m_systemError; }
    // What the server said of the file; only when `remoteKnown`.
    const Remote &remote() const { return m_remote; }
    bool remoteKnown() const { return m_remoteKnown; }
    // The body came in chunks and its closing chunk arrived.
    bool chunkedBodyEnded() const { return m_chunked && m_outcome == Outcome::complete; }

Q_SIGNALS:
    // The body is about to be written to the partial file (which `remote` now describes).
    void bodyStarting();
    void done();

private:
    void request(const QUrl &url);
    void onHeaders();
    void onData();
    void onFinished();
    void fail(const QString &reason, int systemError = 0);
    void setRemote(Remote remote);
    void interrupt(const QString &reason);
    bool append(const QByteArray &data);
    void finish(Outcome outcome);
    void armTimer();
    void restartFromZero();
    QString httpFailure(int status) const;
    QString networkFailure(QNetworkReply::NetworkError error) const;

    QNetworkAccessManager &m_network;
    QFile &m_partial;
    QUrl m_url;
    QString m_fileName;
    Clock::Duration m_timeout;
    CancellationToken m_token;
    ModelHub::Progress m_progress;

    QPointer<QNetworkReply> m_reply;
    int m_status = 0;
    int m_redirects = 0;
    QUrl m_redirectTarget;
    bool m_writing = false;
    bool m_chunked = false;
    Remote m_known;
    Remote m_remote;
    bool m_remoteKnown = false;
    QString m_linkedEtag;
    qint64 m_linkedSize = -1;
    Clock::TimerId m_timer = 0;
    bool m_finished = false;
    Outcome m_outcome = Outcome::failed;
    QString m_error;
    int m_systemError = 0;
};
