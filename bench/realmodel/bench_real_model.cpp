// bench_real_model [RUNS]
// On the real English-only tiny Whisper model (installed as the tiny size) and the test
// sentences spoken by espeak-ng, prints per sentence: the time from the stop of a dictation to
// its history record (the recorder fed the sentence, the final pass, the record), whisper.cpp's
// own command-line tool on the recorded WAV with the same threads, one live-preview pass over
// the sentence, the tool again with the live pass's threads, and the word errors of the record.
// Medians in milliseconds over RUNS (default 3).
#include "Bench.h"
#include "RealWhisperModel.h"
#include "SpokenSentences.h"
#include "WhisperCli.h"
#include "WordErrorRate.h"
#include "app/AppState.h"
#include "platform/audio/FakeAudioCapture.h"
#include "platform/audioinputs/FakeAudioInputList.h"
#include "platform/clock/ManualClock.h"
#include "platform/modelhub/FakeModelHub.h"
#include "platform/settings/SettingsStore.h"
#include "platform/speech/AudioFileReader.h"
#include "platform/speech/WhisperSpeechEngine.h"
#include "platform/taskbar/FakeTaskbarPresence.h"
#include "services/audio/AudioRecorder.h"
#include "services/history/HistoryStore.h"
#include "services/transcription/DecodingSettings.h"
#include "services/transcription/ModelFolders.h"
#include "services/transcription/ModelRepository.h"
#include "services/transcription/TranscriptionEngine.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <whisper.h>

#include <algorithm>
#include <cstdio>

using namespace std::chrono_literals;

int main(int argc, char *argv[])
{
    // Never touch the user's Documents folder or settings.
    QTemporaryDir home;
    Bench::useHome(home);
    qputenv("GGML_NO_BACKTRACE", "1");
    // Offscreen is used only when the caller has not chosen a platform, so a run on a real display
    // keeps it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // Set before any settings or standard paths are resolved, so QSettings looks under the same
    // names as the application, inside the temporary home.
    QApplication::setOrganizationName(QStringLiteral("Quillvane"));
    QApplication::setApplicationName(QStringLiteral("Quillvane"));
    // A count that atoi cannot read gives 0 and becomes 1, so there is always at least one run.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    // A logger that does nothing keeps whisper.cpp's own output out of the table.
    whisper_log_set([](ggml_log_level, const char *, void *) {}, nullptr);

    const QString cli = WhisperCli::path();
    QString error;
    const WhisperModelSize size = WhisperModelSize::tiny;
    // The model path is the tiny size's variant folder plus its file name, so the load below finds
    // the file that installAt placed there.
    const QString model = ModelFolders::variantFolder(ModelFolders::downloadLocation(), size) + QLatin1Char('/')
        + ModelRepository::fileName(size);
    if (!RealWhisperModel::installAt(model, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    QTemporaryDir work;
    const QStringList sentences = SpokenSentences::texts();
    // An empty list means failure, with the reason in error. Sentences and files are paired by
    // index.
    const QStringList files = SpokenSentences::speakAll(work.path(), &error);
    if (files.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }

    ManualClock clock;
    // Time moves only when clock.advance is called, so nothing time-driven fires between runs
    // unless the loop advances it.
    ScopedClock scopedClock(clock);
    FakeTaskbarPresence taskbar;
    FakeAudioInputList inputs;
    AppState state(taskbar, inputs);
    auto capture = std::make_unique<FakeAudioCapture>();
    // A raw pointer is kept before ownership moves into the recorder; it stays valid as long as
    // recorder holds the capture.
    FakeAudioCapture *microphone = capture.get();
    auto recorder = std::make_shared<AudioRecorder>(std::move(capture));
    auto engine = std::make_shared<TranscriptionEngine>(
        std::make_shared<WhisperSpeechEngine>(), std::make_shared<FakeModelHub>());
    auto history = std::make_shared<HistoryStore>();
    state.setAudioRecorder(recorder);
    state.setTranscriptionEngine(engine);
    state.setHistoryStore(history);
    {
        // The load runs as a task and is awaited; only the engine's ready state after it tells
        // whether it succeeded.
        const TaskHandle load
            = TaskHandle::start([&state, size](CancellationToken) { return state.loadModel(size, false); });
        Bench::waitFor([&] { return load.isFinished(); });
    }
    if (!engine->isReady()) {
        std::fprintf(stderr, "load failed: %s\n", qPrintable(engine->loadErrorText()));
        return 1;
    }

    // Thread counts come from the same decoding settings as the final file pass and the live
    // sample-window pass, so whisper-cli runs with comparable threads.
    const int threads = DecodingSettings::forPass(DecodingSettings::Pass::file, Language::english, true).threads;
    const int liveThreads
        = DecodingSettings::forPass(DecodingSettings::Pass::sampleWindow, Language::english, true).threads;
    std::printf("real tiny.en model, threads %d (live pass %d), runs %d, load average %s\n", threads, liveThreads, runs,
        Bench::loadAverage().constData());
    std::printf("(whisper.cpp's threads wait for each other: on a busy machine every figure swings widely)\n");
    std::printf("%-3s %6s %15s %12s %10s %12s %7s  %s\n", "#", "audio", "stop-to-history", "whisper-cli", "live pass",
        "cli (live t)", "errors", "record");

    WordErrorRate total;
    QList<double> allStops, allCli;
    for (qsizetype i = 0; i < files.size(); ++i) {
        const Result<std::vector<float>> samples = AudioFileReader::readMono16k(files.at(i));
        if (!samples) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(files.at(i)), qPrintable(samples.error()));
            return 1;
        }
        QList<double> stops, theirs, live, theirsLive;
        QString text;
        for (int run = 0; run < runs; ++run) {
            state.startRecording();
            if (!state.isRecording()) {
                std::fprintf(stderr, "recording refused: %s\n", qPrintable(state.lastError().value_or(QString())));
                return 1;
            }
            const std::vector<float> &all = samples.value();
            // The whole sentence is fed before the stop, so the timer below covers only the work
            // after the stop.
            Bench::feedInBuffers(*microphone, all);
            // The path is read while still recording, for the whisper-cli runs after the stop.
            const QString recording = recorder->recordingURL().value_or(QString());
            const qsizetype before = history->records().size();
            QElapsedTimer timer;
            timer.start();
            state.stopRecording();
            // The wait also ends when transcription stops without a new record, so an empty result
            // cannot hang the loop; text is then left as it was.
            Bench::waitFor([&] { return history->records().size() > before || !state.isTranscribing(); });
            stops << double(timer.nsecsElapsed()) / 1e6;
            if (history->records().size() > before)
                text = history->records().first().text;
            // With no whisper-cli found, or no recording file left, its columns get no timings for
            // this run.
            if (!cli.isEmpty() && QFileInfo::exists(recording)) {
                // The app gives an English-only model English.
                if (const auto run = WhisperCli::run(model, recording, threads, QStringLiteral("en")))
                    theirs << run->milliseconds;
                if (const auto run = WhisperCli::run(model, recording, liveThreads, QStringLiteral("en")))
                    theirsLive << run->milliseconds;
            }
            clock.advance(3s); // the result has been shown; the recording goes

            // The live pass runs transcribeSamples on the whole sentence at once, timed on its own
            // from start to finish of the task.
            timer.restart();
            const TaskHandle pass = TaskHandle::start([&](CancellationToken) -> QCoro::Task<> {
                auto task = engine->transcribeSamples(all, Language::english);
                co_await task;
            });
            Bench::waitFor([&] { return pass.isFinished(); });
            live << double(timer.nsecsElapsed()) / 1e6;
        }
        // text holds the last run's record only, so word errors count one transcript per sentence,
        // not one per run.
        const int errors = total.add(sentences.at(i), text);
        // Per-sentence medians are collected here, so the overall figures are medians of medians.
        allStops << Bench::median(stops);
        allCli << Bench::median(theirs);
        // The audio length is the sample count divided by targetSampleRate; at a rate of 16000,
        // 48000 samples give 3.0 s.
        std::printf("%-3lld %5.1fs %12.0f ms %9.0f ms %7.0f ms %9.0f ms %3d/%-3lld  %s\n",
            static_cast<long long>(i + 1), double(samples.value().size()) / AudioRecorder::targetSampleRate,
            Bench::median(stops), Bench::median(theirs), Bench::median(live), Bench::median(theirsLive), errors,
            static_cast<long long>(WordErrorRate::words(sentences.at(i)).size()), qPrintable(text));
    }
    std::printf("word error rate %.1f %% (%d of %d words); median stop-to-history %.0f ms, whisper-cli %.0f ms\n",
        total.rate() * 100, total.errors(), total.words(), Bench::median(allStops), Bench::median(allCli));
    std::printf("whisper-cli time is its own total minus its load time; stop-to-history includes closing the WAV, "
                "reading it and saving the history.\n");
    return 0;
}
