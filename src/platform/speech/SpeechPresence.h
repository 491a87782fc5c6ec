#pragma once

#include <span>

// Tells audio that holds no speech from audio that may, before and after recognition: a muted or
// silent microphone must not produce words.
namespace SpeechPresence {

// The loudest stretch of 16 kHz mono samples must reach about -60 dBFS (RMS over 20 ms): far
// below quiet speech at a low microphone gain, far above a muted input or digital silence.
constexpr float minimumLoudness = 0.001f;

// Whether some 20 ms stretch of `samples` is loud enough to hold speech.
bool mayHoldSpeech(std::span<const float> samples);

// Whether a recognised segment is one the model itself rates as no speech.
constexpr float noSpeechLimit = 0.8f;
constexpr bool isNoSpeech(float noSpeechProbability)
{
    return noSpeechProbability > noSpeechLimit;
}

} // namespace SpeechPresence
