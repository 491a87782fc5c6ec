#pragma once

#include <QString>

#include <optional>

// whisper.cpp's own command-line tool, built from the same source as the app's engine, run with
// the app's final-pass decoding so that its timings compare with the app's.
class WhisperCli
{
public:
    struct Run
    {
        // The tool's own timing of the work after loading (total minus load time).
        double milliseconds = 0;
        int encoderRuns = 0;
    };

    // The tool's path; empty when the build has none.
    static QString path();

    // Transcribes `wav` with `model` on `threads` threads, given `language` ("auto" detects it);
    // with `detectOnly` it only detects the language. Nothing, and the end of the tool's output
    // on stderr, when it reports no timings.
    static std::optional<Run> run(
        const QString &model, const QString &wav, int threads, const QString &language, bool detectOnly = false);
};
