/*
 * Converts captured buffers into mono at the target rate. `create` checks the format and opens a
 * libsamplerate state only when the rates differ. `process` downmixes each buffer and passes it
 * through `run`, and `drain` flushes the filter at the end. `run` counts every frame in and out,
 * and `drain` uses those totals to make the whole output as long as the input times the ratio.
 * Buffers must come in the format given to `create`, and `drain` follows the last `process`.
 */
#include "StreamResampler.h"

#include <samplerate.h>

#include <cmath>

StreamResampler::StreamResampler(AudioCaptureFormat input, int outputRate)
    : m_input(input)
    , m_ratio(static_cast<double>(outputRate) / input.sampleRate)
{ }

StreamResampler::~StreamResampler()
{
    if (m_state)
        src_delete(m_state);
}

std::unique_ptr<StreamResampler> StreamResampler::create(AudioCaptureFormat input, int outputRate, QString *error)
{
    if (!input.isValid() || outputRate <= 0) {
        if (error)
            *error = QStringLiteral("The microphone's audio format cannot be converted.");
        return nullptr;
    }
    std::unique_ptr<StreamResampler> resampler(new StreamResampler(input, outputRate));
    // Equal rates need no converter: m_state stays null, and `process` appends the downmixed
    // frames unchanged.
    if (input.sampleRate != outputRate) {
        int code = 0;
        resampler->m_state = src_new(SRC_SINC_MEDIUM_QUALITY, 1, &code);
        // A ratio libsamplerate cannot handle is refused here. A state that was opened is freed by
        // the destructor when the unique_ptr goes.
        if (!resampler->m_state || src_is_valid_ratio(resampler->m_ratio) == 0) {
            if (error)
                *error = QStringLiteral("The microphone's audio format cannot be converted: %1")
                             .arg(QString::fromUtf8(src_strerror(code)));
            return nullptr;
        }
    }
    return resampler;
}

bool StreamResampler::process(const AudioCaptureBuffer &buffer, std::vector<float> &output)
{
    // A buffer in another format than the one given at creation is refused rather than misread.
    if (buffer.format != m_input || !buffer.samples || buffer.frameCount <= 0)
        return false;
    const qsizetype channels = m_input.channelCount;
    const float *mono = buffer.samples;
    if (channels > 1) {
        m_mono.resize(static_cast<size_t>(buffer.frameCount));
        for (qsizetype frame = 0; frame < buffer.frameCount; ++frame) {
            float sum = 0.0f;
            for (qsizetype channel = 0; channel < channels; ++channel)
                sum += buffer.samples[frame * channels + channel];
            // Interleaved channels are averaged per frame: a stereo frame of 0.4 and 0.2 becomes
            // 0.3. m_mono is reused from one buffer to the next.
            m_mono[static_cast<size_t>(frame)] = sum / static_cast<float>(channels);
        }
        mono = m_mono.data();
    }
    if (!m_state) {
        output.insert(output.end(), mono, mono + buffer.frameCount);
        return true;
    }
    return run(mono, static_cast<long>(buffer.frameCount), output);
}

bool StreamResampler::drain(std::vector<float> &output)
{
    if (!m_state)
        return true;
    // The filter gives out its last samples only when more input pushes them through: feed
    // silence until the output has the length of the input, and cut what goes beyond.
    const qint64 wanted = std::llround(static_cast<double>(m_inputFrames) * m_ratio);
    // Example: 48000 input frames at a ratio of 1/3 give 16000 wanted. If 15900 have come out so
    // far, 1024-frame blocks of silence are fed until the count reaches 16000 or more, and the
    // surplus is cut. At most 64 rounds are fed.
    const size_t start = output.size();
    const std::vector<float> silence(1024, 0.0f);
    for (int round = 0; m_outputFrames < wanted && round < 64; ++round) {
        if (!run(silence.data(), static_cast<long>(silence.size()), output)) {
            output.resize(start);
            return false;
        }
    }
    const qint64 excess = m_outputFrames - wanted;
    if (excess > 0) {
        // Only samples appended by this call are cut, never ones already in `output` before it.
        output.resize(output.size() - static_cast<size_t>(std::min<qint64>(excess, qint64(output.size() - start))));
        m_outputFrames = wanted;
    }
    return true;
}

bool StreamResampler::run(const float *input, long frames, std::vector<float> &output)
{
    const size_t start = output.size();
    long used = 0;
    qint64 produced = 0;
    for (;;) {
        const long remaining = frames - used;
        // Room for the output this input should yield, plus 256 frames of margin; the unused room
        // is trimmed right after the call.
        const long capacity = static_cast<long>(std::ceil(remaining * m_ratio)) + 256;
        const size_t before = output.size();
        output.resize(before + static_cast<size_t>(capacity));
        SRC_DATA data = {};
        data.data_in = input + used;
        data.input_frames = remaining;
        data.data_out = output.data() + before;
        data.output_frames = capacity;
        data.src_ratio = m_ratio;
        if (src_process(m_state, &data) != 0) {
            output.resize(start);
            return false;
        }
        output.resize(before + static_cast<size_t>(data.output_frames_gen));
        used += data.input_frames_used;
        produced += data.output_frames_gen;
        // The loop stops when all input is used, or when a call neither took input nor gave
        // output, so it cannot spin forever.
        if (used >= frames || (data.input_frames_used == 0 && data.output_frames_gen == 0))
            break;
    }
    // The totals change only on success; on failure `output` is also cut back to its length before
    // the call.
    m_inputFrames += used;
    m_outputFrames += produced;
    return true;
}
