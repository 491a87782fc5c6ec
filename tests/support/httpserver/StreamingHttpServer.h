#pragma once

#include <QByteArray>
#include <QString>
#include <QThread>

class QTcpServer;

// An HTTP/1.1 server on 127.0.0.1 that runs on a thread of its own and answers every GET with
// a generated body of `size` bytes (byte i is `byteAt(i)`) as fast as the client takes it: a
// fast mirror, also while the client's thread is busy; or, given `bytesPerSecond`, at most that
// fast, like a link of that speed. Honours "Range: bytes=N-". The body is made as the socket
// drains, so the server itself holds little memory whatever the size.
class StreamingHttpServer
{
public:
    explicit StreamingHttpServer(qint64 size, qint64 bytesPerSecond = 0);
    ~StreamingHttpServer();
    StreamingHttpServer(const StreamingHttpServer &) = delete;
    StreamingHttpServer &operator=(const StreamingHttpServer &) = delete;

    bool isListening() const { return m_port != 0; }
    // "http://127.0.0.1:PORT".
    QString baseUrl() const;

    static char byteAt(qint64 offset) { return char((offset * 131 + offset / 4096) & 0xff); }

private:
    qint64 m_size;
    qint64 m_bytesPerSecond;
    quint16 m_port = 0;
    QThread m_thread;
    QObject *m_context; // lives on m_thread
    QTcpServer *m_server = nullptr;
};
