/*
 * Holds the per-buffer sample math of a recording: an RMS level meter over channel 0 and an
 * in-place gain with clamping.
 */
#include "AudioSignal.h"

#include <algorithm>
#include <cmath>

namespace AudioSignal {

float computeLevel(const AudioCaptureBuffer &buffer)
{
    if (!buffer.samples || buffer.frameCount <= 0 || buffer.format.channelCount <= 0)
        return 0.0f;
    const qsizetype stride = buffer.format.channelCount;
    float sum = 0.0f;
    for (qsizetype frame = 0; frame < buffer.frameCount; ++frame) {
        // Indexing by frame × channel count reads only channel 0 of the interleaved samples.
        const float sample = buffer.samples[frame * stride];
        sum += sample * sample;
    }
    // An RMS of 0.05 gives a level of 0.75; any RMS of about 0.067 or more saturates at 1.
    const float level = std::sqrt(sum / static_cast<float>(buffer.frameCount)) * 15.0f;
    return std::min(level, 1.0f);
}

void applyGain(std::span<float> samples, float gain)
{
    if (gain == 1.0f)
        return;
    for (float &sample : samples)
        sample = std::max(std::min(sample * gain, 1.0f), -1.0f);
}

} // namespace AudioSignal
