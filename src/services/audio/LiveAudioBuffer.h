#pragma once

#include <QMutex>

#include <span>
#include <vector>

// The newest samples of the current recording, for the live preview. Written on the capture
// thread, read on the main thread; every access takes the one lock, which is held only for the
// clear, the append with its trim, and the copy.
class LiveAudioBuffer
{
public:
    // 30 s at 16000 Hz; older samples are dropped from the front.
    static constexpr qsizetype limit = 480000;

    LiveAudioBuffer();

    void clear();
    void append(std::span<const float> samples);
    std::vector<float> copy() const;

private:
    mutable QMutex m_liveBufferLock;
    std::vector<float> m_liveAudioBuffer;
};
