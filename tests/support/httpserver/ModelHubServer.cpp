/*
 * Publishes files on a LoopbackHttpServer as two routes per file, a resolve path and a content
 * path. Both end in serveContent, which counts the request, applies Range handling through
 * LoopbackHttpServer::content and applies whatever cut or stall the setters armed. The fault
 * counters and the advertised hash are shared by all published files, so a cut or stall goes to
 * whichever content response comes next.
 */
#include "ModelHubServer.h"

#include <QCryptographicHash>

ModelHubServer::ModelHubServer(LoopbackHttpServer &server)
    : m_server(server)
{ }

QByteArray ModelHubServer::sha256Of(const QByteArray &content) const
{
    // When set, every published file advertises this same value.
    if (!m_advertisedSha256.isEmpty())
        return m_advertisedSha256;
    return QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex();
}

LoopbackHttpServer::Response ModelHubServer::serveContent(
    const LoopbackHttpServer::Request &request, const QByteArray &content)
{
    // Counts responses that carry bytes, whether from the content path or from a non-redirecting
    // resolve path; redirects are not counted.
    ++m_contentRequests;
    LoopbackHttpServer::Response response = LoopbackHttpServer::content(request, content);
    response.header("ETag", '"' + sha256Of(content) + '"');
    // Each cut uses one: cutTransfers(1024, 2) cuts the next two responses after 1024 bytes.
    if (m_cutsLeft > 0) {
        --m_cutsLeft;
        response.cutAfter = m_cutBytes;
    }
    // A negative m_stallsLeft means no limit; 0 means the stalls are used up.
    if (m_stallAfter >= 0 && m_stallsLeft != 0) {
        response.stallAfter = m_stallAfter;
        if (m_stallsLeft > 0)
            --m_stallsLeft;
    }
    return response;
}

void ModelHubServer::publish(const QString &repository, const QString &file, const QByteArray &content)
{
    // Repository "o/n" with file "m.bin" gives "/o/n/resolve/main/m.bin" and "/cdn/o/n/m.bin".
    const QByteArray resolvePath = '/' + repository.toUtf8() + "/resolve/main/" + file.toUtf8();
    const QByteArray contentPath = "/cdn/" + repository.toUtf8() + '/' + file.toUtf8();
    m_server.route(resolvePath, [this, content, contentPath](const LoopbackHttpServer::Request &request) {
        // Read on each request, so setRedirecting affects requests made afterwards.
        if (!m_redirecting) {
            auto response = serveContent(request, content);
            response.header("X-Linked-ETag", '"' + sha256Of(content) + '"');
            response.header("X-Linked-Size", QByteArray::number(content.size()));
            return response;
        }
        auto response = LoopbackHttpServer::redirect(contentPath + "?signature=loopback");
        response.header("X-Linked-ETag", '"' + sha256Of(content) + '"');
        response.header("X-Linked-Size", QByteArray::number(content.size()));
        // The redirect's own ETag is a fixed value unlike the content's, so the hash travels only
        // in X-Linked-ETag.
        response.header("ETag", "\"git-object-id\"");
        return response;
    });
    m_server.route(contentPath,
        [this, content](const LoopbackHttpServer::Request &request) { return serveContent(request, content); });
}

void ModelHubServer::cutTransfers(qint64 bytes, int transfers)
{
    // Replaces any cut counters still left.
    m_cutBytes = bytes;
    m_cutsLeft = transfers;
}
