// bench_transcription [RUNS]
// For the tiny and base shapes (random weights that say a 25-word sentence), transcribes the
// same 15 s WAV file with TranscriptionEngine::transcribeFile and with whisper.cpp's own
// command-line tool built from the same source with the same threads, and times one
// live-preview pass over a 15 s window. Prints medians in milliseconds.
#include "RandomWhisperModel.h"
#include "TestAudio.h"
#include "platform/clock/Clock.h"
#include "platform/modelhub/HubClient.h"
#include "platform/speech/WhisperSpeechEngine.h"
#include "platform/tasks/TaskHandle.h"
#include "services/transcription/DecodingSettings.h"
#include "services/transcription/ModelFolders.h"
#include "services/transcription/TranscriptionEngine.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <whisper.h>

#include <algorithm>
#include <cstdio>

namespace {

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0.0 : values.at(values.size() / 2);
}

// Runs the event loop until `done`, sleeping between events: a busy main thread would take a
// core from whisper.cpp's workers, which wait for each other at every step.
template<typename Predicate> void waitFor(Predicate done)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(2);
    if (!done())
        loop.exec();
}

// The CLI's own timing of the work after loading: total minus load time.
std::optional<double> cliTranscriptionMs(const QString &cli, const QString &model, const QString &wav, int threads)
{
    QProcess process;
    process.start(cli,
        {QStringLiteral("-m"), model, QStringLiteral("-f"), wav, QStringLiteral("-t"), QString::number(threads),
            QStringLiteral("-nt"), QStringLiteral("-l"), QStringLiteral("auto"),
            // The same decoding as the final pass: greedy, five candidates when sampling, three
            // fallbacks up to temperature 1, the same thresholds.
            QStringLiteral("-bs"), QStringLiteral("1"), QStringLiteral("-bo"), QStringLiteral("5"),
            QStringLiteral("-tpi"), QString::number(1.0 / 3.0 - 1e-4), QStringLiteral("-et"), QStringLiteral("2.4"),
            QStringLiteral("-lpt"), QStringLiteral("-1.0"), QStringLiteral("-nth"), QStringLiteral("0.6")});
    process.waitForFinished(600000);
    const QString output = QString::fromLocal8Bit(process.readAllStandardError() + process.readAllStandardOutput());
    static const QRegularExpression total(QStringLiteral("total time =\\s*([0-9.]+) ms"));
    static const QRegularExpression load(QStringLiteral("load time =\\s*([0-9.]+) ms"));
    const auto t = total.match(output), l = load.match(output);
    if (!t.hasMatch() || !l.hasMatch()) {
        std::fprintf(stderr, "whisper-cli gave no timings:\n%s\n", qPrintable(output.right(2000)));
        return std::nullopt;
    }
    return t.captured(1).toDouble() - l.captured(1).toDouble();
}

} // namespace

int main(int argc, char *argv[])
{
    // Never touch the user's Documents folder.
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral(".config"))));
    QDir().mkpath(home.filePath(QStringLiteral("Documents")));
    QCoreApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    whisper_log_set([](ggml_log_level, const char *, void *) {}, nullptr);

#ifdef QUILLVANE_WHISPER_CLI
    const QString cli = QStringLiteral(QUILLVANE_WHISPER_CLI);
#else
    const QString cli;
#endif
    const int threads = DecodingSettings::forPass(DecodingSettings::Pass::file, Language::english).threads;
    const int liveThreads = DecodingSettings::forPass(DecodingSettings::Pass::sampleWindow, Language::english).threads;
    QStringList sentence;
    for (int i = 0; i < 25; ++i)
        sentence << QStringLiteral("word%1").arg(i);

    QTemporaryDir work;
    const QString wav = work.filePath(QStringLiteral("speech.wav"));
    // The models ignore what is said, so a tone costs what speech costs.
    const std::vector<float> window = TestAudio::tone(15.0, 220.0, 0.05f);
    TestAudio::writeWav(wav, window);

    QFile loadAverage(QStringLiteral("/proc/loadavg"));
    const QByteArray load = loadAverage.open(QIODevice::ReadOnly) ? loadAverage.readAll().trimmed() : QByteArray("?");
    std::printf("threads %d (live pass %d), runs %d, 15 s audio, load average %s\n", threads, liveThreads, runs,
        load.constData());
    std::printf("(whisper.cpp's threads wait for each other: on a busy machine every figure swings widely)\n");
    std::printf("%-6s %14s %14s %10s %16s\n", "shape", "transcribeFile", "whisper-cli", "overhead", "live pass 15 s");

    const struct
    {
        RandomWhisperModel::Shape shape;
        WhisperModelSize size;
        const char *file;
    } shapes[] = {{RandomWhisperModel::Shape::tiny, WhisperModelSize::tiny, "ggml-tiny.bin"},
        {RandomWhisperModel::Shape::base, WhisperModelSize::base, "ggml-base.bin"}};
    for (const auto &entry : shapes) {
        const QString folder = ModelFolders::variantFolder(ModelFolders::downloadLocation(), entry.size);
        QDir().mkpath(folder);
        const QString model = folder + QLatin1Char('/') + QString::fromLatin1(entry.file);
        RandomWhisperModel::Options options;
        options.shape = entry.shape;
        options.phrase = sentence;
        if (!RandomWhisperModel::write(model, options)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(model));
            return 1;
        }

        TranscriptionEngine engine(std::make_shared<WhisperSpeechEngine>(), std::make_shared<HubClient>());
        {
            const TaskHandle loading
                = TaskHandle::start([&engine, size = entry.size](CancellationToken) -> QCoro::Task<> {
                      auto task = engine.loadModel(size);
                      co_await task;
                  });
            waitFor([&] { return loading.isFinished(); });
        }
        if (!engine.isReady()) {
            std::fprintf(stderr, "load failed: %s\n", qPrintable(engine.loadErrorText()));
            return 1;
        }

        QList<double> ours, theirs, live;
        for (int run = 0; run < runs; ++run) {
            QElapsedTimer timer;
            timer.start();
            std::optional<Result<QString>> text;
            const TaskHandle file = TaskHandle::start([&](CancellationToken) -> QCoro::Task<> {
                auto task = engine.transcribeFile(wav, Language::english);
                text = co_await task;
            });
            waitFor([&] { return file.isFinished(); });
            ours << double(timer.nsecsElapsed()) / 1e6;
            if (!text->ok())
                std::fprintf(stderr, "transcribeFile failed: %s\n", qPrintable(text->error()));

            timer.restart();
            const TaskHandle pass = TaskHandle::start([&](CancellationToken) -> QCoro::Task<> {
                auto task = engine.transcribeSamples(window, Language::english);
                text = co_await task;
            });
            waitFor([&] { return pass.isFinished(); });
            live << double(timer.nsecsElapsed()) / 1e6;

            if (!cli.isEmpty()) {
                if (const auto ms = cliTranscriptionMs(cli, model, wav, threads))
                    theirs << *ms;
            }
        }
        const double a = median(ours), b = median(theirs);
        std::printf("%-6s %11.1f ms %11.1f ms %9.1f%% %13.1f ms\n",
            qPrintable(RandomWhisperModel::shapeName(entry.shape)), a, b, b > 0 ? (a - b) / b * 100.0 : 0.0,
            median(live));
    }
    std::printf(
        "whisper-cli time is its own total minus its load time; ours is the whole call (file read included).\n");
    return 0;
}
