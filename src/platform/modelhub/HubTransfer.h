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
        QString etag; // unquoted; empty when the server did not say
    };

    HubTransfer(QNetworkAccessManager &network, QFile &partial, QUrl url, QString fileName, Clock::Duration timeout,
        CancellationToken token, ModelHub::Progress progress, QObject *parent = nullptr);
    ~HubTransfer() override;

    // `known` is what an earlier exchange learnt; a different ETag restarts from the start.
    void start(Remote known);

    Outcome outcome() const { return m_outcome; }
    const QString &error() const { return m_error; }
    const Remote &remote() const { return m_remote; }
    // The body came in chunks and its closing chunk arrived.
    bool chunkedBodyEnded() const { return m_chunked && m_outcome == Outcome::complete; }

Q_SIGNALS:
    void done();

private:
    void request(const QUrl &url);
    void onHeaders();
    void onData();
    void onFinished();
    void fail(const QString &reason);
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
    QString m_linkedEtag;
    qint64 m_linkedSize = -1;
    Clock::TimerId m_timer = 0;
    bool m_finished = false;
    Outcome m_outcome = Outcome::failed;
    QString m_error;
};
