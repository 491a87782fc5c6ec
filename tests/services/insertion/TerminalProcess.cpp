/*
 * Runs a terminal emulator as a child process whose inner shell makes its line raw without echo,
 * creates a "ready" file in a temporary directory and then becomes cat writing to a "received"
 * file. launch starts it with the command that the caller's WithCommand function builds. start and
 * startWithoutWindowManager call launch, then poll for up to 20 s until the ready file exists and
 * the terminal's window is found, and store that window's id.
 */
#include "TerminalProcess.h"

#include "FileText.h"
#include "platform/windowsystem/X11WindowSystem.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/XcbReply.h"

#include <QFile>
#include <QTest>

TerminalProcess::~TerminalProcess()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool TerminalProcess::launch(const QString &program, const QStringList &arguments, WithCommand withCommand)
{
    // The ready file is made only after stty succeeds, so its existence shows that the line is
    // already raw.
    const QString shellCommand = QStringLiteral("stty raw -echo && : > %1 && exec cat > %2")
                                     .arg(m_dir.filePath(QStringLiteral("ready")), outputPath());
    m_process.setProcessChannelMode(QProcess::ForwardedChannels);
    m_process.start(program, arguments + withCommand(shellCommand));
    return m_process.waitForStarted(10000);
}

bool TerminalProcess::start(const QString &program, const QStringList &arguments, WithCommand withCommand)
{
    if (!launch(program, arguments, withCommand))
        return false;
    return QTest::qWaitFor(
        [this] {
            const auto active = X11WindowSystem().activeApplication();
            // Only an active window of this very process counts, not a window of another process
            // that has the focus.
            if (!QFile::exists(m_dir.filePath(QStringLiteral("ready"))) || !active
                || active->processId != m_process.processId())
                return false;
            m_windowId = active->windowId;
            return true;
        },
        20000);
}

bool TerminalProcess::startWithoutWindowManager(
    const QString &program, const QStringList &arguments, WithCommand withCommand)
{
    if (!launch(program, arguments, withCommand))
        return false;
    const auto topLevelWindowOfProcess = [this]() -> quint32 {
        xcb_connection_t *connection = X11Connection::connection();
        XcbReply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(connection, xcb_query_tree(connection, X11Connection::rootWindow()), nullptr));
        if (!tree)
            return 0;
        const xcb_window_t *children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
            const auto pid
                = X11Connection::cardinalProperty(children[i], X11Connection::atom("_NET_WM_PID"), XCB_ATOM_CARDINAL);
            // Children without _NET_WM_PID are skipped and the first match wins; 0 means not found
            // yet, so the poll tries again.
            if (pid && qint64(*pid) == m_process.processId())
                return children[i];
        }
        return 0;
    };
    return QTest::qWaitFor(
        [&] {
            m_windowId = topLevelWindowOfProcess();
            return QFile::exists(m_dir.filePath(QStringLiteral("ready"))) && m_windowId != 0;
        },
        20000);
}

QString TerminalProcess::received() const
{
    return fileText(outputPath());
}

QStringList TerminalProcess::xtermCommand(const QString &shellCommand)
{
    return {QStringLiteral("-e"), QStringLiteral("sh"), QStringLiteral("-c"), shellCommand};
}

QStringList TerminalProcess::lxterminalCommand(const QString &shellCommand)
{
    // The command goes inside single quotes for sh, so it must hold no single quote itself.
    return {QStringLiteral("--command=sh -c '%1'").arg(shellCommand)};
}
