/*
 * Test double for audio capture. open records the request and picks the format, and start installs
 * the handlers. feed and endEarly drive those handlers from the test's thread, and stop removes
 * them. A recursive mutex guards the handler state, so stop waits for a feed in progress, while a
 * handler or onStop may re-enter on the same thread.
 */
#include "FakeAudioCapture.h"

#include <utility>

Result<AudioCaptureFormat> FakeAudioCapture::open(AudioCaptureFormat wanted)
{
    lastWanted = wanted;
    if (openFailure)
        return Result<AudioCaptureFormat>::failure(*openFailure);
    // When wanted differs and acceptsAnyFormat is off, the device format comes back, as it would
    // from a device that keeps its own format.
    m_format = acceptsAnyFormat ? wanted : deviceFormat;
    return m_format;
}

Status FakeAudioCapture::start(qsizetype frames, BufferHandler handler, EndHandler ended)
{
    if (startFailure)
        return Status::failure(*startFailure);
    std::lock_guard lock(m_mutex);
    framesPerBuffer = frames;
    m_handler = std::move(handler);
    m_ended = std::move(ended);
    ++startCount;
    return Status::success();
}

void FakeAudioCapture::stop()
{
    std::lock_guard lock(m_mutex);
    if (!m_handler)
        return;
    if (onStop)
        onStop();
    m_handler = nullptr;
    m_ended = nullptr;
    ++stopCount;
}

bool FakeAudioCapture::feed(const std::vector<float> &interleaved)
{
    std::lock_guard lock(m_mutex);
    if (!m_handler || m_format.channelCount <= 0)
        return false;
    const AudioCaptureBuffer buffer {
        interleaved.data(), static_cast<qsizetype>(interleaved.size()) / m_format.channelCount, m_format};
    m_handler(buffer);
    return true;
}

bool FakeAudioCapture::isRunning() const
{
    std::lock_guard lock(m_mutex);
    return static_cast<bool>(m_handler);
}

bool FakeAudioCapture::endEarly(const QString &reason, bool delivering)
{
    std::lock_guard lock(m_mutex);
    if (!m_ended)
        return false;
    // Cleared before the call, so a second endEarly returns false; the buffer handler stays until
    // stop.
    const EndHandler ended = std::exchange(m_ended, nullptr);
    if (ended)
        ended(reason, delivering);
    return true;
}
