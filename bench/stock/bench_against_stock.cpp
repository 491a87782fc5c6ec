// bench_against_stock [RUNS] [tiny]
// The app beside stock whisper-cli (bench/build-stock-whisper-cli: whisper.cpp's own Release
// build with OpenMP, unpatched, run with its defaults and -l en -bs 1) on the same spoken WAV:
// - the app's resident memory after 1 and after 20 dictations (real tiny.en model, a live pass
//   and the final pass each);
// - then, on the machine as it is ("quiet") and under one endless loop per processor ("loaded"),
//   RUNS times interleaved (default 3): a dictation from the stop key to its history record
//   beside whisper-cli's whole run (process start to end, model load included), and the final
//   pass of a small-shape model (random weights) beside whisper-cli's work after loading.
// With "tiny" the small shape is left out. Quiet, whisper-cli gets the app's final-pass thread count; loaded, each
// takes its own default. Prints medians in milliseconds and the app's time as a multiple of whisper-cli's.
#include "Bench.h"
#include "RandomWhisperModel.h"
#include "RealWhisperModel.h"
#include "TestAudio.h"
#include "WhisperCli.h"
#include "app/AppState.h"
#include "platform/audio/FakeAudioCapture.h"
#include "platform/audioinputs/FakeAudioInputList.h"
#include "platform/clock/ManualClock.h"
#include "platform/modelhub/FakeModelHub.h"
#include "platform/speech/AudioFileReader.h"
#include "platform/speech/CpuCores.h"
#include "platform/speech/WhisperSpeechEngine.h"
#include "platform/taskbar/FakeTaskbarPresence.h"
#include "platform/tasks/TaskHandle.h"
#include "services/audio/AudioRecorder.h"
#include "services/history/HistoryStore.h"
#include "services/transcription/ModelFolders.h"
#include "services/transcription/ModelRepository.h"
#include "services/transcription/TranscriptionEngine.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <whisper.h>

#include <algorithm>
#include <cstdio>
#include <optional>

using namespace std::chrono_literals;

namespace {

// Builds the path the engine loads a model of `size` from: the variant folder under the download
// location, plus the repository's file name. It creates the folder first, so the model file can be
// written there before any load.
QString modelPath(WhisperModelSize size)
{
    const QString folder = ModelFolders::variantFolder(ModelFolders::downloadLocation(), size);
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + ModelRepository::fileName(size);
}

// Runs loadModel as a task and spins the event loop until that task ends. Success is judged
// afterwards by isReady rather than by the task, and a failure prints the engine's own error text.
bool load(TranscriptionEngine &engine, WhisperModelSize size)
{
    // The task holds `engine` by reference. That works because the wait below does not return
    // until the task has finished.
    const TaskHandle loading = TaskHandle::start([&engine, size](CancellationToken) -> QCoro::Task<> {
        auto task = engine.loadModel(size);
        co_await task;
    });
    Bench::waitFor([&] { return loading.isFinished(); });
    if (!engine.isReady())
        std::fprintf(stderr, "load failed: %s\n", qPrintable(engine.loadErrorText()));
    return engine.isReady();
}

// A dictation through AppState with a fed capture, a live pass while "speaking", then the stop
// key: the time from the stop key to the history record.
class Dictation
{
public:
    // The recorder takes ownership of the capture, so a raw pointer to it is kept first; run feeds
    // audio through that pointer. The engine is shared, so this object and main's other uses drive
    // the same loaded model.
    Dictation(std::shared_ptr<TranscriptionEngine> engine)
        : m_state(m_taskbar, m_inputs)
    {
        auto capture = std::make_unique<FakeAudioCapture>();
        m_capture = capture.get();
        m_state.setAudioRecorder(std::make_shared<AudioRecorder>(std::move(capture)));
        m_state.setTranscriptionEngine(std::move(engine));
        m_state.setHistoryStore(m_history);
    }

    // Returns the milliseconds from the stop key to a new history record, or nothing when
    // recording is refused or no record appears. The whole sentence is fed before the stop, and a
    // live pass is let through first, so each timing includes a live pass having run.
    std::optional<double> run(const std::vector<float> &speech)
    {
        m_state.startRecording();
        if (!m_state.isRecording()) {
            std::fprintf(stderr, "recording refused: %s\n", qPrintable(m_state.lastError().value_or(QString())));
            return std::nullopt;
        }
        Bench::feedInBuffers(*m_capture, speech);
        // The clock is manual: the pipeline's delays only elapse when the bench advances it, as
        // here.
        m_clock.advance(2s); // the first live pass is due
        QElapsedTimer live;
        live.start();
        // Waits for the live pass's result, capped at 600000 ms (ten minutes). If the cap is
        // reached, the stop is still timed.
        Bench::waitFor([&] { return !m_state.previousWindowResult().isEmpty() || live.hasExpired(600000); });

        // The history keeps growing across the memory runs and the timing runs. Success is
        // therefore detected as growth past this count, not as a record existing.
        const qsizetype records = m_history->records().size();
        QElapsedTimer timer;
        timer.start();
        m_state.stopRecording();
        Bench::waitFor([&] {
            // The wait ends on either outcome: a new record, or transcription over with an error
            // set.
            return m_history->records().size() > records || (!m_state.isTranscribing() && m_state.lastError());
        });
        const double elapsed = double(timer.nsecsElapsed()) / 1e6;
        // Only the record count decides success, so an error reported alongside a new record still
        // yields a timing.
        if (m_history->records().size() == records) {
            std::fprintf(stderr, "dictation failed: %s\n", qPrintable(m_state.lastError().value_or(QString())));
            return std::nullopt;
        }
        m_text = m_history->records().first().text;
        // Advancing past the result display and waiting for AppState to leave that state means the
        // next startRecording begins from idle.
        m_clock.advance(3s); // the result has been shown
        Bench::waitFor([&] { return !m_state.isDoneShowingResult(); });
        return elapsed;
    }

    const QString &text() const { return m_text; }

private:
    ManualClock m_clock;
    ScopedClock m_scopedClock {m_clock};
    FakeTaskbarPresence m_taskbar;
    FakeAudioInputList m_inputs;
    // Declared after m_taskbar and m_inputs, which it is built from, so both exist before it and
    // are destroyed after it.
    AppState m_state;
    FakeAudioCapture *m_capture = nullptr;
    std::shared_ptr<HistoryStore> m_history = std::make_shared<HistoryStore>();
    QString m_text;
};

// Times transcribeFile in English from just before the task starts until it finishes. The
// transcribed text itself is discarded; only a missing result or one holding an error makes the
// pass count as failed.
std::optional<double> finalPass(TranscriptionEngine &engine, const QString &wav)
{
    QElapsedTimer timer;
    timer.start();
    std::optional<Result<QString>> text;
    const TaskHandle pass = TaskHandle::start([&](CancellationToken) -> QCoro::Task<> {
        auto task = engine.transcribeFile(wav, Language::english);
        text = co_await task;
    });
    Bench::waitFor([&] { return pass.isFinished(); });
    if (!text || !text->ok()) {
        std::fprintf(stderr, "final pass failed: %s\n", text ? qPrintable(text->error()) : "no result");
        return std::nullopt;
    }
    return double(timer.nsecsElapsed()) / 1e6;
}

// Rounds each figure to whole milliseconds and joins them with spaces, e.g. {12.4, 980.6} gives
// "12 981"; an empty list gives an empty string.
QString listed(const QList<double> &milliseconds)
{
    QStringList figures;
    for (const double ms : milliseconds)
        figures << QString::number(ms, 'f', 0);
    return figures.join(QLatin1Char(' '));
}

// A zero median, which is what an empty list yields, gives 0 instead of a division. Example: 1500
// over 600 prints as 2.50.
double ratio(double ours, double theirs)
{
    return theirs > 0 ? ours / theirs : 0.0;
}

} // namespace

int main(int argc, char *argv[])
{
    // Never touch the user's folders, nor the display.
    QTemporaryDir home;
    Bench::useHome(home);
    qputenv("GGML_NO_BACKTRACE", "1");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Quillvane"));
    QApplication::setApplicationName(QStringLiteral("Quillvane"));
    // atoi yields 0 for a non-number, which is clamped to 1: "0" or "x" means one run, and no
    // argument means 3.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    // Any second argument other than exactly "tiny" keeps the small shape.
    const bool withSmallShape = !(argc > 2 && qstrcmp(argv[2], "tiny") == 0);
    // An empty callback silences whisper.cpp's logging in this process, leaving only the bench's
    // own output.
    whisper_log_set([](ggml_log_level, const char *, void *) {}, nullptr);

    const QString cli = WhisperCli::path();
    if (cli.isEmpty())
        return 1;
    QString error;
    const QString tiny = modelPath(WhisperModelSize::tiny);
    // The real tiny.en model goes where the engine loads it from, and whisper-cli is pointed at
    // the same file, so both sides read identical weights.
    if (!RealWhisperModel::installAt(tiny, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const QString small = modelPath(WhisperModelSize::small);
    // The small shape has random weights and is English-only. Its phrase is replaced by 25 words,
    // word0 to word24, so each pass decodes a sentence of fixed length.
    RandomWhisperModel::Options smallShape;
    smallShape.shape = RandomWhisperModel::Shape::small;
    smallShape.englishOnly = true;
    smallShape.phrase.clear();
    for (int i = 0; i < 25; ++i)
        smallShape.phrase << QStringLiteral("word%1").arg(i);
    if (!RandomWhisperModel::write(small, smallShape, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    QTemporaryDir work;
    const QString wav = work.filePath(QStringLiteral("sentence.wav"));
    if (!TestAudio::speak(QStringLiteral("Please send the quarterly report to the finance team before Friday, and "
                                         "book a room for the meeting."),
            wav, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    // The same spoken file feeds both sides: the app gets these decoded samples, and whisper-cli
    // gets the WAV path.
    const Result<std::vector<float>> speech = AudioFileReader::readMono16k(wav);
    if (!speech) {
        std::fprintf(stderr, "%s\n", qPrintable(speech.error()));
        return 1;
    }

    const CpuCores::ThreadPlan plan = CpuCores::plan();
    const int processors = QThread::idealThreadCount();
    std::printf("usable cores %d: final pass %d threads, live pass %d; whisper-cli's default %d threads\n",
        CpuCores::usable(), plan.finalPass, plan.livePass, WhisperCli::defaultThreads());
    // Duration is the sample count over the recorder's target rate.
    std::printf("%.1f s sentence, real tiny.en model; small shape with random weights; runs %d\n\n",
        double(speech->size()) / AudioRecorder::targetSampleRate, runs);

    auto engine = std::make_shared<TranscriptionEngine>(
        std::make_shared<WhisperSpeechEngine>(), std::make_shared<FakeModelHub>());
    if (!load(*engine, WhisperModelSize::tiny))
        return 1;
    // A single Dictation serves both the memory runs and the timing runs, so its history holds
    // every record made.
    Dictation dictation(engine);

    std::printf("Memory, load average %s\n", Bench::loadAverage().constData());
    const double afterLoad = Bench::residentMegabytes();
    double afterFirst = 0;
    // afterFirst is taken after dictation 1, so the printed difference is the growth over the next
    // 19 dictations. One-time allocations made by the first dictation are excluded.
    for (int i = 1; i <= 20; ++i) {
        if (!dictation.run(speech.value()))
            return 1;
        if (i == 1)
            afterFirst = Bench::residentMegabytes();
    }
    const double afterTwenty = Bench::residentMegabytes();
    std::printf("RSS after loading %.0f MB, after 1 dictation %.0f MB, after 20 %.0f MB (%+.0f MB)\n", afterLoad,
        afterFirst, afterTwenty, afterTwenty - afterFirst);
    std::printf("record: \"%s\"\n\n", qPrintable(dictation.text()));

    // Constructed even with "tiny", but loaded only when the small shape is wanted.
    TranscriptionEngine smallEngine(std::make_shared<WhisperSpeechEngine>(), std::make_shared<FakeModelHub>());
    if (withSmallShape && !load(smallEngine, WhisperModelSize::small))
        return 1;

    // The background load lives only within the loaded iteration. Its destructor ends the loops
    // when `background` goes out of scope.
    for (const bool loaded : {false, true}) {
        std::optional<Bench::BackgroundLoad> background;
        if (loaded)
            background.emplace(processors);
        // Zero makes runWithDefaults omit -t, so under load whisper-cli picks its own default;
        // when quiet it matches the app's final-pass thread count.
        const int cliThreads = loaded ? 0 : plan.finalPass;
        const QByteArray loadBefore = Bench::loadAverage();
        QList<double> stops, cliTiny, passes, cliSmall, cliSmallWall;
        // Each run interleaves the app and the tool, so any drift in machine load falls on both
        // sides alike.
        for (int run = 0; run < runs; ++run) {
            // Failed runs are left out, so medians cover successful runs only, and an empty list
            // prints as 0.
            if (const auto ms = dictation.run(speech.value()))
                stops << *ms;
            // For tiny, the tool's wall time is used, process start and model load included. The
            // app side is measured on an already loaded engine from the stop key.
            if (const auto result = WhisperCli::runWithDefaults(tiny, wav, cliThreads))
                cliTiny << result->wallMilliseconds;
            if (!withSmallShape)
                continue;
            if (const auto ms = finalPass(smallEngine, wav))
                passes << *ms;
            // For small, the comparison is work after loading on both sides; the wall time is
            // printed only beside it.
            if (const auto result = WhisperCli::runWithDefaults(small, wav, cliThreads)) {
                cliSmall << result->milliseconds;
                cliSmallWall << result->wallMilliseconds;
            }
        }
        std::printf("%s (%s): load average %s at the start, %s at the end\n", loaded ? "Loaded" : "Quiet",
            loaded ? qPrintable(QStringLiteral("%1 endless loops, default threads each").arg(processors))
                   : qPrintable(QStringLiteral("both on %1 threads").arg(plan.finalPass)),
            loadBefore.constData(), Bench::loadAverage().constData());
        std::printf("  tiny.en  app stop-to-history %8.0f ms   whisper-cli whole run %8.0f ms   ratio %.2f\n",
            Bench::median(stops), Bench::median(cliTiny), ratio(Bench::median(stops), Bench::median(cliTiny)));
        if (withSmallShape)
            std::printf("  small    app final pass      %8.0f ms   whisper-cli work      %8.0f ms   ratio %.2f"
                        "   (whole run %.0f ms)\n",
                Bench::median(passes), Bench::median(cliSmall), ratio(Bench::median(passes), Bench::median(cliSmall)),
                Bench::median(cliSmallWall));
        // With "tiny", the small lists stay empty and print as nothing.
        std::printf("  every run: stop-to-history %s, whisper-cli %s; small: final pass %s, whisper-cli %s\n",
            qPrintable(listed(stops)), qPrintable(listed(cliTiny)), qPrintable(listed(passes)),
            qPrintable(listed(cliSmall)));
        std::fflush(stdout);
    }
    return 0;
}
