// bench_transcription [RUNS] [SHAPES]
// For the tiny, base and small shapes (random weights that say a 25-word sentence; SHAPES is a
// comma-separated choice), with English selected:
// - transcribes the same 15 s WAV file with TranscriptionEngine::transcribeFile and with
//   whisper.cpp's own command-line tool built from the same source, same model, audio, threads
//   and greedy settings, given English (-l en) and detecting the language (-l auto); the tool's
//   detection alone (-dl) added to -l en is what detecting in a pass of its own costs;
// - counts the encoder runs of one transcription on each side;
// - times one live-preview pass over a 15 s window;
// - times a whole dictation from the stop key to its history record, once with no live pass
//   running at the stop key and once with one in flight (stop cancels it).
// Prints medians in milliseconds.
#include "Bench.h"
#include "RandomWhisperModel.h"
#include "TestAudio.h"
#include "WhisperCli.h"
#include "app/AppState.h"
#include "platform/audio/FakeAudioCapture.h"
#include "platform/audioinputs/FakeAudioInputList.h"
#include "platform/clock/ManualClock.h"
#include "platform/modelhub/HubClient.h"
#include "platform/speech/WhisperSpeechEngine.h"
#include "platform/taskbar/FakeTaskbarPresence.h"
#include "platform/tasks/TaskHandle.h"
#include "services/audio/AudioRecorder.h"
#include "services/history/HistoryStore.h"
#include "services/transcription/DecodingSettings.h"
#include "services/transcription/ModelFolders.h"
#include "services/transcription/ModelRepository.h"
#include "services/transcription/TranscriptionEngine.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <whisper.h>

#include <algorithm>
#include <cstdio>

using namespace std::chrono_literals;

namespace {

// One dictation through AppState with a fed capture, timed from the stop key to the history
// record. With `livePassInFlight` the stop comes while a live pass is encoding.
std::optional<double> stopToHistory(AppState &state, FakeAudioCapture &capture, ManualClock &clock,
    const WhisperSpeechEngine &speech, HistoryStore &history, const std::vector<float> &speech16k,
    bool livePassInFlight)
{
    state.startRecording();
    if (!state.isRecording()) {
        std::fprintf(stderr, "recording did not start: %s\n", qPrintable(state.lastError().value_or(QString())));
        return std::nullopt;
    }
    Bench::feedInBuffers(capture, speech16k);
    if (livePassInFlight) {
        const quint64 before = speech.encoderRuns();
        clock.advance(2s); // the first live pass is due
        Bench::waitFor([&] { return speech.encoderRuns() > before; });
        QThread::msleep(50); // well inside its encoder run
    }
    const qsizetype records = history.records().size();
    QElapsedTimer timer;
    timer.start();
    state.stopRecording();
    Bench::waitFor(
        [&] { return history.records().size() > records || (!state.isTranscribing() && state.lastError()); });
    const double elapsed = double(timer.nsecsElapsed()) / 1e6;
    if (history.records().size() == records) {
        std::fprintf(stderr, "dictation failed: %s\n", qPrintable(state.lastError().value_or(QString())));
        return std::nullopt;
    }
    clock.advance(3s); // the result display ends
    Bench::waitFor([&] { return !state.isDoneShowingResult(); });
    return elapsed;
}

} // namespace

int main(int argc, char *argv[])
{
    // Never touch the user's folders, nor the display.
    QTemporaryDir home;
    Bench::useHome(home);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    const QStringList chosen = argc > 2
        ? QString::fromLocal8Bit(argv[2]).split(QLatin1Char(','))
        : QStringList {QStringLiteral("tiny"), QStringLiteral("base"), QStringLiteral("small")};
    whisper_log_set([](ggml_log_level, const char *, void *) {}, nullptr);

    const QString cli = WhisperCli::path();
    const int threads = DecodingSettings::forPass(DecodingSettings::Pass::file, Language::english, false).threads;
    const int liveThreads
        = DecodingSettings::forPass(DecodingSettings::Pass::sampleWindow, Language::english, false).threads;
    QStringList sentence;
    for (int i = 0; i < 25; ++i)
        sentence << QStringLiteral("word%1").arg(i);

    QTemporaryDir work;
    const QString wav = work.filePath(QStringLiteral("speech.wav"));
    // The models ignore what is said, so a tone costs what speech costs.
    const std::vector<float> window = TestAudio::tone(15.0, 220.0, 0.05f);
    TestAudio::writeWav(wav, window);
    const std::vector<float> dictation = TestAudio::tone(5.0, 220.0, 0.05f);

    std::printf("threads %d (live pass %d), runs %d, 15 s audio, English selected, load average at start %s\n", threads,
        liveThreads, runs, Bench::loadAverage().constData());
    std::printf("(whisper.cpp's threads wait for each other: on a busy machine every figure swings widely)\n\n");

    struct Row
    {
        QString shape;
        double ours = 0, en = 0, autoDetect = 0, detectOnly = 0, live = 0, stopAlone = 0, stopInFlight = 0;
        int oursRuns = 0, enRuns = 0, autoRuns = 0;
    };
    QList<Row> rows;

    const struct
    {
        RandomWhisperModel::Shape shape;
        WhisperModelSize size;
    } shapes[] = {{RandomWhisperModel::Shape::tiny, WhisperModelSize::tiny},
        {RandomWhisperModel::Shape::base, WhisperModelSize::base},
        {RandomWhisperModel::Shape::small, WhisperModelSize::small}};
    for (const auto &entry : shapes) {
        Row row;
        row.shape = RandomWhisperModel::shapeName(entry.shape);
        if (!chosen.contains(row.shape))
            continue;
        const QString folder = ModelFolders::variantFolder(ModelFolders::downloadLocation(), entry.size);
        QDir().mkpath(folder);
        const QString model = folder + QLatin1Char('/') + ModelRepository::fileName(entry.size);
        RandomWhisperModel::Options options;
        options.shape = entry.shape;
        options.phrase = sentence;
        if (!RandomWhisperModel::write(model, options)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(model));
            return 1;
        }

        const auto speech = std::make_shared<WhisperSpeechEngine>();
        const auto engine = std::make_shared<TranscriptionEngine>(speech, std::make_shared<HubClient>());
        {
            const TaskHandle loading
                = TaskHandle::start([engine, size = entry.size](CancellationToken) -> QCoro::Task<> {
                      auto task = engine->loadModel(size);
                      co_await task;
                  });
            Bench::waitFor([&] { return loading.isFinished(); });
        }
        if (!engine->isReady()) {
            std::fprintf(stderr, "load failed: %s\n", qPrintable(engine->loadErrorText()));
            return 1;
        }

        QList<double> ours, en, autoDetect, detectOnly, live;
        for (int run = 0; run < runs; ++run) {
            QElapsedTimer timer;
            timer.start();
            std::optional<Result<QString>> text;
            const quint64 encoderRunsBefore = speech->encoderRuns();
            const TaskHandle file = TaskHandle::start([&](CancellationToken) -> QCoro::Task<> {
                auto task = engine->transcribeFile(wav, Language::english);
                text = co_await task;
            });
            Bench::waitFor([&] { return file.isFinished(); });
            ours << double(timer.nsecsElapsed()) / 1e6;
            row.oursRuns = int(speech->encoderRuns() - encoderRunsBefore);
            if (!text->ok())
                std::fprintf(stderr, "transcribeFile failed: %s\n", qPrintable(text->error()));

            timer.restart();
            const TaskHandle pass = TaskHandle::start([&](CancellationToken) -> QCoro::Task<> {
                auto task = engine->transcribeSamples(window, Language::english);
                text = co_await task;
            });
            Bench::waitFor([&] { return pass.isFinished(); });
            live << double(timer.nsecsElapsed()) / 1e6;

            if (!cli.isEmpty()) {
                if (const auto result = WhisperCli::run(model, wav, threads, QStringLiteral("en"))) {
                    en << result->milliseconds;
                    row.enRuns = result->encoderRuns;
                }
                if (const auto result = WhisperCli::run(model, wav, threads, QStringLiteral("auto"))) {
                    autoDetect << result->milliseconds;
                    row.autoRuns = result->encoderRuns;
                }
                if (const auto result = WhisperCli::run(model, wav, threads, QStringLiteral("auto"), true))
                    detectOnly << result->milliseconds;
            }
        }
        row.ours = Bench::median(ours);
        row.en = Bench::median(en);
        row.autoDetect = Bench::median(autoDetect);
        row.detectOnly = Bench::median(detectOnly);
        row.live = Bench::median(live);

        // Whole dictations: the real recorder on a fed capture, the pipeline's delays on a manual
        // clock, no overlay and no insertion.
        {
            ManualClock clock;
            ScopedClock scopedClock(clock);
            FakeTaskbarPresence taskbar;
            FakeAudioInputList inputs;
            AppState state(taskbar, inputs);
            auto capture = std::make_unique<FakeAudioCapture>();
            FakeAudioCapture &feed = *capture;
            auto history = std::make_shared<HistoryStore>();
            state.setAudioRecorder(std::make_shared<AudioRecorder>(std::move(capture)));
            state.setTranscriptionEngine(engine);
            state.setHistoryStore(history);
            QList<double> alone, inFlight;
            for (int run = 0; run < runs; ++run) {
                if (const auto ms = stopToHistory(state, feed, clock, *speech, *history, dictation, false))
                    alone << *ms;
                if (const auto ms = stopToHistory(state, feed, clock, *speech, *history, dictation, true))
                    inFlight << *ms;
            }
            row.stopAlone = Bench::median(alone);
            row.stopInFlight = Bench::median(inFlight);
        }
        rows << row;
        std::fprintf(stderr, "%s done, load average %s\n", qPrintable(row.shape), Bench::loadAverage().constData());
    }

    const auto percent = [](double a, double b) { return b > 0 ? (a - b) / b * 100.0 : 0.0; };
    std::printf("Final pass (ms): transcribeFile beside whisper-cli given English, detecting, and detecting in a\n"
                "pass of its own (-l en plus -dl alone, what a detection that encodes again costs)\n");
    std::printf("%-6s %14s %10s %7s %10s %15s %9s   %s\n", "shape", "transcribeFile", "cli -l en", "vs en", "cli auto",
        "en + detection", "vs that", "encoder runs: ours, -l en, -l auto");
    for (const Row &row : rows) {
        std::printf("%-6s %14.1f %10.1f %+6.1f%% %10.1f %15.1f %8.0f%%   %d, %d, %d\n", qPrintable(row.shape), row.ours,
            row.en, percent(row.ours, row.en), row.autoDetect, row.en + row.detectOnly,
            row.en + row.detectOnly > 0 ? row.ours / (row.en + row.detectOnly) * 100.0 : 0.0, row.oursRuns, row.enRuns,
            row.autoRuns);
    }
    std::printf("\nLive pass over 15 s, and a 5 s dictation from the stop key to its history record (ms)\n");
    std::printf(
        "%-6s %10s %18s %22s %8s\n", "shape", "live pass", "stop, none running", "stop, live pass running", "diff");
    for (const Row &row : rows) {
        std::printf("%-6s %10.1f %18.1f %22.1f %+7.1f%%\n", qPrintable(row.shape), row.live, row.stopAlone,
            row.stopInFlight, percent(row.stopInFlight, row.stopAlone));
    }
    std::printf("\nwhisper-cli time is its own total minus its load time; ours is the whole call (file read "
                "included). Load average at the end %s\n",
        Bench::loadAverage().constData());
    return 0;
}
