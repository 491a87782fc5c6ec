#pragma once

#include <QString>

#include <vector>

// Synthetic 16 kHz mono audio for transcription tests.
class TestAudio
{
public:
    static constexpr int sampleRate = 16000;

    // A sine tone with a slow tremolo, `seconds` long.
    static std::vector<float> tone(double seconds, double frequency = 440.0, float amplitude = 0.3f);

    // Writes 16 kHz mono 32-bit float WAV (the recorder's format). False with a reason on failure.
    static bool writeWav(const QString &path, const std::vector<float> &samples, QString *error = nullptr);

    // Spoken `text` from espeak-ng (American English voice), converted to 16 kHz mono float WAV at `path` with sox.
    // False when either tool is missing or fails.
    static bool speak(const QString &text, const QString &path, QString *error = nullptr);
};
