#include "TestMain.h"
#include "TestSoundServer.h"
#include "WavContent.h"

#include "platform/audio/PulseAudioCapture.h"
#include "services/audio/AudioRecorder.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>

#include <samplerate.h>

#include <atomic>
#include <cmath>
#include <optional>

namespace {

// Passes everything through to the real capture and counts the buffers it delivers.
class CountingCapture : public AudioCapture
{
public:
    explicit CountingCapture(std::unique_ptr<AudioCapture> inner)
        : m_inner(std::move(inner))
    { }

    Result<AudioCaptureFormat> open(AudioCaptureFormat wanted) override
    {
        auto format = m_inner->open(wanted);
        if (format)
            opened = *format;
        return format;
    }
    Status start(qsizetype framesPerBuffer, BufferHandler handler, EndHandler ended) override
    {
        return m_inner->start(
            framesPerBuffer,
            [this, handler](const AudioCaptureBuffer &buffer) {
                ++buffers;
                handler(buffer);
            },
            std::move(ended));
    }
    void stop() override { m_inner->stop(); }

    std::atomic<int> buffers = 0;
    AudioCaptureFormat opened;

private:
    std::unique_ptr<AudioCapture> m_inner;
};

// The test session's microphone is the monitor of a null sink, which runs with a latency of
// 2 s while no client asks for less; a stream that connects then gets nothing for up to 2 s.
// A real microphone has no such start-up gap. This keeps a low-latency recording stream open for
// the test and waits until the sink has taken over the short latency.
class LowLatencyMicrophone
{
public:
    LowLatencyMicrophone()
    {
        m_keeper.setStandardOutputFile(QProcess::nullDevice());
        m_keeper.start(QStringLiteral("parec"), {QStringLiteral("--latency-msec=20")});
    }
    ~LowLatencyMicrophone()
    {
        m_keeper.kill();
        m_keeper.waitForFinished();
    }

    bool waitUntilReady()
    {
        if (!m_keeper.waitForStarted())
            return false;
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 5000) {
            if (sinkLatencyUs() < 100000)
                return true;
            QTest::qWait(50);
        }
        return false;
    }

private:
    static qint64 sinkLatencyUs()
    {
        QProcess pactl;
        pactl.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("sinks")});
        pactl.waitForFinished();
        const QString output = QString::fromUtf8(pactl.readAllStandardOutput());
        const QRegularExpression latency(QStringLiteral("Latency: (\\d+) usec"));
        const QRegularExpressionMatch match = latency.match(output);
        return match.hasMatch() ? match.captured(1).toLongLong() : std::numeric_limits<qint64>::max();
    }

    QProcess m_keeper;
};

// Records half a second or more once the sound server has come back, which Qt's sound backend
// notices by itself a few seconds later; returns the recording, or nothing when that failed.
std::optional<QString> recordOnceTheServerIsBack(AudioRecorder &recorder)
{
    LowLatencyMicrophone microphone;
    if (!microphone.waitUntilReady())
        return std::nullopt;
    std::atomic<int> levels = 0;
    const auto countLevel = [&levels](float) { ++levels; };
    QElapsedTimer waited;
    waited.start();
    Status started = recorder.startRecording(countLevel, 1.0f);
    while (!started.ok() && waited.elapsed() < 20000) {
        QTest::qWait(250);
        started = recorder.startRecording(countLevel, 1.0f);
    }
    if (!started.ok()) {
        qWarning("no recording after the sound server came back: %s", qPrintable(started.error()));
        return std::nullopt;
    }
    const bool captured = QTest::qWaitFor([&levels] { return levels >= 6; }, 10000);
    const auto path = recorder.stopRecording();
    if (!captured || !path || WavContent::read(*path).samples.size() < 16000 / 2)
        return std::nullopt;
    return path;
}

std::vector<float> resampleTo16k(const WavContent &wav)
{
    const double ratio = 16000.0 / wav.sampleRate;
    std::vector<float> out(static_cast<size_t>(wav.samples.size() * ratio) + 64);
    SRC_DATA data = {};
    data.data_in = wav.samples.data();
    data.input_frames = static_cast<long>(wav.samples.size());
    data.data_out = out.data();
    data.output_frames = static_cast<long>(out.size());
    data.src_ratio = ratio;
    if (src_simple(&data, SRC_SINC_BEST_QUALITY, 1) != 0)
        return {};
    out.resize(static_cast<size_t>(data.output_frames_gen));
    return out;
}

// Normalized correlation of `reference` with `signal` starting at `lag`, using every `step`-th
// sample.
double correlationAt(const std::vector<float> &reference, const std::vector<float> &signal, size_t lag, size_t step)
{
    double product = 0, referenceEnergy = 0, signalEnergy = 0;
    for (size_t i = 0; i < reference.size(); i += step) {
        product += double(reference[i]) * signal[lag + i];
        referenceEnergy += double(reference[i]) * reference[i];
        signalEnergy += double(signal[lag + i]) * signal[lag + i];
    }
    return referenceEnergy > 0 && signalEnergy > 0 ? product / std::sqrt(referenceEnergy * signalEnergy) : 0.0;
}

// The best normalized correlation of `reference` anywhere inside `signal`, and where it is.
std::pair<double, size_t> bestCorrelation(const std::vector<float> &reference, const std::vector<float> &signal)
{
    if (signal.size() < reference.size())
        return {0.0, 0};
    const size_t lags = signal.size() - reference.size();
    // Coarse search on every 4th sample and lag, then the exact lag around the best one.
    size_t coarseLag = 0;
    double coarseBest = -2;
    for (size_t lag = 0; lag <= lags; lag += 4) {
        const double value = correlationAt(reference, signal, lag, 4);
        if (value > coarseBest) {
            coarseBest = value;
            coarseLag = lag;
        }
    }
    std::pair<double, size_t> best {-2, 0};
    for (size_t lag = coarseLag > 8 ? coarseLag - 8 : 0; lag <= std::min(lags, coarseLag + 8); ++lag) {
        const double value = correlationAt(reference, signal, lag, 1);
        if (value > best.first)
            best = {value, lag};
    }
    return best;
}

// What the recorder's end handler was told, from the capture thread.
class EndReport
{
public:
    AudioRecorder::EndHandler handler()
    {
        return [this](const QString &reason, bool delivering) {
            QMutexLocker locker(&m_lock);
            m_reason = reason;
            m_delivering = delivering;
            ++m_count;
        };
    }
    bool reported() const { return count() > 0; }
    int count() const
    {
        QMutexLocker locker(&m_lock);
        return m_count;
    }
    QString reason() const
    {
        QMutexLocker locker(&m_lock);
        return m_reason;
    }
    bool delivering() const
    {
        QMutexLocker locker(&m_lock);
        return m_delivering;
    }

private:
    mutable QMutex m_lock;
    QString m_reason;
    bool m_delivering = false;
    int m_count = 0;
};

} // namespace

class TestAudioRecorderSession : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Speech played into the virtual microphone while recording ends up in the file and the live
    // buffer as 16 kHz mono float, with a level for every captured buffer.
    void recordsSpeechFromTheMicrophone()
    {
        QUILLVANE_REQUIRE(SessionFeature::soundServer);
        QTemporaryDir dir;
        const QString speechPath = dir.filePath(QStringLiteral("speech.wav"));
        QCOMPARE(
            QProcess::execute(QStringLiteral("espeak-ng"),
                {QStringLiteral("-w"), speechPath, QStringLiteral("The quick brown fox jumps over the lazy dog.")}),
            0);
        const WavContent speech = WavContent::read(speechPath);
        QVERIFY(speech.ok);
        const std::vector<float> reference = resampleTo16k(speech);
        QVERIFY(reference.size() > 16000);
        LowLatencyMicrophone microphone;
        QVERIFY(microphone.waitUntilReady());

        auto capture = std::make_unique<CountingCapture>(std::make_unique<PulseAudioCapture>());
        CountingCapture *counting = capture.get();
        AudioRecorder recorder(std::move(capture));
        QMutex levelsLock;
        std::vector<float> levels;
        std::atomic<bool> levelOnMainThread = false;
        QThread *mainThread = QThread::currentThread();

        QElapsedTimer recording;
        const Status started = recorder.startRecording(
            [&](float level) {
                if (QThread::currentThread() == mainThread)
                    levelOnMainThread = true;
                QMutexLocker locker(&levelsLock);
                levels.push_back(level);
            },
            1.0f);
        recording.start();
        QVERIFY2(started.ok(), qPrintable(started.error()));
        QVERIFY(counting->opened.isValid());

        QTest::qWait(700);
        // The main thread is blocked while the speech plays: capture goes on on its own thread.
        QCOMPARE(QProcess::execute(QStringLiteral("paplay"),
                     {QStringLiteral("--device=") + qEnvironmentVariable("QUILLVANE_TEST_SPEAKER"), speechPath}),
            0);
        QTest::qWait(700);
        const qint64 elapsedMs = recording.elapsed();
        const auto path = recorder.stopRecording();
        QVERIFY(path);

        const WavContent wav = WavContent::read(*path);
        QVERIFY(wav.ok);
        QCOMPARE(wav.sampleRate, 16000);
        QCOMPARE(wav.channels, 1);
        QCOMPARE(wav.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
        const double recordedSeconds = double(wav.samples.size()) / 16000.0;
        qInfo("device format %d Hz x %d, recorded %.3f s in %.3f s, %d buffers", counting->opened.sampleRate,
            counting->opened.channelCount, recordedSeconds, elapsedMs / 1000.0, int(counting->buffers));
        QVERIFY2(std::abs(recordedSeconds - elapsedMs / 1000.0) < 0.3, qPrintable(QString::number(recordedSeconds)));

        const auto [correlation, lag] = bestCorrelation(reference, wav.samples);
        qInfo("correlation with the played speech %.3f at %.3f s", correlation, lag / 16000.0);
        QVERIFY2(correlation > 0.8, qPrintable(QString::number(correlation)));

        {
            QMutexLocker locker(&levelsLock);
            QCOMPARE(int(levels.size()), int(counting->buffers));
            QVERIFY(!levels.empty());
            QVERIFY(!levelOnMainThread);
            // Silence before the speech, a clear level while it plays.
            QVERIFY2(levels.front() < 0.01f, qPrintable(QString::number(levels.front())));
            QVERIFY(*std::max_element(levels.begin(), levels.end()) > 0.3f);
            // A level for every 85 ms or so of audio: the overlay's level history spans a few
            // seconds and follows the voice closely.
            const double levelsPerSecond = double(levels.size()) / recordedSeconds;
            qInfo("%.1f levels per second of audio", levelsPerSecond);
            QVERIFY2(levelsPerSecond > 10.5 && levelsPerSecond < 13.5, qPrintable(QString::number(levelsPerSecond)));
        }
        QCOMPARE(recorder.liveAudioBufferCopy(), wav.samples);
    }

    // The sound server going away mid-recording (it crashed, or was restarted) ends the recording
    // at once with a reason, and stop returns the file with what was recorded until then. A start
    // without the server fails at once with a reason; once the server is back, also after more
    // than a few seconds away, the next recording works without a new recorder.
    void soundServerGoingAwayEndsTheRecording()
    {
        QUILLVANE_REQUIRE(SessionFeature::soundServer);
        const auto restartServer = qScopeGuard([] { TestSoundServer::start(); });
        AudioRecorder recorder(std::make_unique<PulseAudioCapture>());
        std::atomic<int> levels = 0;
        const auto countLevel = [&levels](float) { ++levels; };
        EndReport end;
        {
            LowLatencyMicrophone microphone;
            QVERIFY(microphone.waitUntilReady());
            const Status started = recorder.startRecording(countLevel, 1.0f, end.handler());
            QVERIFY2(started.ok(), qPrintable(started.error()));
            QTRY_VERIFY_WITH_TIMEOUT(levels >= 5, 10000);
            QVERIFY(TestSoundServer::kill());
            QTRY_VERIFY_WITH_TIMEOUT(end.reported(), 10000);
        }
        QCOMPARE(end.reason(), QStringLiteral("The connection to the sound server was lost."));
        QVERIFY(end.delivering());
        QCOMPARE(end.count(), 1);
        const auto path = recorder.stopRecording();
        QVERIFY(path);
        QVERIFY(!recorder.isCurrentlyRecording());
        const WavContent wav = WavContent::read(*path);
        QVERIFY(wav.ok);
        QCOMPARE(wav.sampleRate, 16000);
        const double recordedSeconds = double(wav.samples.size()) / 16000.0;
        qInfo("recorded %.3f s before the sound server went away", recordedSeconds);
        QVERIFY2(recordedSeconds > 0.3, qPrintable(QString::number(recordedSeconds)));
        QVERIFY(!recorder.stopRecording());

        const Status withoutServer = recorder.startRecording(countLevel, 1.0f);
        QCOMPARE(withoutServer.error(), QStringLiteral("The sound server is not running."));
        QVERIFY(!recorder.isCurrentlyRecording());

        // Away for longer than a quick restart takes.
        QTest::qWait(3000);
        QVERIFY(TestSoundServer::start());
        const auto second = recordOnceTheServerIsBack(recorder);
        QVERIFY(second);
        QVERIFY(*second != *path);

        // The same when the server goes away between two recordings.
        QVERIFY(TestSoundServer::kill());
        QTest::qWait(3000);
        QVERIFY(TestSoundServer::start());
        QVERIFY(recordOnceTheServerIsBack(recorder));
    }

    // A sound server that hangs (stopped with SIGSTOP) never holds up the caller: the start
    // returns at once and the recording ends a few seconds later as one that never got going;
    // stop returns at once too. A server that hangs mid-recording ends it the same way.
    void hangingSoundServerNeverBlocksTheCaller()
    {
        QUILLVANE_REQUIRE(SessionFeature::soundServer);
        AudioRecorder recorder(std::make_unique<PulseAudioCapture>());
        const auto resume = qScopeGuard([] { TestSoundServer::resume(); });
        QVERIFY(TestSoundServer::pause());
        QElapsedTimer timer;
        EndReport end;
        timer.start();
        const Status started = recorder.startRecording([](float) {}, 1.0f, end.handler());
        const qint64 startMs = timer.elapsed();
        qInfo("start took %lld ms", static_cast<long long>(startMs));
        QVERIFY2(started.ok(), qPrintable(started.error()));
        QVERIFY2(startMs < 2000, qPrintable(QString::number(startMs)));
        QTRY_VERIFY_WITH_TIMEOUT(end.reported(), 15000);
        QCOMPARE(end.reason(), QStringLiteral("The sound server does not answer."));
        QVERIFY(!end.delivering());
        timer.restart();
        QVERIFY(recorder.stopRecording());
        QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
        QVERIFY(TestSoundServer::resume());

        // Hanging in the middle of a recording.
        LowLatencyMicrophone microphone;
        QVERIFY(microphone.waitUntilReady());
        std::atomic<int> levels = 0;
        EndReport midway;
        QVERIFY(recorder.startRecording([&levels](float) { ++levels; }, 1.0f, midway.handler()).ok());
        QTRY_VERIFY_WITH_TIMEOUT(levels >= 5, 10000);
        QVERIFY(TestSoundServer::pause());
        QTRY_VERIFY_WITH_TIMEOUT(midway.reported(), 15000);
        QCOMPARE(midway.reason(), QStringLiteral("The sound server does not answer."));
        QVERIFY(midway.delivering());
        timer.restart();
        const auto path = recorder.stopRecording();
        QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
        QVERIFY(path);
        QVERIFY(WavContent::read(*path).samples.size() > 16000 / 4);
        QVERIFY(TestSoundServer::resume());
    }

    // The microphone the recording runs on is removed (unplugged, its module unloaded): the
    // recording ends with a reason instead of going on with whatever input is left.
    void removedMicrophoneEndsTheRecording()
    {
        QUILLVANE_REQUIRE(SessionFeature::soundServer);
        const auto pactl = [](const QStringList &arguments) {
            QProcess process;
            process.start(QStringLiteral("pactl"), arguments);
            process.waitForFinished(10000);
            return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
        };
        const QString module = pactl({QStringLiteral("load-module"), QStringLiteral("module-remap-source"),
            QStringLiteral("master=quillvane_speaker.monitor"), QStringLiteral("source_name=quillvane_usb_mic")});
        QVERIFY(!module.isEmpty());
        pactl({QStringLiteral("set-default-source"), QStringLiteral("quillvane_usb_mic")});
        const auto restore = qScopeGuard([&] {
            pactl({QStringLiteral("set-default-source"), QStringLiteral("quillvane_mic")});
            pactl({QStringLiteral("unload-module"), module});
        });

        LowLatencyMicrophone microphone;
        QVERIFY(microphone.waitUntilReady());
        AudioRecorder recorder(std::make_unique<PulseAudioCapture>());
        std::atomic<int> levels = 0;
        EndReport end;
        QVERIFY(recorder.startRecording([&levels](float) { ++levels; }, 1.0f, end.handler()).ok());
        QTRY_VERIFY_WITH_TIMEOUT(levels >= 5, 10000);
        pactl({QStringLiteral("unload-module"), module});
        QTRY_VERIFY_WITH_TIMEOUT(end.reported(), 10000);
        QCOMPARE(end.reason(), QStringLiteral("The microphone was disconnected."));
        QVERIFY(end.delivering());
        const auto path = recorder.stopRecording();
        QVERIFY(path);
        QVERIFY(WavContent::read(*path).samples.size() > 16000 / 4);
    }
};

QUILLVANE_TEST_MAIN(TestAudioRecorderSession)
#include "test_audio_recorder_session.moc"
