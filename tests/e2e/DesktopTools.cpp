/*
 * Drives the X desktop for end-to-end tests by running xdotool as a child process. Every helper
 * goes through run, which starts the program, waits with a timeout and yields the exit code or -1.
 * The other helpers build xdotool commands on top of it: they read the active window and its
 * process id, activate a window, press keys, click at a point and list a process's visible windows
 * with their geometry.
 */
#include "DesktopTools.h"

#include <QProcess>
#include <QThread>

// Returns -1 when the program does not start within 10 s, does not finish within timeoutMs, or
// crashes; otherwise its exit code. Standard output is read only after the process has finished.
int DesktopTools::run(const QString &program, const QStringList &arguments, QString *output, int timeoutMs, bool quiet)
{
    QProcess process;
    // In quiet mode stderr is kept in the process's own buffer and never read, so it is not shown;
    // otherwise it goes straight to this process's stderr.
    process.setProcessChannelMode(quiet ? QProcess::SeparateChannels : QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    if (!process.waitForStarted(10000))
        return -1;
    if (!process.waitForFinished(timeoutMs)) {
        // A process that ran past the timeout is killed and given up to 5 s to exit, so it is not
        // left running.
        process.kill();
        process.waitForFinished(5000);
        return -1;
    }
    if (output)
        *output = QString::fromUtf8(process.readAllStandardOutput());
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

namespace {

std::optional<qint64> numberFrom(const QString &program, const QStringList &arguments)
{
    QString output;
    // Without an active window yet, xdotool fails with a message: that is the answer "none".
    if (DesktopTools::run(program, arguments, &output, 30000, true) != 0)
        return std::nullopt;
    bool ok = false;
    // Trailing whitespace and the newline are trimmed before parsing; output that is not a number
    // also yields nullopt.
    const qint64 value = output.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

} // namespace

std::optional<quint32> DesktopTools::activeWindow()
{
    const std::optional<qint64> window = numberFrom(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")});
    // The number is parsed as 64 bits and then cast to quint32.
    return window ? std::optional<quint32>(quint32(*window)) : std::nullopt;
}

std::optional<qint64> DesktopTools::activeWindowProcess()
{
    // xdotool chains the commands: getwindowpid works on the window that getactivewindow found.
    return numberFrom(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow"), QStringLiteral("getwindowpid")});
}

bool DesktopTools::activate(quint32 window)
{
    // --sync makes xdotool wait until the window is actually active, so the call returns only once
    // that is done or after 10 s.
    return run(QStringLiteral("xdotool"),
               {QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(window)}, nullptr, 10000)
        == 0;
}

bool DesktopTools::pressKeys(const QString &keys)
{
    // keys is passed as a single argument in xdotool's key-name syntax.
    return run(QStringLiteral("xdotool"), {QStringLiteral("key"), keys}) == 0;
}

bool DesktopTools::click(const QPoint &point, int button)
{
    // Moving first and settling lets the target see the pointer arrive before the press, as with
    // a real mouse (a menu selects the item under the pointer on motion).
    if (run(QStringLiteral("xdotool"),
            {QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y())})
        != 0)
        return false;
    QThread::msleep(200);
    // button is xdotool's button number, where 1 is the left button and 3 the right.
    return run(QStringLiteral("xdotool"), {QStringLiteral("click"), QString::number(button)}) == 0;
}

QList<std::pair<quint32, QRect>> DesktopTools::visibleWindows(qint64 processId)
{
    QString ids;
    // The search's exit code is ignored: when nothing is found the output is empty and the list
    // comes back empty.
    run(QStringLiteral("xdotool"),
        {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
            QString::number(processId)},
        &ids);
    QList<std::pair<quint32, QRect>> windows;
    for (const QString &id : ids.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        QString shell;
        // A window whose geometry cannot be read is left out of the result.
        if (run(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), id}, &shell)
            != 0)
            continue;
        QRect geometry;
        for (const QString &line : shell.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            // The value is the text after the first '='; moveLeft and moveTop keep the size and
            // setWidth and setHeight keep the corner, so the lines can come in any order.
            const QString value = line.section(QLatin1Char('='), 1);
            if (line.startsWith(QLatin1String("X=")))
                geometry.moveLeft(value.toInt());
            else if (line.startsWith(QLatin1String("Y=")))
                geometry.moveTop(value.toInt());
            else if (line.startsWith(QLatin1String("WIDTH=")))
                geometry.setWidth(value.toInt());
            else if (line.startsWith(QLatin1String("HEIGHT=")))
                geometry.setHeight(value.toInt());
        }
        // A key missing from the output leaves that part of the default QRect, which is 0 for the
        // position and the size.
        windows.append({id.toUInt(), geometry});
    }
    return windows;
}
