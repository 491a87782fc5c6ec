#pragma once

#include <QStringView>

#include <span>

// Tells audio that holds no speech from audio that may, before and after recognition: a muted or
// silent microphone must not produce words.
namespace SpeechPresence {

// The loudest stretch of 16 kHz mono samples must reach about -60 dBFS (RMS over 20 ms): far
// below quiet speech at a low microphone gain, far above a muted input or digital silence.
constexpr float minimumLoudness = 0.001f;

// Whether some 20 ms stretch of `samples` is loud enough to hold speech.
bool mayHoldSpeech(std::span<const float> samples);

// Whether a recognised segment holds words: not when the model itself rates it as no speech,
// nor when it is only a note on the sound such as "[BLANK_AUDIO]" or "(wind blowing)".
constexpr float noSpeechLimit = 0.8f;
bool isSpeech(float noSpeechProbability, QStringView text);

} // namespace SpeechPresence
