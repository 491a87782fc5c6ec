#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// whisper.cpp's own command-line tool as whisper.cpp builds it (Release, OpenMP, unpatched; made
// by bench/build-stock-whisper-cli from the pinned source), the yardstick of the app's speed.
class WhisperCli
{
public:
    struct Run
    {
        // The tool's own timing of the work after loading (total minus load time).
        double milliseconds = 0;
        int encoderRuns = 0;
        // The whole run as the user waits for it: start of the process to its end.
        double wallMilliseconds = 0;
    };

    // The tool: $QUILLVANE_STOCK_WHISPER_CLI, or the one bench/build-stock-whisper-cli builds in
    // the build folder. Empty, with the way to build it on stderr, when there is none.
    static QString path();

    // Transcribes `wav` with `model` on `threads` threads, given `language` ("auto" detects it),
    // with the app's final-pass decoding; with `detectOnly` it only detects the language.
    // Nothing, and the end of the tool's output on stderr, when it reports no timings.
    static std::optional<Run> run(
        const QString &model, const QString &wav, int threads, const QString &language, bool detectOnly = false);

    // The tool with its own defaults, given English and greedy decoding (-l en -bs 1), and
    // `threads` threads when above 0 (else its own default).
    static std::optional<Run> runWithDefaults(const QString &model, const QString &wav, int threads = 0);

    // How long a run may take before it is stopped and counted as taking that long:
    // $QUILLVANE_WHISPER_CLI_LIMIT seconds, 30 minutes by default.
    static int timeLimitMilliseconds();

    // The thread count the tool takes when given none.
    static int defaultThreads();

private:
    static std::optional<Run> runTool(const QStringList &arguments);
};
