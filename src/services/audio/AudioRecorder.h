#pragma once

#include "LiveAudioBuffer.h"

#include "platform/audio/AudioCapture.h"
#include "platform/core/Result.h"

#include <QString>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CaptureProcessor;
class WavFileWriter;

// Records the default microphone for one dictation at a time: every captured buffer is
// converted to 16 kHz mono 32-bit float, boosted by the gain, written to a WAV file in the
// private temporary folder and kept in a live buffer of the newest 30 s; its level is reported
// on the way. Start, stop and the sweep are called from the main thread.
class AudioRecorder
{
public:
    // Called on the capture thread, once per captured buffer, with a level in [0, 1]. It must not
    // block and must hand anything that touches the user interface over to the main thread.
    using LevelHandler = std::function<void(float level)>;
    // Called on the capture thread, at most once, when the recording ends by itself: the capture
    // ended early (see AudioCapture::EndHandler; `delivering` is false when it never got going)
    // or the file could not be written. What was recorded until then is kept: the caller still
    // calls `stopRecording`, which returns the file. It must hand over to the main thread.
    using EndHandler = std::function<void(const QString &reason, bool delivering)>;

    static constexpr int targetSampleRate = 16000;
    // A captured buffer spans the time of 4096 frames at 48 kHz (about 85 ms) at every device
    // rate, so the level follows the voice about 12 times a second.
    static constexpr qsizetype framesPerBufferAt48kHz = 4096;
    static constexpr qsizetype framesPerBuffer(int sampleRate)
    {
        return std::max<qsizetype>(1, qsizetype(sampleRate) * framesPerBufferAt48kHz / 48000);
    }
    static constexpr qsizetype liveBufferLimit = LiveAudioBuffer::limit;
    static constexpr int sweepAgeSeconds = 3600;

    explicit AudioRecorder(std::unique_ptr<AudioCapture> capture);
    // A running recording is halted and its file completed, but the file is kept.
    virtual ~AudioRecorder();
    AudioRecorder(const AudioRecorder &) = delete;
    AudioRecorder &operator=(const AudioRecorder &) = delete;

    // Starts a recording with a fresh live buffer and a new WAV file. Does nothing (and succeeds)
    // while a recording runs. `gain` multiplies the converted samples, which are then clamped to
    // [-1, 1]; a gain that is not a finite number counts as 1. On failure nothing is left behind:
    // the recorder stays idle and a file it had created is removed.
    virtual Status startRecording(LevelHandler levelHandler, float gain, EndHandler endHandler = {});

    // Halts the capture, then completes and closes the WAV file, and returns its path; nothing
    // when no recording runs. The file stays on disk for the caller.
    virtual std::optional<QString> stopRecording();

    // Removes recordings created more than an hour ago. Never fails.
    virtual void cleanupOldRecordings();

    // A copy of the newest samples (at most 480000, 16 kHz mono), taken under the buffer's lock.
    // Safe to call from any thread.
    virtual std::vector<float> liveAudioBufferCopy() const;

    bool isCurrentlyRecording() const { return m_isCurrentlyRecording; }
    // The file of the current or last recording; kept after stop until the next start.
    const std::optional<QString> &recordingURL() const { return m_recordingURL; }

private:
    std::unique_ptr<AudioCapture> m_audioEngine;
    std::unique_ptr<WavFileWriter> m_audioFile;
    std::optional<QString> m_recordingURL;
    bool m_isCurrentlyRecording = false;
    LiveAudioBuffer m_liveAudioBuffer;
    std::shared_ptr<CaptureProcessor> m_processor;
};
