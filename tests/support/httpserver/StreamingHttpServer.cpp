#include "StreamingHttpServer.h"

#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

constexpr qint64 pieceSize = 256 * 1024;
// More than this waiting in the socket's buffer, and the server waits for it to drain.
constexpr qint64 pendingLimit = 1024 * 1024;

// One response: the headers, then the body from `next` to `end` as the socket drains.
void serve(QTcpSocket *socket, qint64 size)
{
    auto request = std::make_shared<QByteArray>();
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, size, request] {
        *request += socket->readAll();
        if (!request->contains("\r\n\r\n"))
            return;
        QObject::disconnect(socket, &QTcpSocket::readyRead, nullptr, nullptr);
        static const QRegularExpression range(QStringLiteral("(?im)^range:\\s*bytes=(\\d+)-\\s*$"));
        const auto match = range.match(QString::fromLatin1(*request));
        const qint64 start = match.hasMatch() ? match.captured(1).toLongLong() : 0;
        QByteArray head = match.hasMatch()
            ? "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes " + QByteArray::number(start) + '-'
                + QByteArray::number(size - 1) + '/' + QByteArray::number(size) + "\r\n"
            : QByteArray("HTTP/1.1 200 OK\r\n");
        head += "Content-Length: " + QByteArray::number(size - start)
            + "\r\nETag: \"streamed\"\r\nAccept-Ranges: bytes\r\nConnection: close\r\n\r\n";
        socket->write(head);
        auto next = std::make_shared<qint64>(start);
        const auto fill = [socket, size, next] {
            while (*next < size && socket->bytesToWrite() < pendingLimit) {
                const qint64 length = qMin(pieceSize, size - *next);
                QByteArray piece(length, Qt::Uninitialized);
                for (qint64 i = 0; i < length; ++i)
                    piece[i] = StreamingHttpServer::byteAt(*next + i);
                socket->write(piece);
                *next += length;
            }
            if (*next >= size)
                socket->disconnectFromHost();
        };
        QObject::connect(socket, &QTcpSocket::bytesWritten, socket, fill);
        fill();
    });
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
}

} // namespace

StreamingHttpServer::StreamingHttpServer(qint64 size)
    : m_size(size)
    , m_context(new QObject)
{
    m_context->moveToThread(&m_thread);
    m_thread.start();
    QMetaObject::invokeMethod(
        m_context,
        [this] {
            m_server = new QTcpServer;
            QObject::connect(m_server, &QTcpServer::newConnection, m_server, [this] {
                while (QTcpSocket *socket = m_server->nextPendingConnection())
                    serve(socket, m_size);
            });
            if (m_server->listen(QHostAddress::LocalHost, 0))
                m_port = m_server->serverPort();
        },
        Qt::BlockingQueuedConnection);
}

StreamingHttpServer::~StreamingHttpServer()
{
    QMetaObject::invokeMethod(
        m_context, [this] { delete m_server; }, Qt::BlockingQueuedConnection);
    m_context->deleteLater();
    m_thread.quit();
    m_thread.wait();
}

QString StreamingHttpServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}
