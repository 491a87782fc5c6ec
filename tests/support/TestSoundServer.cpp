/*
 * Controls the session's sound daemon through the process id it writes under the runtime folder.
 * Pause, resume and kill send signals to that id, kill then polls /proc until the process is gone,
 * and start reruns the session's start script.
 */
#include "TestSoundServer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <csignal>

namespace {

QString pidFile()
{
    return qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/pulse/pid");
}

// The process's state letter from /proc ('Z' for a zombie), or nothing once it is gone.
QChar processState(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray line = stat.readAll();
    // "pid (comm) S ...": the state follows the last parenthesis.
    const qsizetype close = line.lastIndexOf(')');
    // From "812 (pulse audio) S 1" the last ')' is at 16 and the state S at 18; the last
    // parenthesis is used because the name may hold spaces or parentheses.
    return close >= 0 && close + 2 < line.size() ? QChar(line.at(close + 2)) : QChar();
}

qint64 daemonPid()
{
    QFile file(pidFile());
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    bool ok = false;
    const qint64 pid = file.readAll().trimmed().toLongLong(&ok);
    return ok ? pid : 0;
}

bool signalDaemon(int signal)
{
    const qint64 pid = daemonPid();
    // Without pid > 0, kill with 0 would signal this whole process group.
    return pid > 0 && ::kill(static_cast<pid_t>(pid), signal) == 0;
}

} // namespace

bool TestSoundServer::pause()
{
    return signalDaemon(SIGSTOP);
}

bool TestSoundServer::resume()
{
    return signalDaemon(SIGCONT);
}

bool TestSoundServer::kill()
{
    const qint64 pid = daemonPid();
    if (pid <= 0 || ::kill(static_cast<pid_t>(pid), SIGKILL) != 0)
        return false;
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 10000) {
        const QChar state = processState(pid);
        // A zombie has already died and only waits for its parent to reap it.
        if (state.isNull() || state == QLatin1Char('Z'))
            return true;
        QThread::msleep(20);
    }
    return false;
}

bool TestSoundServer::start()
{
    const QString script = qEnvironmentVariable("QUILLVANE_TEST_SOUND_SERVER");
    if (script.isEmpty())
        return false;
    const QString log = qEnvironmentVariable("QUILLVANE_TEST_SESSION_DIR") + QStringLiteral("/logs/pulse.log");
    // Success only when the script exits with 0.
    return QProcess::execute(script, {log}) == 0;
}
