/*
 * Runs a program under test and lets a test watch its standard output line by line. Every query
 * first calls readOutput, which drains the pipe into m_pending and moves complete lines into
 * m_lines. Lines accumulate for the object's lifetime, so searches cover everything seen so far.
 * Standard error goes to a file in the scratch folder, read back only by report.
 */
#include "AppProcess.h"

#include <QDeadlineTimer>
#include <QFile>

#include <algorithm>

AppProcess::AppProcess(QString program)
{
    m_process.setProgram(std::move(program));
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.setStandardErrorFile(m_scratch.filePath(QStringLiteral("stderr.log")));
}

AppProcess::~AppProcess()
{
    if (isRunning())
        stop();
}

void AppProcess::setEnvironment(const QProcessEnvironment &environment)
{
    m_process.setProcessEnvironment(environment);
}

bool AppProcess::start(QString *error)
{
    // The clock starts before the launch, so elapsed() includes start-up; before start() it reads
    // 0.
    m_clock.start();
    m_process.start();
    if (!m_process.waitForStarted(10000)) {
        if (error)
            *error = m_process.program() + QStringLiteral(": ") + m_process.errorString();
        return false;
    }
    return true;
}

qint64 AppProcess::processId() const
{
    return m_process.processId();
}

bool AppProcess::isRunning() const
{
    return m_process.state() != QProcess::NotRunning;
}

std::chrono::milliseconds AppProcess::elapsed() const
{
    return std::chrono::milliseconds(m_clock.isValid() ? m_clock.elapsed() : 0);
}

void AppProcess::readOutput()
{
    // Without a running event loop QProcess reads the pipe only inside its waits.
    while (isRunning() && m_process.waitForReadyRead(0)) { }
    m_pending += m_process.readAllStandardOutput();
    qsizetype end;
    // Text after the last newline waits in m_pending: "ab\ncd" gives the line ab and keeps cd
    // until its newline arrives.
    while ((end = m_pending.indexOf('\n')) >= 0) {
        m_lines.append(QString::fromUtf8(m_pending.left(end)));
        m_pending.remove(0, end + 1);
    }
}

bool AppProcess::hasLine(const QString &text)
{
    readOutput();
    for (const QString &line : std::as_const(m_lines)) {
        if (line.contains(text))
            return true;
    }
    return false;
}

int AppProcess::countLines(const QString &text)
{
    readOutput();
    return int(
        std::count_if(m_lines.cbegin(), m_lines.cend(), [&](const QString &line) { return line.contains(text); }));
}

QStringList AppProcess::outputLines()
{
    readOutput();
    return m_lines;
}

bool AppProcess::waitForLine(const QString &text, std::chrono::milliseconds timeout)
{
    const QDeadlineTimer deadline(timeout);
    for (;;) {
        // Output is checked before the running state, so a line written just before the program
        // exited is still found.
        if (hasLine(text))
            return true;
        if (!isRunning() || deadline.hasExpired())
            return false;
        // Each wait lasts at most 100 ms, so the deadline and an exit are noticed soon.
        m_process.waitForReadyRead(int(std::min<qint64>(deadline.remainingTime(), 100)));
    }
}

bool AppProcess::waitForExit(std::chrono::milliseconds timeout)
{
    if (isRunning())
        m_process.waitForFinished(int(timeout.count()));
    readOutput();
    return !isRunning();
}

void AppProcess::stop(std::chrono::milliseconds grace)
{
    if (!isRunning())
        return;
    m_process.terminate();
    // terminate asks the program to quit first; kill forces it only after the grace period, with 5
    // more seconds to finish.
    if (!m_process.waitForFinished(int(grace.count()))) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    readOutput();
}

QString AppProcess::report()
{
    readOutput();
    QString text = QStringLiteral("--- output of %1 ---\n").arg(m_process.program()) + m_lines.join(QLatin1Char('\n'));
    if (!m_pending.isEmpty())
        text += QLatin1Char('\n') + QString::fromUtf8(m_pending);
    QFile errors(m_scratch.filePath(QStringLiteral("stderr.log")));
    if (errors.open(QIODevice::ReadOnly)) {
        // Only the last 4000 bytes, where the latest messages are.
        const QByteArray tail = errors.readAll().right(4000);
        text += QStringLiteral("\n--- end of its error output ---\n") + QString::fromUtf8(tail);
    }
    return text;
}
