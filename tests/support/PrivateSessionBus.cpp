/*
 * Writes a bus configuration and service files into a temporary folder, starts dbus-daemon on them
 * and reads the address it prints; connect then opens named connections to that address. Only
 * start writes the service files, so a service added after start gets no file. The destructor
 * drops every recorded connection name and then stops the daemon.
 */
#include "PrivateSessionBus.h"

#include <QDir>
#include <QFile>

namespace {

bool writeFile(const QString &path, const QString &text, QString *error)
{
    QFile file(path);
    // flush makes a failed buffered write show up here rather than go unnoticed when the file
    // closes.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text.toUtf8()) < 0 || !file.flush()) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

} // namespace

PrivateSessionBus::~PrivateSessionBus()
{
    // Qt keeps a named connection until disconnectFromBus, and connectToBus with a known name
    // returns the old one. Dropping the names lets a later bus reuse them.
    for (const QString &name : std::as_const(m_names))
        QDBusConnection::disconnectFromBus(name);
    if (m_daemon.state() != QProcess::NotRunning) {
        m_daemon.terminate();
        // Waits up to 5 s for SIGTERM to end the daemon before killing it, then reaps it.
        if (!m_daemon.waitForFinished(5000))
            m_daemon.kill();
        m_daemon.waitForFinished(5000);
    }
}

void PrivateSessionBus::addService(const QString &name, const QString &command)
{
    m_services.append({name, command});
}

bool PrivateSessionBus::writeConfiguration(QString *error) const
{
    if (!m_folder.isValid()) {
        *error = QStringLiteral("no folder for the bus configuration: ") + m_folder.errorString();
        return false;
    }
    const QString services = m_folder.filePath(QStringLiteral("services"));
    if (!QDir().mkpath(services)) {
        *error = QStringLiteral("cannot create ") + services;
        return false;
    }
    for (const Service &service : m_services) {
        // For name org.freedesktop.Notifications and command /bin/server, the file holds
        // Name=org.freedesktop.Notifications and Exec=/bin/server under [D-BUS Service].
        const QString text = QStringLiteral("[D-BUS Service]\nName=%1\nExec=%2\n").arg(service.name, service.command);
        if (!writeFile(services + QLatin1Char('/') + service.name + QStringLiteral(".service"), text, error))
            return false;
    }
    // The bus listens on a socket in the system temporary folder and uses EXTERNAL authentication.
    // The services folder is its only service folder, and the policy lets anyone send, own or
    // eavesdrop. Both paths are XML-escaped.
    const QString configuration
        = QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                         " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                         "<busconfig>\n"
                         "  <type>session</type>\n"
                         "  <listen>unix:tmpdir=%1</listen>\n"
                         "  <auth>EXTERNAL</auth>\n"
                         "  <servicedir>%2</servicedir>\n"
                         "  <policy context=\"default\">\n"
                         "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                         "    <allow eavesdrop=\"true\"/>\n"
                         "    <allow own=\"*\"/>\n"
                         "  </policy>\n"
                         "</busconfig>\n")
              .arg(QDir::tempPath().toHtmlEscaped(), services.toHtmlEscaped());
    return writeFile(m_folder.filePath(QStringLiteral("session.conf")), configuration, error);
}

bool PrivateSessionBus::start(QString *error)
{
    if (!writeConfiguration(error))
        return false;
    m_daemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // --nofork keeps the daemon as this QProcess's own child, so terminate reaches it;
    // --print-address=1 puts the address on standard output.
    m_daemon.start(QStringLiteral("dbus-daemon"),
        {QStringLiteral("--config-file=") + m_folder.filePath(QStringLiteral("session.conf")),
            QStringLiteral("--nofork"), QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
    if (!m_daemon.waitForStarted(10000)) {
        *error = QStringLiteral("dbus-daemon did not start: ") + m_daemon.errorString();
        return false;
    }
    while (!m_daemon.canReadLine()) {
        if (!m_daemon.waitForReadyRead(10000)) {
            *error = QStringLiteral("dbus-daemon named no address");
            return false;
        }
    }
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    return true;
}

QDBusConnection PrivateSessionBus::connect(const QString &name) const
{
    m_names.append(name);
    return QDBusConnection::connectToBus(m_address, name);
}
