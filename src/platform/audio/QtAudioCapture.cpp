#include "QtAudioCapture.h"

#include <QAudioSource>
#include <QIODevice>
#include <QMediaDevices>
#include <QPointer>
#include <QThread>

#include <cstring>
#include <utility>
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
        // The source stops on its own when its stream dies (the sound server went away). Qt
        // destroys the source's device with the stream, and nothing more will come: the capture
        // ends with what it has, once the source's signal has returned.
        QObject::connect(m_source, &QAudioSource::stateChanged, this, [this](QAudio::State state) {
            if (state == QAudio::StoppedState)
                QMetaObject::invokeMethod(
                    this, [this] { finish(); }, Qt::QueuedConnection);
        });
        return Status::success();
    }

    // Delivers what was captured up to now, the short remainder included, and closes the source.
    void finish()
    {
        if (!m_source)
            return;
        readAvailable();
        deliver(true);
        m_source->disconnect(this);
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
    // Belongs to the source, which may destroy it before the capture ends.
    QPointer<QIODevice> m_io;
    QByteArray m_bytes;
    std::vector<float> m_pending;
};

namespace {

// An object on the thread every capture runs on, which keeps its event loop for the life of the
// process: it is never stopped and never destroyed. Qt's PulseAudio backend keeps one connection to the sound
// server for all sources and binds it to the thread that records first; that thread's event
// loop is where a lost connection is reported to the sources and where it is made again once
// the server is back. A thread per recording would leave the connection with a finished thread
// after the first recording, and recording would never work again after a sound server restart.
QObject *captureThreadContext()
{
    static QObject *const context = [] {
        auto *thread = new QThread;
        thread->setObjectName(QStringLiteral("Audio capture"));
        auto *object = new QObject;
        object->moveToThread(thread);
        thread->start();
        return object;
    }();
    return context;
}

} // namespace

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
    if (m_worker)
        return Status::failure(QStringLiteral("The microphone is already recording."));
    if (m_device.isNull() || framesPerBuffer <= 0)
        return Status::failure(QStringLiteral("The microphone could not be started."));
    QObject *context = captureThreadContext();
    auto *worker = new QtAudioCaptureWorker(m_device, m_format, framesPerBuffer, std::move(handler));
    worker->moveToThread(context->thread());
    Status result = Status::success();
    QMetaObject::invokeMethod(
        context,
        [worker, &result] {
            result = worker->begin();
            if (!result)
                delete worker;
        },
        Qt::BlockingQueuedConnection);
    if (result)
        m_worker = worker;
    return result;
}

void QtAudioCapture::stop()
{
    if (!m_worker)
        return;
    QtAudioCaptureWorker *worker = std::exchange(m_worker, nullptr);
    QMetaObject::invokeMethod(
        captureThreadContext(),
        [worker] {
            worker->finish();
            delete worker;
        },
        Qt::BlockingQueuedConnection);
}
