/*
 * Serves test HTTP on the loopback interface. onNewConnection adopts each socket and gives it an
 * empty entry in m_buffers; onReadable collects bytes until the blank line that ends the headers,
 * parses them, records the request and passes it to respond, which picks a route by path without
 * the query, else the fallback, else a 404. send writes the status line and headers, then the body
 * as the response's fault fields say, and closes. m_buffers also serves as the set of live
 * connections: a socket leaves it on disconnect, and the destructor aborts those still in it.
 */
#include "LoopbackHttpServer.h"

#include <QPointer>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>

LoopbackHttpServer::LoopbackHttpServer(QObject *parent)
    : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &LoopbackHttpServer::onNewConnection);
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    // Abort drops connections at once, including stalled ones that would otherwise stay open.
    for (QTcpSocket *socket : m_buffers.keys())
        socket->abort();
}

bool LoopbackHttpServer::listen(quint16 port)
{
    // On failure m_port keeps its previous value.
    if (!m_server.listen(QHostAddress::LocalHost, port))
        return false;
    // With port 0 the system picks a free port; this reads back the real one.
    m_port = m_server.serverPort();
    return true;
}

void LoopbackHttpServer::stopListening()
{
    // m_port is kept, so baseUrl() still names the old port.
    m_server.close();
}

quint16 LoopbackHttpServer::port() const
{
    return m_port;
}

QString LoopbackHttpServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

void LoopbackHttpServer::route(const QByteArray &path, Handler handler)
{
    // A second route for the same path replaces the first.
    m_routes.insert(path, std::move(handler));
}

void LoopbackHttpServer::setFallback(Handler handler)
{
    m_fallback = std::move(handler);
}

void LoopbackHttpServer::onNewConnection()
{
    // One signal can stand for several pending connections, so all are taken.
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        m_buffers.insert(socket, {});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadable(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            // Removing the entry makes onReadable ignore any late readyRead for this socket.
            m_buffers.remove(socket);
            socket->deleteLater();
        });
    }
}

void LoopbackHttpServer::onReadable(QTcpSocket *socket)
{
    if (!m_buffers.contains(socket))
        return;
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    // Only the headers are read; bytes after the blank line are dropped when the buffer is
    // cleared.
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0)
        return;
    // Splitting on '\n' and trimming each line also removes the '\r'.
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    buffer.clear();
    Request request;
    // "GET /a?b=1 HTTP/1.1" gives method "GET" and path "/a?b=1"; a missing part comes out empty.
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    request.path = requestLine.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        // colon > 0 skips lines without a colon or with an empty name; lower-case names let
        // Request::header match in any case.
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            request.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
    }
    // One request per connection: stop reading.
    disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
    // Recorded even when the response will stall or never be sent.
    m_requests.append(request);
    respond(socket, request);
}

void LoopbackHttpServer::respond(QTcpSocket *socket, const Request &request)
{
    // "/cdn/x?signature=1" is routed as "/cdn/x".
    const QByteArray path
        = request.path.left(request.path.indexOf('?') >= 0 ? request.path.indexOf('?') : request.path.size());
    Response response;
    if (const auto route = m_routes.constFind(path); route != m_routes.constEnd())
        response = (*route)(request);
    else if (m_fallback)
        response = m_fallback(request);
    else
        response.status = 404;
    if (response.delay.count() > 0) {
        // The socket may disconnect during the delay; QPointer turns to null then, and the
        // response is captured by value.
        QPointer<QTcpSocket> guarded(socket);
        QTimer::singleShot(response.delay, this, [this, guarded, response] {
            if (guarded)
                send(guarded, response);
        });
        return;
    }
    send(socket, response);
}

void LoopbackHttpServer::send(QTcpSocket *socket, const Response &response)
{
    // Nothing is written and nothing closed; the connection stays until the peer leaves or the
    // destructor aborts it.
    if (response.stall)
        return;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
    // Starts true for withoutLength and chunked bodies so no Content-Length is added; a handler's
    // own Content-Length, in any case, is kept and not duplicated.
    bool hasLength = response.withoutLength || response.chunkSize > 0;
    for (const auto &[name, value] : response.headers) {
        head += name + ": " + value + "\r\n";
        hasLength = hasLength || name.toLower() == "content-length";
    }
    if (!hasLength)
        head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    if (response.chunkSize > 0)
        head += "Transfer-Encoding: chunked\r\n";
    head += "Connection: close\r\n\r\n";
    socket->write(head);
    // Headers plus the first N bytes, flushed, then the connection is left open and silent.
    if (response.stallAfter >= 0) {
        socket->write(response.body.left(response.stallAfter));
        socket->flush();
        return;
    }
    // The declared length still counts the full body: 1000 bytes with cutAfter 100 send
    // "Content-Length: 1000", then 100 bytes, then close.
    const QByteArray body = response.cutAfter >= 0 ? response.body.left(response.cutAfter) : response.body;
    if (response.chunkSize > 0) {
        // 10 bytes with chunkSize 4 go as chunks of sizes "4", "4" and "2", each size in hex.
        for (qsizetype at = 0; at < body.size(); at += response.chunkSize) {
            const QByteArray chunk = body.mid(at, response.chunkSize);
            socket->write(QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n");
        }
        // A cut body ends without the closing zero-size chunk, so the client sees an unfinished
        // transfer.
        if (response.cutAfter < 0)
            socket->write("0\r\n\r\n");
    } else {
        socket->write(body);
    }
    // Queued writes are sent before the connection closes.
    socket->disconnectFromHost();
}

LoopbackHttpServer::Response LoopbackHttpServer::content(const Request &request, const QByteArray &content)
{
    Response response;
    const QByteArray range = request.header("range");
    // Only single "bytes=N-" or "bytes=N-M" forms match; any other Range value, or none, gets the
    // whole content with 200.
    static const QRegularExpression pattern(QStringLiteral("^bytes=(\\d+)-(\\d*)$"));
    const auto match = pattern.match(QString::fromLatin1(range.trimmed()));
    if (!match.hasMatch()) {
        response.body = content;
        response.header("Accept-Ranges", "bytes");
        return response;
    }
    const qint64 start = match.captured(1).toLongLong();
    // For 100 bytes, "bytes=10-500" is clamped to last 99, giving a 90-byte body and
    // "Content-Range: bytes 10-99/100".
    qint64 last = match.captured(2).isEmpty() ? content.size() - 1 : match.captured(2).toLongLong();
    last = qMin(last, qint64(content.size()) - 1);
    if (start >= content.size()) {
        response.status = 416;
        response.header("Content-Range", "bytes */" + QByteArray::number(content.size()));
        return response;
    }
    response.status = 206;
    response.body = content.mid(start, last - start + 1);
    response.header("Accept-Ranges", "bytes");
    response.header("Content-Range",
        "bytes " + QByteArray::number(start) + '-' + QByteArray::number(last) + '/'
            + QByteArray::number(content.size()));
    return response;
}

LoopbackHttpServer::Response LoopbackHttpServer::redirect(const QByteArray &location, int status)
{
    Response response;
    response.status = status;
    response.header("Location", location);
    return response;
}

QByteArray LoopbackHttpServer::reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 206:
        return "Partial Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 307:
        return "Temporary Redirect";
    case 404:
        return "Not Found";
    case 416:
        return "Range Not Satisfiable";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        // Codes not listed get a generic phrase; the numeric code still goes first.
        return "Status";
    }
}
