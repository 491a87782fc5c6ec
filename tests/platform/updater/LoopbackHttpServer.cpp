/*
 * Serves canned HTTP responses to tests over loopback. Each accepted socket gathers bytes in a
 * dynamic property until the blank line that ends the headers has arrived; then the request path
 * is recorded, answered from the response table (or with 404), and the connection is closed.
 * Sockets delete themselves once they are disconnected.
 */
#include "LoopbackHttpServer.h"

#include <QTcpSocket>

namespace {

// Any status other than these four gets the generic phrase, so 418 would go out as "HTTP/1.1 418
// Status".
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 302:
        return "Found";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

} // namespace

LoopbackHttpServer::LoopbackHttpServer(QObject *parent)
    : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        // One newConnection signal may stand for several sockets, so pending connections are
        // drained in a loop.
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            // Each socket is deleted after it disconnects, which follows serve's
            // disconnectFromHost once the answer is written.
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
        }
    });
}

bool LoopbackHttpServer::listen()
{
    // Port 0 lets the system pick a free port, which port() then reports.
    return m_server.listen(QHostAddress::LocalHost, 0);
}

QUrl LoopbackHttpServer::url(const QString &path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path));
}

void LoopbackHttpServer::serve(QTcpSocket *socket)
{
    // A request may arrive over several reads, so earlier bytes are kept on the socket as a
    // property and extended with each read.
    QByteArray request = socket->property("request").toByteArray() + socket->readAll();
    socket->setProperty("request", request);
    // The headers end at the first CRLF CRLF; until it arrives, serve waits for more data.
    if (!request.contains("\r\n\r\n"))
        return;

    // The request line is split at spaces: for "GET /appcast.xml HTTP/1.1" the second part,
    // /appcast.xml, is the path.
    const QList<QByteArray> requestLine = request.left(request.indexOf("\r\n")).split(' ');
    // A request line with fewer than two parts is recorded, and looked up, as an empty path.
    const QString path = requestLine.size() >= 2 ? QString::fromLatin1(requestLine[1]) : QString();
    requestedPaths.append(path);

    const Response response = m_responses.value(path, Response {404, "not found", {}});
    // Content-Length is the body's size, and Connection: close tells the client that the socket
    // will not be reused.
    QByteArray answer = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status)
        + "\r\nContent-Length: " + QByteArray::number(response.body.size()) + "\r\nConnection: close\r\n";
    // Extra headers, such as a Location for a redirect, follow the fixed ones.
    for (const auto &[name, value] : response.headers)
        answer += name + ": " + value + "\r\n";
    // The blank line ends the headers, and the body follows.
    answer += "\r\n" + response.body;
    socket->write(answer);
    socket->disconnectFromHost();
}
