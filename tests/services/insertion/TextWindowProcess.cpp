/*
 * Drives a helper text-window child process through its standard input and output. start picks the
 * Qt or GTK program, passes --output pointing into a temporary directory, and reads lines until
 * "ready <window id>" arrives. Later lines go through readReports, which counts each "synced"
 * answer and keeps other non-empty lines as reports. handledEventsSentSoFar writes "sync" and
 * waits for that count to rise, and receivedText reads the output file back.
 */
#include "TextWindowProcess.h"

#include "FileText.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/XcbReply.h"

#include <QDeadlineTimer>
#include <QTest>

TextWindowProcess::TextWindowProcess(Toolkit toolkit)
    : m_toolkit(toolkit)
{
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

TextWindowProcess::~TextWindowProcess()
{
    if (m_process.state() != QProcess::NotRunning) {
        // terminate comes first so the child can exit by itself; kill follows only if it has not
        // finished within 5 s.
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
}

void TextWindowProcess::keepOffTheAccessibilityBus()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"));
    m_process.setProcessEnvironment(environment);
}

bool TextWindowProcess::start(const QStringList &arguments)
{
    QStringList toolkitArguments;
    QString program = QStringLiteral(QUILLVANE_TEXT_WINDOW);
    if (m_toolkit != Toolkit::qt) {
        program = QStringLiteral(QUILLVANE_GTK_TEXT_WINDOW);
        toolkitArguments
            = {QStringLiteral("--gtk"), m_toolkit == Toolkit::gtk3 ? QStringLiteral("3") : QStringLiteral("4")};
    }
    m_process.start(program,
        toolkitArguments + QStringList {QStringLiteral("--output"), m_dir.filePath(QStringLiteral("received.txt"))}
            + arguments);
    const QDeadlineTimer deadline(15000);
    while (!deadline.hasExpired() && m_process.state() != QProcess::NotRunning) {
        if (m_process.canReadLine()) {
            const QByteArray line = m_process.readLine().trimmed();
            if (line.startsWith("ready ")) {
                // The id is the text after the six-character "ready " prefix, so "ready 4194305"
                // gives 4194305. A non-numeric rest makes toUInt return 0, and start then fails.
                m_windowId = line.mid(6).toUInt();
                return m_windowId != 0;
            }
        }
        m_process.waitForReadyRead(100);
        QCoreApplication::processEvents();
    }
    return false;
}

QString TextWindowProcess::receivedText() const
{
    return fileText(m_dir.filePath(QStringLiteral("received.txt")));
}

void TextWindowProcess::readReports()
{
    while (m_process.canReadLine()) {
        const QString line = QString::fromUtf8(m_process.readLine().trimmed());
        if (line == QLatin1String("synced"))
            ++m_syncsAnswered;
        else if (!line.isEmpty())
            m_reports << line;
    }
}

QStringList TextWindowProcess::reports()
{
    readReports();
    return m_reports;
}

bool TextWindowProcess::handledEventsSentSoFar()
{
    readReports();
    // The count is taken before the write, so only a "synced" line that arrives after this "sync"
    // can end the wait.
    const int answered = m_syncsAnswered;
    if (m_process.write("sync\n") < 0)
        return false;
    const QDeadlineTimer deadline(10000);
    while (m_syncsAnswered == answered && !deadline.hasExpired() && m_process.state() != QProcess::NotRunning) {
        m_process.waitForReadyRead(100);
        readReports();
    }
    return m_syncsAnswered > answered;
}

bool anyKeyDown()
{
    xcb_connection_t *connection = X11Connection::connection();
    if (!connection)
        return false;
    XcbReply<xcb_query_keymap_reply_t> keymap(
        xcb_query_keymap_reply(connection, xcb_query_keymap(connection), nullptr));
    if (!keymap)
        return false;
    // keys is the server's bitmap with one bit per keycode, so any nonzero byte means at least one
    // key is down.
    for (uint8_t byte : keymap->keys) {
        if (byte != 0)
            return true;
    }
    return false;
}
