#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A terminal emulator running `cat` on a raw terminal line, so that pasted bytes reach the
// output file as they arrive, without a newline.
class TerminalProcess
{
public:
    using WithCommand = QStringList (*)(const QString &shellCommand);

    ~TerminalProcess();

    // Starts the terminal `program` with `arguments` and, inside it, the shell command that
    // `withCommand` adds to the arguments; true once its window is active and `cat` reads.
    bool start(const QString &program, const QStringList &arguments, WithCommand withCommand);
    // The same without a window manager: true once `cat` reads and the terminal's top-level
    // window exists, whichever window has the focus.
    bool startWithoutWindowManager(const QString &program, const QStringList &arguments, WithCommand withCommand);
    // The terminal's window once it started: the active window after start(), the top-level window
    // found by its _NET_WM_PID among the root's children after startWithoutWindowManager().
    quint32 windowId() const { return m_windowId; }

    // The bytes the program inside has read so far, as UTF-8.
    QString received() const;

    // How xterm and lxterminal are told the command to run.
    static QStringList xtermCommand(const QString &shellCommand);
    static QStringList lxterminalCommand(const QString &shellCommand);

private:
    QString outputPath() const { return m_dir.filePath(QStringLiteral("received")); }
    bool launch(const QString &program, const QStringList &arguments, WithCommand withCommand);

    QTemporaryDir m_dir;
    QProcess m_process;
    quint32 m_windowId = 0;
};
