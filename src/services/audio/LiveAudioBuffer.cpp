/*
 * Keeps a rolling window of the newest samples. The capture thread appends, and the trim drops the
 * oldest samples beyond `limit`. `copy` hands the main thread a snapshot taken under the same
 * lock, so it never sees a half-done trim.
 */
#include "LiveAudioBuffer.h"

#include <QMutexLocker>

LiveAudioBuffer::LiveAudioBuffer()
{
    // Room for a full buffer plus one capture buffer, so appending never reallocates.
    m_liveAudioBuffer.reserve(static_cast<size_t>(limit) + 16384);
}

void LiveAudioBuffer::clear()
{
    QMutexLocker locker(&m_liveBufferLock);
    m_liveAudioBuffer.clear();
}

void LiveAudioBuffer::append(std::span<const float> samples)
{
    if (samples.empty())
        return;
    QMutexLocker locker(&m_liveBufferLock);
    m_liveAudioBuffer.insert(m_liveAudioBuffer.end(), samples.begin(), samples.end());
    const size_t maximum = static_cast<size_t>(limit);
    // The trim cuts exactly the overflow from the front: with 479000 samples held and 2000
    // appended, the size is 481000 and the first 1000 go.
    if (m_liveAudioBuffer.size() > maximum)
        m_liveAudioBuffer.erase(m_liveAudioBuffer.begin(),
            m_liveAudioBuffer.begin() + static_cast<std::ptrdiff_t>(m_liveAudioBuffer.size() - maximum));
}

std::vector<float> LiveAudioBuffer::copy() const
{
    QMutexLocker locker(&m_liveBufferLock);
    return m_liveAudioBuffer;
}
