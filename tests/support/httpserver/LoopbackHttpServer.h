#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QTcpServer>
#include <QUrl>

#include <chrono>
#include <functional>

// An HTTP/1.1 server on 127.0.0.1 for tests. A handler answers each request; a response can
// also misbehave as real servers do: stop in the middle of the body, never answer, or answer
// late. Every connection is closed after its response. Lives on the thread that created it.
class LoopbackHttpServer : public QObject
{
    Q_OBJECT
public:
    struct Request
    {
        QByteArray method;
        QByteArray path; // with the query, as sent
        QMap<QByteArray, QByteArray> headers; // names in lower case
        QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
    };

    struct Response
    {
        int status = 200;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        // Close the connection after this many bytes of the body (the declared length stays).
        qint64 cutAfter = -1;
        // Send nothing at all and keep the connection open until the server goes.
        bool stall = false;
        // Send the headers and this much of the body, then keep the connection open silently.
        qint64 stallAfter = -1;
        // The body's end is the end of the connection: no Content-Length is sent.
        bool withoutLength = false;
        // The body goes in chunks of this many bytes with "Transfer-Encoding: chunked"; a cut
        // (`cutAfter`) then closes the connection before the last chunk.
        qint64 chunkSize = -1;
        // Answer only after this much real time.
        std::chrono::milliseconds delay {0};

        Response &header(const QByteArray &name, const QByteArray &value)
        {
            headers.append({name, value});
            return *this;
        }
    };

    using Handler = std::function<Response(const Request &)>;

    explicit LoopbackHttpServer(QObject *parent = nullptr);
    ~LoopbackHttpServer() override;

    // Listens on `port` of 127.0.0.1, or on a free one.
    bool listen(quint16 port = 0);
    // Stops accepting connections (a new one is refused); connections already accepted go on.
    void stopListening();
    quint16 port() const;
    // "http://127.0.0.1:PORT".
    QString baseUrl() const;

    // The handler for requests whose path (without the query) is `path`; an unrouted path
    // answers 404.
    void route(const QByteArray &path, Handler handler);
    // The handler for requests no route matches.
    void setFallback(Handler handler);

    const QList<Request> &requests() const { return m_requests; }
    void clearRequests() { m_requests.clear(); }

    // A 200 with `content`, or the 206 part of it that a "Range: bytes=N-" or "bytes=N-M"
    // header asks for (416 when it starts past the end).
    static Response content(const Request &request, const QByteArray &content);
    // A 3xx redirect to `location`.
    static Response redirect(const QByteArray &location, int status = 302);

    static QByteArray reasonPhrase(int status);

private:
    void onNewConnection();
    void onReadable(QTcpSocket *socket);
    void respond(QTcpSocket *socket, const Request &request);
    void send(QTcpSocket *socket, const Response &response);

    QTcpServer m_server;
    quint16 m_port = 0;
    QMap<QByteArray, Handler> m_routes;
    Handler m_fallback;
    QList<Request> m_requests;
    QMap<QTcpSocket *, QByteArray> m_buffers;
};
