/*
 * Runs the per-buffer pipeline on the capture thread. processTapBuffer and drain fill the reused
 * m_output, and deliver applies the gain, appends to the live buffer and writes to the file.
 * endEarly reports once, whether it is called for a write failure or by the capture.
 */
#include "CaptureProcessor.h"

#include "AudioSignal.h"

#include <utility>

CaptureProcessor::CaptureProcessor(LevelHandler levelHandler, std::unique_ptr<StreamResampler> converter,
    AudioCaptureFormat inputFormat, float gain, WavFileWriter &file, LiveAudioBuffer &liveBuffer, EndHandler endHandler)
    : m_levelHandler(std::move(levelHandler))
    , m_converter(std::move(converter))
    , m_inputFormat(inputFormat)
    , m_gain(gain)
    , m_file(file)
    , m_liveBuffer(liveBuffer)
    , m_endHandler(std::move(endHandler))
{
    m_output.reserve(16384);
}

void CaptureProcessor::processTapBuffer(const AudioCaptureBuffer &buffer)
{
    // The level comes first, for every buffer, whatever happens to the buffer afterwards.
    if (m_levelHandler)
        m_levelHandler(AudioSignal::computeLevel(buffer));
    // A buffer in a format other than the one that was opened is dropped after its level has been
    // reported.
    if (!buffer.samples || buffer.frameCount <= 0 || buffer.format != m_inputFormat)
        return;
    m_output.clear();
    if (m_converter) {
        // A failed conversion drops this one buffer without ending the recording.
        if (!m_converter->process(buffer, m_output))
            return;
    } else {
        // Without a converter the input is already 16 kHz mono, so the frame count equals the
        // sample count.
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
    m_liveBuffer.append(m_output);
    // After a write failure the live buffer still receives samples; only the file stops.
    if (m_fileFailed)
        return;
    // A full disk would otherwise cut the recording without a word: it ends here, and the file
    // keeps what was written.
    if (!m_file.write(m_output)) {
        m_fileFailed = true;
        endEarly(
            QStringLiteral("The recording could not be written to the temporary folder (the disk may be full)."), true);
    }
}

void CaptureProcessor::endEarly(const QString &reason, bool delivering)
{
    // std::exchange makes every call after the first one do nothing, whichever path made that
    // first call.
    if (std::exchange(m_ended, true))
        return;
    if (m_endHandler)
        m_endHandler(reason, delivering);
}
