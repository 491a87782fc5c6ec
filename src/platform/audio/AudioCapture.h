#pragma once

#include "platform/core/Result.h"

#include <QString>
#include <QtGlobal>

#include <functional>

// The shape of the audio that a capture delivers: interleaved 32-bit float frames.
struct AudioCaptureFormat
{
    int sampleRate = 0;
    int channelCount = 0;

    bool isValid() const { return sampleRate > 0 && channelCount > 0; }
    friend bool operator==(const AudioCaptureFormat &, const AudioCaptureFormat &) = default;
};

// One buffer of captured audio: `frameCount` frames of `format.channelCount` interleaved float
// samples each. The memory belongs to the capture and is valid only during the handler call.
struct AudioCaptureBuffer
{
    const float *samples = nullptr;
    qsizetype frameCount = 0;
    AudioCaptureFormat format;
};

// Captures the system's default audio input.
//
// Usage: `open` picks the format, `start` begins delivering buffers to the handler, `stop` ends
// the capture; then `open` may be called again for the next capture. The handlers run on the
// capture's own thread, never on the caller's, one call at a time. When `stop` returns, no
// handler is running and none is called again for that capture. No call waits on the sound
// server: a server that hangs shows as a capture that ends by itself.
class AudioCapture
{
public:
    using BufferHandler = std::function<void(const AudioCaptureBuffer &buffer)>;
    // Called at most once, when the capture ends by itself before `stop`: the sound server went
    // away or stopped answering, the input was removed, or the capture never got going. The
    // buffers captured until then have all been delivered. `delivering` tells whether the
    // capture had begun to deliver audio. The caller still calls `stop`.
    using EndHandler = std::function<void(const QString &reason, bool delivering)>;

    virtual ~AudioCapture() = default;

    // Selects the default input and the format the capture will deliver: `wanted` where the
    // device accepts it, otherwise the device's own preferred format. Fails when there is no
    // input device or its format has no channels or no sample rate.
    virtual Result<AudioCaptureFormat> open(AudioCaptureFormat wanted) = 0;

    // Starts delivering buffers of `framesPerBuffer` frames in the format `open` returned (the
    // last buffer before a stop may be shorter). Fails when the capture cannot be started at
    // once (no sound server); a start that the server does not complete in time ends through
    // `ended`.
    virtual Status start(qsizetype framesPerBuffer, BufferHandler handler, EndHandler ended) = 0;

    // Halts the capture: buffers already captured are delivered before it returns, later audio
    // is not. Does nothing when no capture runs.
    virtual void stop() = 0;
};
