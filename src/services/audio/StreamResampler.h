#pragma once

#include "platform/audio/AudioCapture.h"

#include <memory>
#include <vector>

struct SRC_STATE_tag;

// Turns captured audio of any rate and channel count into mono at the target rate. Channels are
// averaged; the rate is changed by libsamplerate's band-limited sinc converter, which keeps its
// filter state from one buffer to the next, so consecutive buffers join without clicks and no
// samples are lost at their edges.
class StreamResampler
{
public:
    ~StreamResampler();
    StreamResampler(const StreamResampler &) = delete;
    StreamResampler &operator=(const StreamResampler &) = delete;

    static std::unique_ptr<StreamResampler> create(AudioCaptureFormat input, int outputRate, QString *error);

    // Appends the converted samples of `buffer` (in the input format) to `output`. False when
    // the converter failed; `output` is then unchanged.
    bool process(const AudioCaptureBuffer &buffer, std::vector<float> &output);

    // Appends the samples still held in the filter after the last buffer, so that the output as
    // a whole is as long as the input at the new rate.
    bool drain(std::vector<float> &output);

private:
    StreamResampler(AudioCaptureFormat input, int outputRate);
    bool run(const float *input, long frames, std::vector<float> &output);

    AudioCaptureFormat m_input;
    double m_ratio;
    SRC_STATE_tag *m_state = nullptr; // absent when only the channels change
    std::vector<float> m_mono;
    qint64 m_inputFrames = 0;
    qint64 m_outputFrames = 0;
};
