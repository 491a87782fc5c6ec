#pragma once

#include "LoopbackHttpServer.h"

#include <QByteArray>
#include <QString>

// A stand-in for the Hugging Face hub on a LoopbackHttpServer: a published file answers at
// "/{repository}/resolve/main/{file}" with a 302 to a content path, carrying the hub's LFS
// headers (X-Linked-ETag = the quoted SHA-256, X-Linked-Size, ETag), and the content path
// serves the bytes with Range support. Faults can be switched on per file.
class ModelHubServer
{
public:
    explicit ModelHubServer(LoopbackHttpServer &server);

    // Serves `content` as `file` of `repository` ("owner/name").
    void publish(const QString &repository, const QString &file, const QByteArray &content);

    // The next `transfers` content responses stop after `bytes` bytes of their body.
    void cutTransfers(qint64 bytes, int transfers = 1);
    // Advertises this SHA-256 (hex) instead of the content's.
    void advertiseSha256(const QByteArray &hex) { m_advertisedSha256 = hex; }
    // Content responses send their headers and `bytes` bytes, then nothing more; only the next
    // `transfers` of them when that is not negative.
    void stallAfter(qint64 bytes, int transfers = -1)
    {
        m_stallAfter = bytes;
        m_stallsLeft = transfers;
    }
    // Serves directly with a 200 instead of redirecting.
    void setRedirecting(bool redirecting) { m_redirecting = redirecting; }

    // The value for HF_ENDPOINT.
    QString endpoint() const { return m_server.baseUrl(); }
    int contentRequests() const { return m_contentRequests; }

private:
    LoopbackHttpServer::Response serveContent(const LoopbackHttpServer::Request &request, const QByteArray &content);
    QByteArray sha256Of(const QByteArray &content) const;

    LoopbackHttpServer &m_server;
    qint64 m_cutBytes = -1;
    int m_cutsLeft = 0;
    QByteArray m_advertisedSha256;
    qint64 m_stallAfter = -1;
    int m_stallsLeft = -1;
    bool m_redirecting = true;
    int m_contentRequests = 0;
};
