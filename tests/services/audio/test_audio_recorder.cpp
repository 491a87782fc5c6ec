#include "TestMain.h"
#include "WavContent.h"

#include "platform/audio/FakeAudioCapture.h"
#include "platform/clock/ManualClock.h"
#include "platform/paths/Paths.h"
#include "services/audio/AudioRecorder.h"
#include "services/audio/AudioSignal.h"

#include <QDir>
#include <QFileInfo>

#include <atomic>
#include <cmath>
#include <numbers>
#include <thread>

#include <QScopeGuard>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// `frames` interleaved frames of `format`, each sample given by `value(frame, channel)`.
template<typename Value> std::vector<float> makeFrames(AudioCaptureFormat format, qsizetype frames, Value value)
{
    std::vector<float> samples;
    samples.reserve(static_cast<size_t>(frames * format.channelCount));
    for (qsizetype frame = 0; frame < frames; ++frame)
        for (int channel = 0; channel < format.channelCount; ++channel)
            samples.push_back(value(frame, channel));
    return samples;
}

std::vector<float> constant(qsizetype count, float value)
{
    return std::vector<float>(static_cast<size_t>(count), value);
}

QString recordingsFolder()
{
    return *Paths::privateTemporaryFolder();
}

QStringList recordingFiles()
{
    return QDir(recordingsFolder()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

double rms(const std::vector<float> &samples, size_t from, size_t to)
{
    double sum = 0;
    for (size_t i = from; i < to; ++i)
        sum += double(samples[i]) * samples[i];
    return std::sqrt(sum / double(to - from));
}

int zeroCrossings(const std::vector<float> &samples, size_t from, size_t to)
{
    int crossings = 0;
    for (size_t i = from + 1; i < to; ++i)
        if ((samples[i - 1] < 0) != (samples[i] < 0))
            ++crossings;
    return crossings;
}

} // namespace

Q_DECLARE_METATYPE(AudioCaptureFormat)

class TestAudioRecorder : public QObject
{
    Q_OBJECT

    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<ScopedClock> m_scopedClock;
    FakeAudioCapture *m_capture = nullptr;
    std::unique_ptr<AudioRecorder> m_recorder;

private Q_SLOTS:
    void init()
    {
        m_clock = std::make_unique<ManualClock>(QDateTime::currentDateTimeUtc());
        m_scopedClock = std::make_unique<ScopedClock>(*m_clock);
        auto capture = std::make_unique<FakeAudioCapture>();
        m_capture = capture.get();
        m_recorder = std::make_unique<AudioRecorder>(std::move(capture));
        QDir(recordingsFolder()).removeRecursively();
    }

    void cleanup()
    {
        m_recorder.reset();
        m_scopedClock.reset();
        m_clock.reset();
    }

    void levelFormula_data()
    {
        QTest::addColumn<AudioCaptureFormat>("format");
        QTest::addColumn<std::vector<float>>("samples");
        QTest::addColumn<float>("level");
        const AudioCaptureFormat mono {16000, 1};
        QTest::newRow("silence") << mono << constant(4096, 0.0f) << 0.0f;
        QTest::newRow("0.05 gives 0.75") << mono << constant(4096, 0.05f) << 0.75f;
        QTest::newRow("0.1 is capped at 1") << mono << constant(4096, 0.1f) << 1.0f;
        QTest::newRow("alternating sign")
            << mono << makeFrames(mono, 4096, [](qsizetype f, int) { return f % 2 ? 0.02f : -0.02f; }) << 0.3f;
        QTest::newRow("no frames") << mono << std::vector<float> {} << 0.0f;
        // Only channel 0 counts, also when the others are loud.
        QTest::newRow("channel 0 of stereo")
            << AudioCaptureFormat {48000, 2}
            << makeFrames(AudioCaptureFormat {48000, 2}, 4096, [](qsizetype, int c) { return c == 0 ? 0.05f : 0.9f; })
            << 0.75f;
    }

    void levelFormula()
    {
        QFETCH(AudioCaptureFormat, format);
        QFETCH(std::vector<float>, samples);
        QFETCH(float, level);
        const AudioCaptureBuffer buffer {samples.empty() ? nullptr : samples.data(),
            static_cast<qsizetype>(samples.size()) / format.channelCount, format};
        QVERIFY(std::abs(AudioSignal::computeLevel(buffer) - level) < 1e-4f);
    }

    // Gain and clamping as they reach the file and the live buffer.
    void gainAndClamping_data()
    {
        QTest::addColumn<float>("gain");
        QTest::addColumn<std::vector<float>>("captured");
        QTest::addColumn<std::vector<float>>("recorded");
        QTest::newRow("1.0 leaves samples as captured, even out of range")
            << 1.0f << std::vector<float> {0.3f, -0.5f, 1.5f, -2.0f} << std::vector<float> {0.3f, -0.5f, 1.5f, -2.0f};
        QTest::newRow("4.0 boosts and clamps")
            << 4.0f << std::vector<float> {0.3f, -0.5f, 0.1f, 0.0f} << std::vector<float> {1.0f, -1.0f, 0.4f, 0.0f};
        QTest::newRow("2.5 clamps only what leaves the range")
            << 2.5f << std::vector<float> {0.2f, -0.2f, 0.5f, -0.41f} << std::vector<float> {0.5f, -0.5f, 1.0f, -1.0f};
        QTest::newRow("a gain that is not a number counts as 1")
            << std::numeric_limits<float>::quiet_NaN() << std::vector<float> {0.3f, -0.5f}
            << std::vector<float> {0.3f, -0.5f};
    }

    void gainAndClamping()
    {
        QFETCH(float, gain);
        QFETCH(std::vector<float>, captured);
        QFETCH(std::vector<float>, recorded);
        std::vector<float> levels;
        QVERIFY(m_recorder->startRecording([&levels](float level) { levels.push_back(level); }, gain).ok());
        QVERIFY(m_capture->feed(captured));
        // The level is taken from the raw buffer, before the gain.
        QCOMPARE(levels.size(), size_t(1));
        QCOMPARE(levels[0], AudioSignal::computeLevel({captured.data(), qsizetype(captured.size()), {16000, 1}}));
        const auto path = m_recorder->stopRecording();
        QVERIFY(path);
        const WavContent wav = WavContent::read(*path);
        QVERIFY(wav.ok);
        for (size_t i = 0; i < recorded.size(); ++i)
            QVERIFY2(std::abs(wav.samples[i] - recorded[i]) < 1e-6f, qPrintable(QString::number(i)));
        QCOMPARE(wav.samples.size(), recorded.size());
        QCOMPARE(m_recorder->liveAudioBufferCopy(), wav.samples);
    }

    // A device already at 16 kHz mono is recorded as captured: the file holds exactly the fed
    // samples, in a private file named after the start time.
    void recordsNativeFormatUnchanged()
    {
        int levelCalls = 0;
        QVERIFY(m_recorder->startRecording([&levelCalls](float) { ++levelCalls; }, 1.0f).ok());
        QVERIFY(m_recorder->isCurrentlyRecording());
        QCOMPARE(m_capture->lastWanted, (AudioCaptureFormat {16000, 1}));
        const auto first = makeFrames({16000, 1}, 4096, [](qsizetype f, int) { return std::sin(f * 0.01f) * 0.5f; });
        const auto second = makeFrames({16000, 1}, 1000, [](qsizetype f, int) { return -0.25f + f * 1e-4f; });
        m_capture->feed(first);
        m_capture->feed(second);
        QCOMPARE(levelCalls, 2);

        const auto path = m_recorder->stopRecording();
        QVERIFY(path);
        QVERIFY(!m_recorder->isCurrentlyRecording());
        QCOMPARE(m_recorder->recordingURL(), path);
        const QFileInfo info(*path);
        QCOMPARE(info.absolutePath(), recordingsFolder());
        QCOMPARE(info.fileName(), QStringLiteral("zadu_recording_%1.wav").arg(m_clock->now().toSecsSinceEpoch()));
        QCOMPARE(info.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
            QFile::Permissions());
        QCOMPARE(QFileInfo(recordingsFolder()).permissions() & (QFile::ReadOther | QFile::ExeOther | QFile::ReadGroup),
            QFile::Permissions());

        const WavContent wav = WavContent::read(*path);
        QVERIFY(wav.ok);
        QCOMPARE(wav.sampleRate, 16000);
        QCOMPARE(wav.channels, 1);
        QCOMPARE(wav.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
        std::vector<float> expected = first;
        expected.insert(expected.end(), second.begin(), second.end());
        QCOMPARE(wav.samples, expected);
        // The live buffer stays after stop, until the next start.
        QCOMPARE(m_recorder->liveAudioBufferCopy(), expected);
    }

    // The temporary folder fills up in the middle of a recording: the recording ends at once with
    // a reason, the file keeps everything up to there without a gap, and the live buffer goes on
    // holding the whole recording. A capture that ends by itself is reported the same way, once.
    void fullDiskOrLostCaptureEndsTheRecording()
    {
        std::vector<std::pair<QString, bool>> ends;
        const auto recordEnd
            = [&ends](const QString &reason, bool delivering) { ends.emplace_back(reason, delivering); };
        QVERIFY(m_recorder->startRecording([](float) {}, 1.0f, recordEnd).ok());
        const auto buffer = constant(4096, 0.25f);
        QVERIFY(m_capture->feed(buffer));
        {
            // Files may grow no further than they are now, as on a full disk.
            ::signal(SIGXFSZ, SIG_IGN);
            rlimit previous {};
            ::getrlimit(RLIMIT_FSIZE, &previous);
            rlimit full = previous;
            full.rlim_cur = rlim_t(QFileInfo(*m_recorder->recordingURL()).size());
            QCOMPARE(::setrlimit(RLIMIT_FSIZE, &full), 0);
            const auto restore = qScopeGuard([previous] { ::setrlimit(RLIMIT_FSIZE, &previous); });
            QVERIFY(m_capture->feed(buffer));
        }
        QVERIFY(m_capture->feed(buffer));
        QCOMPARE(ends.size(), size_t(1));
        QVERIFY(ends.front().first.contains(QStringLiteral("could not be written")));
        QVERIFY(ends.front().second);
        QCOMPARE(m_recorder->liveAudioBufferCopy().size(), 3 * buffer.size());
        const auto path = m_recorder->stopRecording();
        QVERIFY(path);
        QCOMPARE(WavContent::read(*path).samples, buffer);

        ends.clear();
        QVERIFY(m_recorder->startRecording([](float) {}, 1.0f, recordEnd).ok());
        QVERIFY(m_capture->endEarly(QStringLiteral("The microphone was disconnected."), true));
        QVERIFY(!m_capture->endEarly(QStringLiteral("again")));
        QCOMPARE(
            ends, (std::vector<std::pair<QString, bool>> {{QStringLiteral("The microphone was disconnected."), true}}));
        QVERIFY(m_recorder->stopRecording());
    }

    // A captured buffer spans the same time (4096 frames of a 48 kHz device, about 85 ms) at
    // every device rate, so the level is reported about 12 times a second.
    void bufferSpansAbout85Milliseconds_data()
    {
        QTest::addColumn<AudioCaptureFormat>("device");
        QTest::addColumn<qsizetype>("frames");
        QTest::newRow("16 kHz mono") << AudioCaptureFormat {16000, 1} << qsizetype(1365);
        QTest::newRow("48 kHz stereo") << AudioCaptureFormat {48000, 2} << qsizetype(4096);
        QTest::newRow("44.1 kHz mono") << AudioCaptureFormat {44100, 1} << qsizetype(3763);
        QTest::newRow("8 kHz mono") << AudioCaptureFormat {8000, 1} << qsizetype(682);
        QTest::newRow("192 kHz mono") << AudioCaptureFormat {192000, 1} << qsizetype(16384);
    }
    void bufferSpansAbout85Milliseconds()
    {
        QFETCH(AudioCaptureFormat, device);
        QFETCH(qsizetype, frames);
        m_capture->deviceFormat = device;
        QVERIFY(m_recorder->startRecording({}, 1.0f).ok());
        QCOMPARE(m_capture->framesPerBuffer, frames);
    }

    // Other rates and channel counts are turned into 16 kHz mono by a converter that keeps its
    // state between buffers: a 1 kHz tone comes out as a 1 kHz tone of the same strength, with
    // the right number of samples and no discontinuity at the buffer edges.
    void convertsOtherFormats_data()
    {
        QTest::addColumn<AudioCaptureFormat>("device");
        QTest::newRow("48 kHz stereo") << AudioCaptureFormat {48000, 2};
        QTest::newRow("44.1 kHz mono") << AudioCaptureFormat {44100, 1};
        QTest::newRow("16 kHz stereo") << AudioCaptureFormat {16000, 2};
        QTest::newRow("8 kHz mono") << AudioCaptureFormat {8000, 1};
    }

    void convertsOtherFormats()
    {
        QFETCH(AudioCaptureFormat, device);
        m_capture->deviceFormat = device;
        int levelCalls = 0;
        QVERIFY(m_recorder->startRecording([&levelCalls](float) { ++levelCalls; }, 2.0f).ok());
        const double amplitude = 0.2;
        const qsizetype seconds = 2;
        const qsizetype total = device.sampleRate * seconds;
        // Buffers of 4096 frames and a short last one, with the tone in every channel.
        int buffers = 0;
        for (qsizetype start = 0; start < total; start += 4096) {
            const qsizetype frames = std::min<qsizetype>(4096, total - start);
            m_capture->feed(makeFrames(device, frames, [&](qsizetype f, int) {
                return float(
                    amplitude * std::sin(2 * std::numbers::pi * 1000.0 * double(start + f) / device.sampleRate));
            }));
            ++buffers;
        }
        QCOMPARE(levelCalls, buffers);
        const auto path = m_recorder->stopRecording();
        QVERIFY(path);
        const WavContent wav = WavContent::read(*path);
        QCOMPARE(wav.sampleRate, 16000);
        QCOMPARE(wav.channels, 1);
        QVERIFY2(std::abs(qsizetype(wav.samples.size()) - 16000 * seconds) <= 4,
            qPrintable(QString::number(wav.samples.size())));
        // Away from the filter's run-in and run-out: frequency, strength (gain 2) and smoothness.
        const size_t from = 800, to = wav.samples.size() - 800;
        const double seconds16k = double(to - from) / 16000.0;
        QVERIFY(std::abs(zeroCrossings(wav.samples, from, to) / seconds16k - 2000.0) < 10.0);
        QVERIFY(std::abs(rms(wav.samples, from, to) - 2 * amplitude / std::sqrt(2.0)) < 0.01);
        const double maximumStep = 2 * amplitude * 2 * std::numbers::pi * 1000.0 / 16000.0;
        for (size_t i = from + 1; i < to; ++i)
            QVERIFY2(
                std::abs(wav.samples[i] - wav.samples[i - 1]) < maximumStep * 1.05, qPrintable(QString::number(i)));
        QCOMPARE(m_recorder->liveAudioBufferCopy(), wav.samples);
    }

    // The live buffer keeps the newest 480000 samples; exactly 480000 are not trimmed; a new
    // start empties it.
    void liveBufferKeepsNewestSamples()
    {
        QVERIFY(m_recorder->startRecording({}, 1.0f).ok());
        float next = 0;
        const auto feedCounting = [&](qsizetype frames) {
            m_capture->feed(makeFrames({16000, 1}, frames, [&](qsizetype, int) { return next++; }));
        };
        for (int i = 0; i < 117; ++i)
            feedCounting(4096);
        feedCounting(480000 - 117 * 4096);
        std::vector<float> live = m_recorder->liveAudioBufferCopy();
        QCOMPARE(live.size(), size_t(480000));
        QCOMPARE(live.front(), 0.0f);

        feedCounting(4096);
        feedCounting(4096);
        live = m_recorder->liveAudioBufferCopy();
        QCOMPARE(live.size(), size_t(480000));
        QCOMPARE(live.front(), float(2 * 4096));
        QCOMPARE(live.back(), next - 1);
        // The file keeps everything.
        const auto path = m_recorder->stopRecording();
        QCOMPARE(WavContent::read(*path).samples.size(), size_t(480000 + 2 * 4096));

        QVERIFY(m_recorder->startRecording({}, 1.0f).ok());
        QVERIFY(m_recorder->liveAudioBufferCopy().empty());
        m_recorder->stopRecording();
    }

    // A second start keeps the running recording with its handler and gain; stop then returns
    // the path once and nothing after.
    void startWhileRecordingAndStopTwice()
    {
        QVERIFY(!m_recorder->stopRecording());
        int firstCalls = 0, secondCalls = 0;
        QVERIFY(m_recorder->startRecording([&firstCalls](float) { ++firstCalls; }, 1.0f).ok());
        const auto url = m_recorder->recordingURL();
        m_clock->advance(5s);
        QVERIFY(m_recorder->startRecording([&secondCalls](float) { ++secondCalls; }, 4.0f).ok());
        QCOMPARE(m_recorder->recordingURL(), url);
        m_capture->feed({0.5f, -0.5f});
        QCOMPARE(firstCalls, 1);
        QCOMPARE(secondCalls, 0);
        QCOMPARE(m_capture->startCount, 1);
        QCOMPARE(m_recorder->liveAudioBufferCopy(), (std::vector<float> {0.5f, -0.5f}));
        QCOMPARE(m_recorder->stopRecording(), url);
        QVERIFY(!m_recorder->stopRecording());
        QCOMPARE(m_capture->stopCount, 1);
        QCOMPARE(recordingFiles().size(), 1);
    }

    // Two recordings in the same second get files of their own, both found by the sweep's prefix.
    void recordingsInOneSecondKeepApart()
    {
        QStringList paths;
        for (int i = 0; i < 3; ++i) {
            QVERIFY(m_recorder->startRecording({}, 1.0f).ok());
            m_capture->feed(constant(10 + i, 0.1f));
            paths << *m_recorder->stopRecording();
        }
        const QString seconds = QString::number(m_clock->now().toSecsSinceEpoch());
        QCOMPARE(recordingFiles(),
            (QStringList {QStringLiteral("zadu_recording_%1.wav").arg(seconds),
                QStringLiteral("zadu_recording_%1_2.wav").arg(seconds),
                QStringLiteral("zadu_recording_%1_3.wav").arg(seconds)}));
        for (int i = 0; i < 3; ++i)
            QCOMPARE(WavContent::read(paths[i]).samples.size(), size_t(10 + i));
    }

    // Buffers the capture still delivers while stopping reach the file; once stop has returned
    // the file is complete and no further buffer gets in.
    void stopHaltsCaptureBeforeClosingFile()
    {
        QVERIFY(m_recorder->startRecording({}, 1.0f).ok());
        m_capture->feed(constant(4096, 0.1f));
        m_capture->onStop = [this] { m_capture->feed(constant(500, 0.2f)); };
        const auto path = m_recorder->stopRecording();
        QVERIFY(!m_capture->feed(constant(100, 0.3f)));
        const WavContent wav = WavContent::read(*path);
        QCOMPARE(wav.samples.size(), size_t(4596));
        QCOMPARE(wav.samples.back(), 0.2f);
    }

    // The capture thread feeds while the main thread stops: every buffer the capture handed over
    // is in the file and the live buffer, and nothing is lost or torn.
    void stopWhileCaptureThreadFeeds()
    {
        QVERIFY(m_recorder->startRecording({}, 1.0f).ok());
        std::atomic<int> fed = 0;
        std::thread feeder([this, &fed] {
            while (m_capture->feed(constant(1024, 0.25f)))
                ++fed;
        });
        while (fed < 50)
            std::this_thread::yield();
        // Copies taken meanwhile hold whole buffers (or exactly the limit once trimming began).
        const auto copy = m_recorder->liveAudioBufferCopy();
        const auto path = m_recorder->stopRecording();
        feeder.join();
        QVERIFY(copy.size() % 1024 == 0 || copy.size() == 480000);
        const WavContent wav = WavContent::read(*path);
        QCOMPARE(wav.samples.size(), size_t(fed) * 1024);
        QCOMPARE(m_recorder->liveAudioBufferCopy().size(), std::min<size_t>(size_t(fed) * 1024, 480000));
    }

    // A recorder released while recording halts the capture and completes the file, which stays.
    void releasingRecorderCompletesFile()
    {
        QVERIFY(m_recorder->startRecording({}, 1.0f).ok());
        m_capture->feed(constant(300, 0.1f));
        const QString path = *m_recorder->recordingURL();
        m_recorder.reset();
        QCOMPARE(WavContent::read(path).samples.size(), size_t(300));
    }

    void failedStartLeavesNothing_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::newRow("no input device") << QStringLiteral("open");
        QTest::newRow("capture does not start") << QStringLiteral("start");
        QTest::newRow("no private folder") << QStringLiteral("folder");
    }

    void failedStartLeavesNothing()
    {
        QFETCH(QString, failure);
        // A finished recording first: its file and its live samples must survive the failure.
        QVERIFY(m_recorder->startRecording({}, 1.0f).ok());
        m_capture->feed({0.1f, 0.2f});
        const auto previous = m_recorder->stopRecording();
        m_clock->advance(2s);

        const QString folderPath = recordingsFolder();
        QString expected;
        if (failure == QLatin1String("open")) {
            m_capture->openFailure = expected = QStringLiteral("No microphone was found.");
        } else if (failure == QLatin1String("start")) {
            m_capture->startFailure = expected = QStringLiteral("The microphone could not be started.");
        } else {
            // Something that is not our folder sits where the private folder belongs.
            QVERIFY(QDir().rename(folderPath, folderPath + QStringLiteral(".moved")));
            QFile blocker(folderPath);
            QVERIFY(blocker.open(QIODevice::WriteOnly));
            blocker.close();
        }
        int levelCalls = 0;
        const Status status = m_recorder->startRecording([&levelCalls](float) { ++levelCalls; }, 1.0f);
        QVERIFY(!status.ok());
        if (!expected.isEmpty())
            QCOMPARE(status.error(), expected);
        else
            QVERIFY(status.error().startsWith(QStringLiteral("The recording file could not be created")));
        QVERIFY(!m_recorder->isCurrentlyRecording());
        QCOMPARE(m_recorder->recordingURL(), previous);
        QVERIFY(m_recorder->liveAudioBufferCopy().empty());
        QVERIFY(!m_capture->feed({0.5f}));
        QCOMPARE(levelCalls, 0);
        QVERIFY(!m_recorder->stopRecording());

        if (failure == QLatin1String("folder")) {
            QFile::remove(folderPath);
            QVERIFY(QDir().rename(folderPath + QStringLiteral(".moved"), folderPath));
        }
        // Only the earlier recording is there; the failed start left no file behind.
        QCOMPARE(recordingFiles(), QStringList {QFileInfo(*previous).fileName()});
    }

    // The sweep removes recordings created over an hour ago and keeps younger ones, hidden files
    // and files of other names.
    void sweepRemovesOnlyOldRecordings()
    {
        const QString folder = recordingsFolder();
        const QStringList names {QStringLiteral("zadu_recording_1.wav"), QStringLiteral("zadu_recording_2_2.wav"),
            QStringLiteral("notes.wav"), QStringLiteral(".zadu_recording_3.wav")};
        for (const QString &name : names) {
            QFile file(folder + QLatin1Char('/') + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // A recording outside the private folder is not ours to remove.
        QFile outside(QDir::tempPath() + QStringLiteral("/zadu_recording_4.wav"));
        QVERIFY(outside.open(QIODevice::WriteOnly));
        outside.close();
        if (!QFileInfo(folder + QStringLiteral("/notes.wav")).birthTime().isValid())
            QSKIP("this file system keeps no creation times");

        m_clock->advance(59min);
        m_recorder->cleanupOldRecordings();
        QCOMPARE(recordingFiles().size(), 4);

        m_clock->advance(2min);
        m_recorder->cleanupOldRecordings();
        QCOMPARE(
            recordingFiles(), (QStringList {QStringLiteral(".zadu_recording_3.wav"), QStringLiteral("notes.wav")}));
        QVERIFY(outside.exists());
    }
};

QUILLVANE_TEST_MAIN(TestAudioRecorder)
#include "test_audio_recorder.moc"
