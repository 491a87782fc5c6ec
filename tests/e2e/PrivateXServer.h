#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// An X server of the test's own: Xvfb on a free display, with nothing else on it, for desktops
// that the session's display cannot stand for (no tray at all, or one that appears later).
// The server is stopped when the object goes.
class PrivateXServer
{
public:
    PrivateXServer();
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer &) = delete;
    PrivateXServer &operator=(const PrivateXServer &) = delete;

    // Starts the server and waits until it takes connections. False with the reason in `error`.
    bool start(QString *error);
    // Ends the server at once, as a crash would: its clients lose their connection.
    void kill();
    // ":N", empty before start() succeeded.
    QString displayName() const { return m_display; }

    // While it lives, DISPLAY of this process, and so of the tools and applications it starts,
    // names the private server; the previous value comes back afterwards.
    class Use
    {
    public:
        explicit Use(const PrivateXServer &server);
        ~Use();
        Use(const Use &) = delete;
        Use &operator=(const Use &) = delete;

    private:
        QByteArray m_previous;
    };

private:
    QTemporaryDir m_scratch;
    QProcess m_server;
    QString m_display;
};
