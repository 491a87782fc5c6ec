#include "LocalSocketSingleInstance.h"

#include "platform/logging/Logger.h"
#include "platform/paths/Paths.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>

namespace {

constexpr QByteArrayView reopenMessage = "reopen\n";
constexpr QByteArrayView confirmation = "ok\n";

QString runtimeFolder()
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty())
        return runtime;
    // Qt gives no runtime folder when the one it finds is not private to the user. Relative
    // names would put the lock in the working folder and the socket under a name in the
    // temporary folder that every user shares.
    return Paths::privateTemporaryFolder().value_or(QString());
}

} // namespace

LocalSocketSingleInstance::LocalSocketSingleInstance(QString folder, QObject *parent)
    : SingleInstance(parent)
    , m_folder(folder.isEmpty() ? runtimeFolder() : std::move(folder))
{ }

LocalSocketSingleInstance::~LocalSocketSingleInstance()
{
    // Closing the server removes the socket file before the lock is released.
    if (m_server)
        m_server->close();
}

QString LocalSocketSingleInstance::socketPath() const
{
    return QDir(m_folder).filePath(QString::fromLatin1(socketFileName));
}

QString LocalSocketSingleInstance::lockPath() const
{
    return QDir(m_folder).filePath(QString::fromLatin1(lockFileName));
}

bool LocalSocketSingleInstance::claim()
{
    if (m_server)
        return true;
    if (m_folder.isEmpty()) {
        Logger::log(
            QStringLiteral("[SingleInstance] No private runtime folder; running without the single-instance check"));
        return true;
    }

    QDir().mkpath(m_folder);
    auto lock = std::make_unique<QLockFile>(lockPath());
    // Staleness is decided by the owner's process id alone, never by the lock's age: the
    // running instance holds it for days.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        if (lock->error() == QLockFile::LockFailedError)
            return false;
        // The folder cannot hold a lock: rather run twice than not at all.
        Logger::log(QStringLiteral("[SingleInstance] Could not create %1; running without the single-instance check")
                        .arg(lockPath()));
    } else {
        m_lock = std::move(lock);
    }

    // Whoever holds the lock owns the socket name, so a socket file found now was left by a
    // process that is gone.
    QLocalServer::removeServer(socketPath());
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(socketPath())) {
        Logger::log(
            QStringLiteral("[SingleInstance] Could not listen on %1: %2").arg(socketPath(), m_server->errorString()));
    }
    connect(m_server, &QLocalServer::newConnection, this, &LocalSocketSingleInstance::onNewConnection);
    return true;
}

void LocalSocketSingleInstance::onNewConnection()
{
    while (QLocalSocket *client = m_server->nextPendingConnection()) {
        connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
        connect(client, &QLocalSocket::readyRead, this, [this, client] { onClientData(client); });
    }
}

void LocalSocketSingleInstance::onClientData(QLocalSocket *client)
{
    QByteArray received = client->property("received").toByteArray() + client->read(64);
    if (!received.contains('\n')) {
        if (received.size() >= qsizetype(reopenMessage.size()))
            client->disconnectFromServer();
        else
            client->setProperty("received", received);
        return;
    }
    if (received == reopenMessage) {
        client->write(confirmation.data(), confirmation.size());
        client->flush();
        Q_EMIT reopenRequested();
    }
    client->disconnectFromServer();
}

bool LocalSocketSingleInstance::requestReopen()
{
    const QDeadlineTimer deadline(reopenTimeout);
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(socketPath());
        if (!socket.waitForConnected(int(std::max<qint64>(deadline.remainingTime(), 1)))) {
            // The running instance may not be listening yet.
            QThread::msleep(50);
            continue;
        }
        socket.write(reopenMessage.data(), reopenMessage.size());
        if (!socket.waitForBytesWritten(int(std::max<qint64>(deadline.remainingTime(), 1))))
            return false;
        QByteArray answer;
        while (!answer.contains('\n') && socket.waitForReadyRead(int(std::max<qint64>(deadline.remainingTime(), 1))))
            answer += socket.readAll();
        answer += socket.readAll();
        return answer == confirmation;
    }
    return false;
}
