#pragma once

#include "LiveAudioBuffer.h"
#include "StreamResampler.h"
#include "WavFileWriter.h"

#include "platform/audio/AudioCapture.h"

#include <functional>
#include <memory>
#include <vector>

// The work done for every captured buffer of one recording, on the capture thread: report the
// level of the raw buffer, convert to 16 kHz mono, apply the gain, write to the WAV file and
// append to the live buffer. Lives as long as the capture that feeds it.
class CaptureProcessor
{
public:
    using LevelHandler = std::function<void(float level)>;
    using EndHandler = std::function<void(const QString &reason, bool delivering)>;

    // `converter` is null when the input is already 16 kHz mono. `file` and `liveBuffer` must
    // outlive the processor.
    CaptureProcessor(LevelHandler levelHandler, std::unique_ptr<StreamResampler> converter,
        AudioCaptureFormat inputFormat, float gain, WavFileWriter &file, LiveAudioBuffer &liveBuffer,
        EndHandler endHandler = {});

    void processTapBuffer(const AudioCaptureBuffer &buffer);

    // The recording ends by itself: reports `reason` through the end handler, once.
    void endEarly(const QString &reason, bool delivering);

    // Writes out what the converter still holds; call once the capture has stopped.
    void drain();

private:
    void deliver();

    LevelHandler m_levelHandler;
    std::unique_ptr<StreamResampler> m_converter;
    AudioCaptureFormat m_inputFormat;
    float m_gain;
    WavFileWriter &m_file;
    LiveAudioBuffer &m_liveBuffer;
    EndHandler m_endHandler;
    // The file lost a buffer: nothing more is written to it, so that it holds the recording
    // without a gap up to there.
    bool m_fileFailed = false;
    bool m_ended = false;
    std::vector<float> m_output; // reused from buffer to buffer
};
