#pragma once

#include <QStringView>
#include <QtGlobal>

#include <span>

// Tells audio that holds no speech from audio that may, before and after recognition: a muted or
// silent microphone must not produce words.
namespace SpeechPresence {

// The largest sample a recording can hold: a boosted capture is clamped to [-1, 1], and a sound
// server that amplifies its input by itself gives a few times full scale at most. Anything larger,
// infinities and NaNs come from a damaged file, never from a microphone; Whisper turns even one of
// them into made-up text ("!!!!!!!!").
constexpr float largestAudioSample = 100.0f;

// Silences every 20 ms stretch of 16 kHz mono samples that holds a sample that is no audio
// (not finite, or larger than largestAudioSample): no words come from them, and those of the
// sound around them stay. Returns the number of stretches silenced.
qsizetype silenceWhatIsNoAudio(std::span<float> samples);

// The loudest stretch of 16 kHz mono samples must reach about -60 dBFS (RMS over 20 ms): far
// below quiet speech at a low microphone gain, far above a muted input or digital silence.
constexpr float minimumLoudness = 0.001f;

// Whether some 20 ms stretch of `samples` is loud enough to hold speech.
bool mayHoldSpeech(std::span<const float> samples);

// Whether a recognised segment holds words: not when the model itself rates it as no speech,
// nor when it is only a note on the sound such as "[BLANK_AUDIO]" or "(wind blowing)".
// The English-only tiny model rates hum and rumble about 0.85-0.9, faint hiss and tones about
// 0.7-0.8, and speech below 0.4 (a lone "Yes." the highest). whisper.cpp itself drops segments
// above the decoding's no-speech threshold (0.6) whose words it is unsure of; this limit also
// drops the confident ones, and stays well clear of speech.
constexpr float noSpeechLimit = 0.8f;
bool isSpeech(float noSpeechProbability, QStringView text);

} // namespace SpeechPresence
