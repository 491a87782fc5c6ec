#pragma once

#include "AudioCapture.h"

#include <QString>

#include <functional>
#include <mutex>
#include <optional>
#include <vector>

// A capture for tests: the test chooses the device format and the failures, and feeds the
// buffers itself. `feed` calls the handler on the calling thread; `stop` waits for a feed in
// progress, so a test can feed from a thread of its own as the real capture does.
class FakeAudioCapture : public AudioCapture
{
public:
    Result<AudioCaptureFormat> open(AudioCaptureFormat wanted) override;
    Status start(qsizetype framesPerBuffer, BufferHandler handler, EndHandler ended) override;
    void stop() override;

    // Hands `interleaved` (whole frames in the opened format) to the handler as one buffer.
    // Returns false when no capture runs.
    bool feed(const std::vector<float> &interleaved);

    // Ends the running capture by itself, as a lost sound server does. Returns false when no
    // capture runs.
    bool endEarly(const QString &reason, bool delivering = true);

    bool isRunning() const;

    // The device's preferred format; `wanted` is accepted only when it equals this, or when
    // acceptsAnyFormat is set.
    AudioCaptureFormat deviceFormat {16000, 1};
    bool acceptsAnyFormat = false;
    // Reasons for `open` and `start` to fail with, when set.
    std::optional<QString> openFailure;
    std::optional<QString> startFailure;
    // Runs inside `stop` before the capture ends, with the handler still installed, like the
    // real capture's delivery of what it already captured.
    std::function<void()> onStop;

    // What the recorder asked for.
    AudioCaptureFormat lastWanted;
    qsizetype framesPerBuffer = 0;
    int startCount = 0;
    int stopCount = 0;

private:
    mutable std::recursive_mutex m_mutex;
    AudioCaptureFormat m_format;
    BufferHandler m_handler;
    EndHandler m_ended;
};
