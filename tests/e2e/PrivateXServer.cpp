/*
 * Runs a private Xvfb server. start() launches it through sh so that descriptor 3 goes into a file
 * in m_scratch, polls that file for the display number, stores ":N", and probes the display with
 * xdpyinfo. Use points DISPLAY at the server for its lifetime and puts the previous value back
 * afterwards. The destructor stops the server gently, while kill() ends it abruptly.
 */
#include "PrivateXServer.h"

#include "DesktopTools.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

PrivateXServer::PrivateXServer() = default;

PrivateXServer::~PrivateXServer()
{
    if (m_server.state() == QProcess::NotRunning)
        return;
    // SIGTERM comes first with five seconds' grace, then SIGKILL.
    m_server.terminate();
    if (!m_server.waitForFinished(5000)) {
        m_server.kill();
        m_server.waitForFinished(5000);
    }
}

void PrivateXServer::kill()
{
    m_server.kill();
    m_server.waitForFinished(5000);
}

bool PrivateXServer::start(QString *error)
{
    // The scratch folder can fail to be created, and the display number file lives in it.
    if (!m_scratch.isValid()) {
        *error = QStringLiteral("no scratch folder");
        return false;
    }
    // Xvfb picks a free display itself and writes its number to the descriptor given. It keeps
    // running without a reset when its last client leaves (the check below): a reset drops a
    // client that is connecting at that moment.
    const QString numberFile = m_scratch.filePath(QStringLiteral("display"));
    m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_server.setStandardOutputFile(QProcess::nullDevice());
    // The "sh" argument becomes $0 and numberFile becomes $1, quoted so that spaces in the path
    // survive. exec replaces the shell, so the QProcess's pid is Xvfb's, and terminate() and
    // kill() reach the server itself.
    m_server.start(QStringLiteral("sh"),
        {QStringLiteral("-c"),
            QStringLiteral(
                "exec Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset -ac 3>\"$1\" 2>/dev/null"),
            QStringLiteral("sh"), numberFile});
    if (!m_server.waitForStarted(10000)) {
        *error = QStringLiteral("Xvfb did not start: ") + m_server.errorString();
        return false;
    }
    const QDeadlineTimer deadline(20000);
    QString number;
    // The file can exist before Xvfb has written to it, so an empty read means another round. The
    // loop ends when a number appears, after 20 s, or when Xvfb exits.
    while (number.isEmpty() && !deadline.hasExpired() && m_server.state() == QProcess::Running) {
        QFile file(numberFile);
        if (file.open(QIODevice::ReadOnly))
            number = QString::fromLatin1(file.readLine()).trimmed();
        if (number.isEmpty())
            QThread::msleep(50);
    }
    if (number.isEmpty()) {
        *error = QStringLiteral("Xvfb gave no display number");
        return false;
    }
    m_display = QLatin1Char(':') + number;
    // The Use lasts only for the probe: DISPLAY comes back on every return from start().
    const Use use(*this);
    // The probe is quiet because a failure is an expected answer. xdpyinfo exits 0 only once the
    // server takes a connection.
    if (DesktopTools::run(QStringLiteral("xdpyinfo"), {}, nullptr, 20000, true) != 0) {
        *error = QStringLiteral("the display %1 takes no connection").arg(m_display);
        return false;
    }
    return true;
}

PrivateXServer::Use::Use(const PrivateXServer &server)
    : m_previous(qgetenv("DISPLAY"))
{
    qputenv("DISPLAY", server.displayName().toLocal8Bit());
}

PrivateXServer::Use::~Use()
{
    qputenv("DISPLAY", m_previous);
}
