#pragma once

#include "SingleInstance.h"

#include <QString>

#include <chrono>
#include <memory>

class QLocalServer;
class QLocalSocket;
class QLockFile;

// The running instance holds a lock file and listens on a local socket, both in the user's
// runtime folder ($XDG_RUNTIME_DIR, or the private temporary folder when that is not private). The lock decides who is
// first: it records its owner's process id, so the lock of a crashed instance counts as free, and the socket that
// instance left behind is replaced. A later launch connects to the socket and sends "reopen".
class LocalSocketSingleInstance : public SingleInstance
{
    Q_OBJECT

public:
    static constexpr auto lockFileName = "quillvane.lock";
    static constexpr auto socketFileName = "quillvane.socket";
    // How long a later launch keeps trying to reach the running instance (it may be just
    // starting up) and waits for its answer.
    static constexpr std::chrono::milliseconds reopenTimeout {3000};

    // `folder` empty: the user's runtime folder.
    explicit LocalSocketSingleInstance(QString folder = {}, QObject *parent = nullptr);
    ~LocalSocketSingleInstance() override;

    bool claim() override;
    bool requestReopen() override;

    QString socketPath() const;
    QString lockPath() const;

private:
    void onNewConnection();
    void onClientData(QLocalSocket *client);

    QString m_folder;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
};
