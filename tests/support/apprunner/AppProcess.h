#pragma once

#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>

// The application binary running as its own process, the way a user starts it. Its standard
// output is kept line by line (the application logs there); its standard error, where
// whisper.cpp writes a lot, goes to a file so that the pipe never fills. A process still running
// when the object goes is terminated, and killed if it does not end.
class AppProcess
{
public:
    explicit AppProcess(QString program);
    ~AppProcess();
    AppProcess(const AppProcess &) = delete;
    AppProcess &operator=(const AppProcess &) = delete;

    // The process's environment; the caller's own by default.
    void setEnvironment(const QProcessEnvironment &environment);

    // Starts the process and the clock of `elapsed()`. False with the reason in `error`.
    bool start(QString *error = nullptr);
    qint64 processId() const;
    bool isRunning() const;
    // Time since start() was called.
    std::chrono::milliseconds elapsed() const;

    // Waits until a line of the standard output contains `text` (also one logged before the
    // call). False when the time runs out or the process ends first.
    bool waitForLine(const QString &text, std::chrono::milliseconds timeout);
    bool hasLine(const QString &text);
    int countLines(const QString &text);
    QStringList outputLines();

    // Waits for the process to end by itself.
    bool waitForExit(std::chrono::milliseconds timeout);
    int exitCode() const { return m_process.exitCode(); }
    QProcess::ExitStatus exitStatus() const { return m_process.exitStatus(); }

    // SIGTERM, then SIGKILL when the process has not ended after `grace`.
    void stop(std::chrono::milliseconds grace = std::chrono::seconds(5));

    // The output so far and the end of the error output, for failure messages.
    QString report();

private:
    void readOutput();

    QProcess m_process;
    QTemporaryDir m_scratch;
    QElapsedTimer m_clock;
    QByteArray m_pending;
    QStringList m_lines;
};
