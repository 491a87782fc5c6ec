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

    // `converter` is null when the input is already 16 kHz mono. `file` and `liveBuffer` must
    // outlive the processor.
    CaptureProcessor(LevelHandler levelHandler, std::unique_ptr<StreamResampler> converter,
        AudioCaptureFormat inputFormat, float gain, WavFileWriter &file, LiveAudioBuffer &liveBuffer);

    void processTapBuffer(const AudioCaptureBuffer &buffer);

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
    std::vector<float> m_output; // reused from buffer to buffer
};
