#pragma once

#include "platform/audio/AudioCapture.h"

#include <span>

// The two sample computations of a recording: the level shown while speaking, and the boost.
namespace AudioSignal {

// The root mean square of channel 0 times 15, at most 1; 0 for a buffer without samples.
// Computed in 32-bit float.
float computeLevel(const AudioCaptureBuffer &buffer);

// Multiplies every sample by `gain` and clamps the result to [-1, 1]. A gain of exactly 1
// leaves the samples untouched, including any outside [-1, 1].
void applyGain(std::span<float> samples, float gain);

} // namespace AudioSignal
