#include "QtAudioCapture.h"

#include <QAudioSource>
#include <QIODevice>
#include <QMediaDevices>
#include <QThread>

#include <cstring>
#include <vector>

// Runs on the capture thread: owns the QAudioSource, reads what it captured, cuts it into
// buffers of the requested size and hands them to the handler.
class QtAudioCaptureWorker : public QObject
{
public:
    QtAudioCaptureWorker(
        QAudioDevice device, QAudioFormat format, qsizetype framesPerBuffer, AudioCapture::BufferHandler handler)
        : m_device(std::move(device))
        , m_format(format)
        , m_framesPerBuffer(framesPerBuffer)
        , m_handler(std::move(handler))
    { }

    Status begin()
    {
        m_source = new QAudioSource(m_device, m_format, this);
        // Qt's default buffer asks the sound server for short fragments (about 20 ms): little
        // latency for the level, and little audio still in flight when the capture stops.
        m_io = m_source->start();
        if (!m_io || m_source->error() != QAudio::NoError) {
            delete m_source;
            m_source = nullptr;
            m_io = nullptr;
            return Status::failure(QStringLiteral("The microphone could not be started."));
        }
        QObject::connect(m_io, &QIODevice::readyRead, this, [this] { readAvailable(); });
        return Status::success();
    }

    // Delivers what was captured up to now, the short remainder included, and closes the source.
    void finish()
    {
        if (!m_source)
            return;
        readAvailable();
        deliver(true);
        m_source->stop();
        delete m_source;
        m_source = nullptr;
        m_io = nullptr;
    }

private:
    void readAvailable()
    {
        if (!m_io)
            return;
        m_bytes.append(m_io->readAll());
        const int bytesPerFrame = m_format.bytesPerFrame();
        if (bytesPerFrame <= 0)
            return;
        const qsizetype frames = m_bytes.size() / bytesPerFrame;
        if (frames == 0)
            return;
        const int channels = m_format.channelCount();
        const qsizetype sampleCount = frames * channels;
        const size_t start = m_pending.size();
        m_pending.resize(start + static_cast<size_t>(sampleCount));
        float *out = m_pending.data() + start;
        const char *in = m_bytes.constData();
        if (m_format.sampleFormat() == QAudioFormat::Float) {
            std::memcpy(out, in, static_cast<size_t>(sampleCount) * sizeof(float));
        } else {
            const int bytesPerSample = m_format.bytesPerSample();
            for (qsizetype i = 0; i < sampleCount; ++i)
                out[i] = m_format.normalizedSampleValue(in + i * bytesPerSample);
        }
        m_bytes.remove(0, frames * bytesPerFrame);
        deliver(false);
    }

    void deliver(bool includingRemainder)
    {
        const size_t channels = static_cast<size_t>(m_format.channelCount());
        const size_t fullBuffer = static_cast<size_t>(m_framesPerBuffer) * channels;
        size_t offset = 0;
        while (m_pending.size() - offset >= fullBuffer || (includingRemainder && m_pending.size() > offset)) {
            const size_t count = std::min(fullBuffer, m_pending.size() - offset);
            const AudioCaptureBuffer buffer {m_pending.data() + offset, static_cast<qsizetype>(count / channels),
                {m_format.sampleRate(), m_format.channelCount()}};
            m_handler(buffer);
            offset += count;
        }
        m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(offset));
    }

    QAudioDevice m_device;
    QAudioFormat m_format;
    qsizetype m_framesPerBuffer;
    AudioCapture::BufferHandler m_handler;
    QAudioSource *m_source = nullptr;
    QIODevice *m_io = nullptr;
    QByteArray m_bytes;
    std::vector<float> m_pending;
};

QtAudioCapture::QtAudioCapture() = default;

QtAudioCapture::~QtAudioCapture()
{
    stop();
}

Result<AudioCaptureFormat> QtAudioCapture::open(AudioCaptureFormat wanted)
{
    stop();
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull())
        return Result<AudioCaptureFormat>::failure(QStringLiteral("No microphone was found."));
    QAudioFormat format;
    format.setSampleRate(wanted.sampleRate);
    format.setChannelCount(wanted.channelCount);
    format.setSampleFormat(QAudioFormat::Float);
    if (!device.isFormatSupported(format))
        format = device.preferredFormat();
    if (format.sampleRate() <= 0 || format.channelCount() <= 0 || format.sampleFormat() == QAudioFormat::Unknown)
        return Result<AudioCaptureFormat>::failure(
            QStringLiteral("The microphone offers no audio format that can be recorded."));
    m_device = device;
    m_format = format;
    return AudioCaptureFormat {format.sampleRate(), format.channelCount()};
}

Status QtAudioCapture::start(qsizetype framesPerBuffer, BufferHandler handler)
{
    if (m_thread)
        return Status::failure(QStringLiteral("The microphone is already recording."));
    if (m_device.isNull() || framesPerBuffer <= 0)
        return Status::failure(QStringLiteral("The microphone could not be started."));
    m_thread = std::make_unique<QThread>();
    m_thread->setObjectName(QStringLiteral("Audio capture"));
    m_worker = new QtAudioCaptureWorker(m_device, m_format, framesPerBuffer, std::move(handler));
    m_worker->moveToThread(m_thread.get());
    m_thread->start();
    Status result = Status::success();
    QtAudioCaptureWorker *worker = m_worker;
    QMetaObject::invokeMethod(
        worker, [worker, &result] { result = worker->begin(); }, Qt::BlockingQueuedConnection);
    if (!result)
        endThread();
    return result;
}

void QtAudioCapture::stop()
{
    if (!m_thread)
        return;
    QtAudioCaptureWorker *worker = m_worker;
    QMetaObject::invokeMethod(
        worker, [worker] { worker->finish(); }, Qt::BlockingQueuedConnection);
    endThread();
}

void QtAudioCapture::endThread()
{
    m_thread->quit();
    m_thread->wait();
    // The thread has ended, so the worker (which owns no live source any more) can go from here.
    delete m_worker;
    m_worker = nullptr;
    m_thread.reset();
}
