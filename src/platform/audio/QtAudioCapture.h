#pragma once

#include "AudioCapture.h"

#include <QAudioDevice>
#include <QAudioFormat>

#include <memory>

class QThread;
class QtAudioCaptureWorker;

// Captures the default input through Qt Multimedia (PulseAudio or PipeWire underneath). The
// QAudioSource lives on a thread of its own with its own event loop, which also runs the
// buffer handler; samples of integer formats are turned into floats in [-1, 1] there.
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
    void endThread();

    QAudioDevice m_device;
    QAudioFormat m_format;
    std::unique_ptr<QThread> m_thread;
    QtAudioCaptureWorker *m_worker = nullptr; // lives on m_thread while it runs
};
