#pragma once

#include "AudioCapture.h"

#include <QAudioDevice>
#include <QAudioFormat>

class QtAudioCaptureWorker;

// Captures the default input through Qt Multimedia (PulseAudio or PipeWire underneath). The
// QAudioSource lives on the process's audio capture thread, whose event loop also runs the
// buffer handler; samples of integer formats are turned into floats in [-1, 1] there. When the
// sound server goes away the capture ends early with what it has; `stop` then finds it ended.
class QtAudioCapture : public AudioCapture
{
public:
    QtAudioCapture();
    ~QtAudioCapture() override;
    QtAudioCapture(const QtAudioCapture &) = delete;
    QtAudioCapture &operator=(const QtAudioCapture &) = delete;

    Result<AudioCaptureFormat> open(AudioCaptureFormat wanted) override;
    Status start(qsizetype framesPerBuffer, BufferHandler handler) override;
    void stop() override;

private:
    QAudioDevice m_device;
    QAudioFormat m_format;
    QtAudioCaptureWorker *m_worker = nullptr; // lives on the capture thread while a capture runs
};
