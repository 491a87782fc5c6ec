#include "CaptureProcessor.h"

#include "AudioSignal.h"

CaptureProcessor::CaptureProcessor(LevelHandler levelHandler, std::unique_ptr<StreamResampler> converter,
    AudioCaptureFormat inputFormat, float gain, WavFileWriter &file, LiveAudioBuffer &liveBuffer)
    : m_levelHandler(std::move(levelHandler))
    , m_converter(std::move(converter))
    , m_inputFormat(inputFormat)
    , m_gain(gain)
    , m_file(file)
    , m_liveBuffer(liveBuffer)
{
    m_output.reserve(16384);
}

void CaptureProcessor::processTapBuffer(const AudioCaptureBuffer &buffer)
{
    // The level comes first, for every buffer, whatever happens to the buffer afterwards.
    if (m_levelHandler)
        m_levelHandler(AudioSignal::computeLevel(buffer));
    if (!buffer.samples || buffer.frameCount <= 0 || buffer.format != m_inputFormat)
        return;
    m_output.clear();
    if (m_converter) {
        if (!m_converter->process(buffer, m_output))
            return;
    } else {
        m_output.assign(buffer.samples, buffer.samples + buffer.frameCount);
    }
    deliver();
}

void CaptureProcessor::drain()
{
    if (!m_converter)
        return;
    m_output.clear();
    if (m_converter->drain(m_output))
        deliver();
}

void CaptureProcessor::deliver()
{
    if (m_output.empty())
        return;
    AudioSignal::applyGain(m_output, m_gain);
    // A failed write loses this buffer only; the recording goes on.
    m_file.write(m_output);
    m_liveBuffer.append(m_output);
}
