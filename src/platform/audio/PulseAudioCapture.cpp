#include "PulseAudioCapture.h"

#include "platform/pulse/PulseMainLoop.h"

#include <pulse/error.h>
#include <pulse/rtclock.h>
#include <pulse/stream.h>
#include <pulse/timeval.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

using namespace std::chrono_literals;

namespace {

// How long the server may take to set up the stream, and how long a running stream may go
// without audio, before the capture counts as failed. A healthy server answers in a few
// milliseconds and sends audio every 20 ms or so.
constexpr auto startDeadline = 3s;
constexpr auto silenceDeadline = 3s;
constexpr pa_usec_t watchInterval = 250 * PA_USEC_PER_MSEC;
// Short fragments: little latency for the level, little audio in flight when the capture stops.
constexpr pa_usec_t fragmentTime = 20 * PA_USEC_PER_MSEC;

const QString serverGoneText = QStringLiteral("The connection to the sound server was lost.");
const QString noServerText = QStringLiteral("The sound server is not running.");
const QString noAnswerText = QStringLiteral("The sound server does not answer.");
const QString inputGoneText = QStringLiteral("The microphone was disconnected.");
const QString noMicrophoneText = QStringLiteral("No microphone was found.");
const QString notStartedText = QStringLiteral("The microphone could not be started.");

} // namespace

// One capture: its own event loop thread, connection and recording stream. The callbacks run on
// the loop's thread; `begin` and `finish` on the caller's, with the loop's lock.
class PulseCaptureSession
{
public:
    PulseCaptureSession(AudioCaptureFormat format, qsizetype framesPerBuffer, AudioCapture::BufferHandler handler,
        AudioCapture::EndHandler ended)
        : m_format(format)
        , m_framesPerBuffer(framesPerBuffer)
        , m_handler(std::move(handler))
        , m_ended(std::move(ended))
    { }

    ~PulseCaptureSession() { finish(); }
    PulseCaptureSession(const PulseCaptureSession &) = delete;
    PulseCaptureSession &operator=(const PulseCaptureSession &) = delete;

    Status begin()
    {
        m_context = m_loop.newContext();
        if (!m_context)
            return Status::failure(notStartedText);
        pa_context_set_state_callback(m_context, &PulseCaptureSession::contextChanged, this);
        // Before the loop runs, so that a server that is not there fails here and now: connecting
        // to a missing socket fails at once, and nothing is spawned in its place.
        if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
            releasePulseContext(m_context);
            return Status::failure(noServerText);
        }
        m_startedAt = std::chrono::steady_clock::now();
        m_watch = pa_context_rttime_new(m_context, pa_rtclock_now() + watchInterval, &PulseCaptureSession::watch, this);
        if (!m_loop.start()) {
            releaseAll();
            return Status::failure(notStartedText);
        }
        return Status::success();
    }

    // Delivers what has arrived, the short remainder included, and closes the stream, the
    // connection and the thread.
    void finish()
    {
        {
            const PulseMainLoop::Lock lock(m_loop);
            // The last buffers go out on the capture's thread, like all others.
            if (!m_over && m_loop.isRunning())
                m_loop.runOnLoopThread(&PulseCaptureSession::deliverTheRest, this);
            m_over = true;
            releaseAll();
        }
        m_loop.stop();
    }

private:
    static void contextChanged(pa_context *context, void *self)
    {
        auto *session = static_cast<PulseCaptureSession *>(self);
        switch (pa_context_get_state(context)) {
        case PA_CONTEXT_READY:
            session->connectStream();
            break;
        case PA_CONTEXT_FAILED:
        case PA_CONTEXT_TERMINATED:
            session->endEarly(session->m_streaming ? serverGoneText : noServerText);
            break;
        default:
            break;
        }
    }

    static void streamChanged(pa_stream *stream, void *self)
    {
        auto *session = static_cast<PulseCaptureSession *>(self);
        switch (pa_stream_get_state(stream)) {
        case PA_STREAM_READY:
            session->m_streaming = true;
            session->m_lastAudio = std::chrono::steady_clock::now();
            break;
        case PA_STREAM_FAILED:
        case PA_STREAM_TERMINATED:
            if (session->m_streaming)
                session->endEarly(inputGoneText);
            else if (pa_context_errno(session->m_context) == PA_ERR_NOENTITY)
                session->endEarly(noMicrophoneText);
            else
                session->endEarly(notStartedText);
            break;
        default:
            break;
        }
    }

    static void deliverTheRest(void *self)
    {
        auto *session = static_cast<PulseCaptureSession *>(self);
        if (session->m_over)
            return;
        session->readAvailable();
        session->deliver(true);
        session->m_over = true;
    }

    static void readable(pa_stream *, size_t, void *self)
    {
        auto *session = static_cast<PulseCaptureSession *>(self);
        if (session->m_over)
            return;
        session->readAvailable();
        session->deliver(false);
    }

    // Ends a capture whose server never completes the start or stops sending audio.
    static void watch(pa_mainloop_api *, pa_time_event *event, const struct timeval *, void *self)
    {
        auto *session = static_cast<PulseCaptureSession *>(self);
        const auto now = std::chrono::steady_clock::now();
        if (!session->m_streaming && now - session->m_startedAt > startDeadline) {
            session->endEarly(noAnswerText);
            return;
        }
        if (session->m_streaming && now - session->m_lastAudio > silenceDeadline) {
            session->endEarly(noAnswerText);
            return;
        }
        pa_context_rttime_restart(session->m_context, event, pa_rtclock_now() + watchInterval);
    }

    void connectStream()
    {
        const pa_sample_spec spec {PA_SAMPLE_FLOAT32NE, uint32_t(m_format.sampleRate), uint8_t(m_format.channelCount)};
        pa_channel_map map;
        pa_channel_map_init_extend(&map, spec.channels, PA_CHANNEL_MAP_DEFAULT);
        m_stream = pa_stream_new(m_context, "Dictation", &spec, &map);
        if (!m_stream) {
            endEarly(notStartedText);
            return;
        }
        pa_stream_set_state_callback(m_stream, &PulseCaptureSession::streamChanged, this);
        pa_stream_set_read_callback(m_stream, &PulseCaptureSession::readable, this);
        pa_buffer_attr attributes;
        std::memset(&attributes, 0xff, sizeof attributes);
        attributes.fragsize = uint32_t(pa_usec_to_bytes(fragmentTime, &spec));
        // The stream stays on the input it started on: when that input goes away the capture
        // ends and says so, instead of going on quietly with whatever the server moves it to.
        const auto flags = pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE);
        if (pa_stream_connect_record(m_stream, nullptr, &attributes, flags) < 0)
            endEarly(notStartedText);
    }

    void readAvailable()
    {
        if (!m_stream || pa_stream_get_state(m_stream) != PA_STREAM_READY)
            return;
        const size_t frameBytes = sizeof(float) * size_t(m_format.channelCount);
        while (pa_stream_readable_size(m_stream) > 0) {
            const void *data = nullptr;
            size_t bytes = 0;
            if (pa_stream_peek(m_stream, &data, &bytes) < 0 || bytes == 0)
                break;
            const size_t samples = bytes / frameBytes * size_t(m_format.channelCount);
            const auto *first = static_cast<const float *>(data);
            // A hole in the stream (no data, only a length) is silence.
            if (first)
                m_pending.insert(m_pending.end(), first, first + samples);
            else
                m_pending.insert(m_pending.end(), samples, 0.0f);
            pa_stream_drop(m_stream);
            m_lastAudio = std::chrono::steady_clock::now();
        }
    }

    void deliver(bool includingRemainder)
    {
        const size_t channels = size_t(m_format.channelCount);
        const size_t fullBuffer = size_t(m_framesPerBuffer) * channels;
        size_t offset = 0;
        while (m_pending.size() - offset >= fullBuffer || (includingRemainder && m_pending.size() > offset)) {
            const size_t count = std::min(fullBuffer, m_pending.size() - offset);
            m_handler({m_pending.data() + offset, qsizetype(count / channels), m_format});
            offset += count;
        }
        m_pending.erase(m_pending.begin(), m_pending.begin() + std::ptrdiff_t(offset));
    }

    void endEarly(const QString &reason)
    {
        if (m_over)
            return;
        readAvailable();
        deliver(true);
        m_over = true;
        if (m_watch) {
            m_loop.api()->time_free(m_watch);
            m_watch = nullptr;
        }
        if (m_ended)
            m_ended(reason, m_streaming);
    }

    void releaseAll()
    {
        if (m_watch) {
            m_loop.api()->time_free(m_watch);
            m_watch = nullptr;
        }
        if (m_stream) {
            pa_stream_set_state_callback(m_stream, nullptr, nullptr);
            pa_stream_set_read_callback(m_stream, nullptr, nullptr);
            pa_stream_disconnect(m_stream);
            pa_stream_unref(m_stream);
            m_stream = nullptr;
        }
        releasePulseContext(m_context);
    }

    const AudioCaptureFormat m_format;
    const qsizetype m_framesPerBuffer;
    const AudioCapture::BufferHandler m_handler;
    const AudioCapture::EndHandler m_ended;
    PulseMainLoop m_loop;
    pa_context *m_context = nullptr;
    pa_stream *m_stream = nullptr;
    pa_time_event *m_watch = nullptr;
    bool m_streaming = false;
    // The capture has ended (by itself or by `finish`): nothing more is delivered.
    bool m_over = false;
    std::chrono::steady_clock::time_point m_startedAt;
    std::chrono::steady_clock::time_point m_lastAudio;
    std::vector<float> m_pending;
};

PulseAudioCapture::PulseAudioCapture() = default;

PulseAudioCapture::~PulseAudioCapture()
{
    stop();
}

Result<AudioCaptureFormat> PulseAudioCapture::open(AudioCaptureFormat wanted)
{
    stop();
    // The server converts from the input's own format to any it is asked for.
    if (!wanted.isValid() || uint32_t(wanted.channelCount) > PA_CHANNELS_MAX
        || uint32_t(wanted.sampleRate) > PA_RATE_MAX)
        return Result<AudioCaptureFormat>::failure(
            QStringLiteral("The microphone offers no audio format that can be recorded."));
    m_format = wanted;
    return wanted;
}

Status PulseAudioCapture::start(qsizetype framesPerBuffer, BufferHandler handler, EndHandler ended)
{
    if (m_session)
        return Status::failure(QStringLiteral("The microphone is already recording."));
    if (!m_format.isValid() || framesPerBuffer <= 0)
        return Status::failure(notStartedText);
    auto session
        = std::make_unique<PulseCaptureSession>(m_format, framesPerBuffer, std::move(handler), std::move(ended));
    if (const Status begun = session->begin(); !begun)
        return begun;
    m_session = std::move(session);
    return Status::success();
}

void PulseAudioCapture::stop()
{
    if (m_session)
        std::exchange(m_session, nullptr)->finish();
}
