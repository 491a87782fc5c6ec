/*
 * Locates the stock whisper-cli and runs it as a child process, timing the whole run and reading
 * the tool's own timings from its output. path checks the environment variable, then the
 * compiled-in path. run passes the app's final-pass decoding flags; runWithDefaults passes only
 * model, file, language and greedy search. Both go through runTool, which enforces the time limit
 * and returns work time (total minus load), encoder runs and wall time.
 */
#include "WhisperCli.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>
#include <cstdio>
#include <thread>

QString WhisperCli::path()
{
    // The environment variable wins over the compiled-in path; either is accepted only if it is
    // executable.
    QString tool = qEnvironmentVariable("QUILLVANE_STOCK_WHISPER_CLI");
#ifdef QUILLVANE_STOCK_WHISPER_CLI
    if (tool.isEmpty())
        tool = QStringLiteral(QUILLVANE_STOCK_WHISPER_CLI);
#endif
    if (QFileInfo(tool).isExecutable())
        return tool;
    std::fprintf(stderr,
        "no stock whisper-cli (%s): build it with bench/build-stock-whisper-cli, or name it in "
        "QUILLVANE_STOCK_WHISPER_CLI\n",
        qPrintable(tool));
    return {};
}

int WhisperCli::timeLimitMilliseconds()
{
    const int seconds = qEnvironmentVariableIntValue("QUILLVANE_WHISPER_CLI_LIMIT");
    // Unset, zero or negative means 1800 s; e.g. 600 gives 600000 ms.
    return (seconds > 0 ? seconds : 1800) * 1000;
}

int WhisperCli::defaultThreads()
{
    // Capped at 4: sixteen processors give 4, two give 2; hardware_concurrency reports 0 when the
    // count is unknown.
    return std::min(4, int(std::thread::hardware_concurrency()));
}

std::optional<WhisperCli::Run> WhisperCli::run(
    const QString &model, const QString &wav, int threads, const QString &language, bool detectOnly)
{
    QStringList arguments {QStringLiteral("-m"), model, QStringLiteral("-f"), wav, QStringLiteral("-t"),
        QString::number(threads), QStringLiteral("-nt"), QStringLiteral("-l"), language,
        // The same decoding as the final pass: greedy, five candidates when sampling, three
        // fallbacks up to temperature 1, the same thresholds.
        QStringLiteral("-bs"), QStringLiteral("1"), QStringLiteral("-bo"), QStringLiteral("5"), QStringLiteral("-tpi"),
        QString::number(1.0 / 3.0 - 1e-4), QStringLiteral("-et"), QStringLiteral("2.4"), QStringLiteral("-lpt"),
        QStringLiteral("-1.0"), QStringLiteral("-nth"), QStringLiteral("0.6")};
    if (detectOnly)
        arguments << QStringLiteral("-dl");
    return runTool(arguments);
}

std::optional<WhisperCli::Run> WhisperCli::runWithDefaults(const QString &model, const QString &wav, int threads)
{
    QStringList arguments {QStringLiteral("-m"), model, QStringLiteral("-f"), wav, QStringLiteral("-l"),
        QStringLiteral("en"), QStringLiteral("-bs"), QStringLiteral("1")};
    if (threads > 0)
        arguments << QStringLiteral("-t") << QString::number(threads);
    return runTool(arguments);
}

std::optional<WhisperCli::Run> WhisperCli::runTool(const QStringList &arguments)
{
    QProcess process;
    QElapsedTimer wall;
    wall.start();
    process.start(path(), arguments);
    // On timeout the process is killed and reaped. The run returned counts the wall time as its
    // work time, with no encoder runs.
    if (!process.waitForFinished(timeLimitMilliseconds())) {
        process.kill();
        process.waitForFinished();
        const double wallMilliseconds = double(wall.nsecsElapsed()) / 1e6;
        std::fprintf(
            stderr, "whisper-cli stopped after %.0f s (QUILLVANE_WHISPER_CLI_LIMIT)\n", wallMilliseconds / 1000);
        // At least this long: counted as the limit.
        return Run {wallMilliseconds, 0, wallMilliseconds};
    }
    const double wallMilliseconds = double(wall.nsecsElapsed()) / 1e6;
    // Stderr and stdout are joined, so the timing lines are found on either stream.
    const QString output = QString::fromLocal8Bit(process.readAllStandardError() + process.readAllStandardOutput());
    static const QRegularExpression total(QStringLiteral("total time =\\s*([0-9.]+) ms"));
    static const QRegularExpression load(QStringLiteral("load time =\\s*([0-9.]+) ms"));
    static const QRegularExpression encode(QStringLiteral("encode time =\\s*([0-9.]+) ms /\\s*(\\d+) runs"));
    const auto t = total.match(output), l = load.match(output), e = encode.match(output);
    if (!t.hasMatch() || !l.hasMatch() || !e.hasMatch()) {
        std::fprintf(stderr, "whisper-cli gave no timings:\n%s\n", qPrintable(output.right(2000)));
        return std::nullopt;
    }
    // whisper.cpp reports at least one run; no encoding time means none completed.
    const int runs = e.captured(1).toDouble() > 0 ? e.captured(2).toInt() : 0;
    // Example: total 3200 ms minus load 450 ms gives 2750 ms of work.
    return Run {t.captured(1).toDouble() - l.captured(1).toDouble(), runs, wallMilliseconds};
}
