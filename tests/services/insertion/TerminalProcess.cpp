#include "TerminalProcess.h"

#include "platform/windowsystem/X11WindowSystem.h"

#include <QFile>
#include <QTest>

TerminalProcess::~TerminalProcess()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool TerminalProcess::start(const QString &program, const QStringList &arguments, WithCommand withCommand)
{
    const QString shellCommand = QStringLiteral("stty raw -echo && : > %1 && exec cat > %2")
                                     .arg(m_dir.filePath(QStringLiteral("ready")), outputPath());
    m_process.setProcessChannelMode(QProcess::ForwardedChannels);
    m_process.start(program, arguments + withCommand(shellCommand));
    if (!m_process.waitForStarted(10000))
        return false;
    return QTest::qWaitFor(
        [this] {
            const auto active = X11WindowSystem().activeApplication();
            return QFile::exists(m_dir.filePath(QStringLiteral("ready"))) && active
                && active->processId == m_process.processId();
        },
        20000);
}

QString TerminalProcess::received() const
{
    QFile file(outputPath());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QStringList TerminalProcess::xtermCommand(const QString &shellCommand)
{
    return {QStringLiteral("-e"), QStringLiteral("sh"), QStringLiteral("-c"), shellCommand};
}

QStringList TerminalProcess::lxterminalCommand(const QString &shellCommand)
{
    return {QStringLiteral("--command=sh -c '%1'").arg(shellCommand)};
}
