/*
 * Runs a QTcpServer on a worker thread and streams a generated body to each connection. The
 * constructor moves a context object to m_thread and creates the server there, blocking until it
 * listens, so m_port is set when the constructor returns. serve attaches per-socket handlers that
 * wait for the request headers, write the status and headers, then feed the body in pieces from
 * bytesWritten so the socket buffer stays bounded. The destructor deletes the server on its own
 * thread before stopping that thread.
 */
#include "StreamingHttpServer.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

// 256 KiB per piece at most.
constexpr qint64 pieceSize = 256 * 1024;
// More than this waiting in the socket's buffer, and the server waits for it to drain.
constexpr qint64 pendingLimit = 1024 * 1024;

// While a paced body is ahead of its rate, the server looks again this often.
constexpr int paceCheckMs = 2;

// One response: the headers, then the body from `next` to `end` as the socket drains, and no
// faster than `bytesPerSecond` when that is above 0.
void serve(QTcpSocket *socket, qint64 size, qint64 bytesPerSecond)
{
    // Shared so it lives as long as the connected lambda.
    auto request = std::make_shared<QByteArray>();
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, size, bytesPerSecond, request] {
        *request += socket->readAll();
        if (!request->contains("\r\n\r\n"))
            return;
        // Drops every readyRead handler, so bytes after the headers are ignored.
        QObject::disconnect(socket, &QTcpSocket::readyRead, nullptr, nullptr);
        // Matches only an open-ended range, header name in any case; (?m) makes ^ and $ work per
        // line, and \s* absorbs the '\r'. "bytes=N-M" does not match and gets the full 200 body.
        static const QRegularExpression range(QStringLiteral("(?im)^range:\\s*bytes=(\\d+)-\\s*$"));
        const auto match = range.match(QString::fromLatin1(*request));
        const qint64 start = match.hasMatch() ? match.captured(1).toLongLong() : 0;
        QByteArray head = match.hasMatch()
            ? "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes " + QByteArray::number(start) + '-'
                + QByteArray::number(size - 1) + '/' + QByteArray::number(size) + "\r\n"
            : QByteArray("HTTP/1.1 200 OK\r\n");
        // Size 1000 with "bytes=400-" gives 206, "Content-Range: bytes 400-999/1000" and
        // "Content-Length: 600".
        head += "Content-Length: " + QByteArray::number(size - start)
            + "\r\nETag: \"streamed\"\r\nAccept-Ranges: bytes\r\nConnection: close\r\n\r\n";
        socket->write(head);
        auto next = std::make_shared<qint64>(start);
        auto clock = std::make_shared<QElapsedTimer>();
        clock->start();
        // Held through a shared_ptr so the function can reach itself through the weak `again`; the
        // bytesWritten connection holds the only strong reference.
        auto fill = std::make_shared<std::function<void()>>();
        auto waiting = std::make_shared<bool>(false);
        // The socket's connection keeps `fill`; the timer only reaches it while the socket lives.
        const std::weak_ptr<std::function<void()>> again = fill;
        *fill = [socket, size, bytesPerSecond, start, next, clock, again, waiting] {
            *waiting = false;
            // Stops at the end or when more than 1 MiB waits unsent; the next bytesWritten calls
            // fill again.
            while (*next < size && socket->bytesToWrite() < pendingLimit) {
                qint64 length = qMin(pieceSize, size - *next);
                if (bytesPerSecond > 0) {
                    // Bytes due by now minus bytes sent, timed from the headers: at 1,000,000 B/s,
                    // 0.5 s in, start 0 and next 400,000, 100,000 more are allowed.
                    const qint64 allowed
                        = start + qint64(double(bytesPerSecond) * double(clock->nsecsElapsed()) / 1e9) - *next;
                    if (allowed <= 0) {
                        // Keeps one retry timer at a time, even when bytesWritten calls fill in
                        // between.
                        if (!*waiting) {
                            *waiting = true;
                            // The socket as context cancels the timer if the socket is deleted
                            // first.
                            QTimer::singleShot(paceCheckMs, socket, [again] {
                                if (const auto fill = again.lock())
                                    (*fill)();
                            });
                        }
                        return;
                    }
                    length = qMin(length, allowed);
                }
                QByteArray piece(length, Qt::Uninitialized);
                // Each byte depends only on its offset, so a resumed range carries the same bytes
                // as the full body.
                for (qint64 i = 0; i < length; ++i)
                    piece[i] = StreamingHttpServer::byteAt(*next + i);
                socket->write(piece);
                *next += length;
            }
            // Queued data is still sent before the connection closes.
            if (*next >= size)
                socket->disconnectFromHost();
        };
        QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [fill] { (*fill)(); });
        (*fill)();
    });
    // Deleting the socket also drops its connections and with them the last reference to fill.
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
}

} // namespace

StreamingHttpServer::StreamingHttpServer(qint64 size, qint64 bytesPerSecond)
    : m_size(size)
    , m_bytesPerSecond(bytesPerSecond)
    , m_context(new QObject)
{
    // Moved before the thread starts, so the lambda below runs on m_thread.
    m_context->moveToThread(&m_thread);
    m_thread.start();
    QMetaObject::invokeMethod(
        m_context,
        [this] {
            // Created on the worker thread so the server, its sockets and their signals all live
            // there.
            m_server = new QTcpServer;
            QObject::connect(m_server, &QTcpServer::newConnection, m_server, [this] {
                while (QTcpSocket *socket = m_server->nextPendingConnection())
                    serve(socket, m_size, m_bytesPerSecond);
            });
            // On failure m_port stays 0 and isListening() is false.
            if (m_server->listen(QHostAddress::LocalHost, 0))
                m_port = m_server->serverPort();
        },
        Qt::BlockingQueuedConnection);
}

StreamingHttpServer::~StreamingHttpServer()
{
    // Deleted on its own thread, and blocking, so no server callback runs while the object below
    // is torn down.
    QMetaObject::invokeMethod(
        m_context, [this] { delete m_server; }, Qt::BlockingQueuedConnection);
    m_context->deleteLater();
    m_thread.quit();
    // Waits for the thread to end so nothing runs on it once the members are gone.
    m_thread.wait();
}

QString StreamingHttpServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}
