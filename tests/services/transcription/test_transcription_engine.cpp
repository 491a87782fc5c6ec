/*
 * Drives TranscriptionEngine against FakeSpeechEngine, FakeModelHub and a ManualClock, so load
 * progress, download pacing and timing can be stepped by hand. init builds a fresh engine and
 * fakes for every test. It also records each value loadProgress has when loadProgressChanged
 * fires, and every log line. Loads and transcriptions run as coroutines started through
 * TaskHandle, and the helpers wait up to five seconds for them. The tests cover progress numbers,
 * superseded and cancelled loads, hot swaps that fail back to the previous model, the user
 * messages for load failures and error numbers, and the decoding options chosen for each language
 * and model.
 */
#include "TestMain.h"

#include "TestAudio.h"
#include "platform/clock/ManualClock.h"
#include "platform/logging/Logger.h"
#include "platform/modelhub/FakeModelHub.h"
#include "platform/paths/Paths.h"
#include "platform/speech/FakeSpeechEngine.h"
#include "services/transcription/ModelFolders.h"
#include "services/transcription/TranscriptionEngine.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <cerrno>

using namespace std::chrono_literals;

namespace {

// Puts a variant folder with its file into the download location, as a finished download does.
void placeVariant(WhisperModelSize size, const QString &fileName)
{
    // The folder and file land where a finished download would leave them, so the engine finds the
    // size on disk and asks the hub for nothing.
    const QString folder = ModelFolders::variantFolder(ModelFolders::downloadLocation(), size);
    QDir().mkpath(folder);
    QFile file(folder + QLatin1Char('/') + fileName);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The bytes only have to exist; loading goes through the fake speech engine.
    file.write("model");
}

// Shared between a test and the coroutine it starts, so the result outlives the helper that
// started it. text stays empty until the transcription ends.
struct Outcome
{
    std::optional<Result<QString>> text;
    std::optional<TaskHandle> task;
};

} // namespace

class TestTranscriptionEngine : public QObject
{
    Q_OBJECT

    std::unique_ptr<ManualClock> m_clock;
    // Built from m_clock; cleanup resets it before m_clock.
    std::unique_ptr<ScopedClock> m_scopedClock;
    std::shared_ptr<FakeSpeechEngine> m_speech;
    std::shared_ptr<FakeModelHub> m_hub;
    std::unique_ptr<TranscriptionEngine> m_engine;
    // Every value of loadProgress at each loadProgressChanged signal, in order, cleared by init.
    QList<double> m_progress;
    // Every line the logger wrote during the test, gathered through m_capture.
    QStringList m_log;
    std::unique_ptr<Logger::Capture> m_capture;

    // Captures the engine pointer and the caller's token, ignoring the token TaskHandle hands in,
    // so only the caller's token can cancel loadModel.
    TaskHandle startLoad(WhisperModelSize size, CancellationToken token = {})
    {
        TranscriptionEngine *engine = m_engine.get();
        return TaskHandle::start([engine, size, token](CancellationToken) -> QCoro::Task<> {
            auto loading = engine->loadModel(size, token);
            co_await loading;
        });
    }

    // A failed QVERIFY here returns only from this helper; the test is marked failed but carries
    // on.
    void load(WhisperModelSize size)
    {
        const TaskHandle task = startLoad(size);
        QVERIFY(QTest::qWaitFor([&] { return task.isFinished(); }, 5000));
    }

    // samples and language are copied into the coroutine's capture, so they live as long as the
    // transcription does.
    std::shared_ptr<Outcome> transcribeSamples(std::vector<float> samples, Language language = Language::english)
    {
        auto outcome = std::make_shared<Outcome>();
        TranscriptionEngine *engine = m_engine.get();
        outcome->task = TaskHandle::start([engine, outcome, samples, language](CancellationToken) -> QCoro::Task<> {
            auto transcribing = engine->transcribeSamples(samples, language);
            outcome->text = co_await transcribing;
        });
        return outcome;
    }

    std::shared_ptr<Outcome> transcribeFile(QString path, Language language = Language::english)
    {
        auto outcome = std::make_shared<Outcome>();
        TranscriptionEngine *engine = m_engine.get();
        outcome->task = TaskHandle::start([engine, outcome, path, language](CancellationToken) -> QCoro::Task<> {
            auto transcribing = engine->transcribeFile(path, language);
            outcome->text = co_await transcribing;
        });
        return outcome;
    }

    // True once the transcription has finished within five seconds; outcome->text is set only
    // then.
    static bool finish(const std::shared_ptr<Outcome> &outcome)
    {
        return QTest::qWaitFor([&] { return outcome->task->isFinished(); }, 5000);
    }

private Q_SLOTS:
    // Each test starts with an empty documents folder and a new clock, fakes, engine, progress
    // list and log, so no state carries over between tests.
    void init()
    {
        QDir(Paths::documentsFolder()).removeRecursively();
        m_clock = std::make_unique<ManualClock>();
        m_scopedClock = std::make_unique<ScopedClock>(*m_clock);
        m_speech = std::make_shared<FakeSpeechEngine>();
        m_hub = std::make_shared<FakeModelHub>();
        m_engine = std::make_unique<TranscriptionEngine>(m_speech, m_hub);
        m_progress.clear();
        // Connected before any load starts, so the first progress value of a load is recorded too.
        connect(m_engine.get(), &TranscriptionEngine::loadProgressChanged, this,
            [this] { m_progress << m_engine->loadProgress(); });
        m_log.clear();
        m_capture = std::make_unique<Logger::Capture>([this](const QString &line) { m_log << line; });
    }

    // Teardown runs in reverse order of setup: the log capture stops first, then the engine goes
    // before the clock it was built under.
    void cleanup()
    {
        m_capture.reset();
        m_engine.reset();
        m_scopedClock.reset();
        m_clock.reset();
    }

    // Before any load the engine is idle, has no pipeline, and names small as its size.
    void initialState()
    {
        QVERIFY(!m_engine->isLoading());
        QVERIFY(!m_engine->isReady());
        QCOMPARE(m_engine->loadProgress(), 0.0);
        QCOMPARE(m_engine->currentModelSize(), WhisperModelSize::small);
        QVERIFY(!m_engine->loadError());
        QVERIFY(!m_engine->speechPipeline());
    }

    // With the variant on disk the load starts at 0.05 and skips the download. Holding the speech
    // engine keeps the load open, so each 200 ms tick adds 0.012: 0.05, then 0.062, then 0.074.
    void variantOnDiskLoadsWithoutDownloadAndTicks()
    {
        placeVariant(WhisperModelSize::small, QStringLiteral("ggml-small.bin"));
        m_speech->hold();
        const TaskHandle task = startLoad(WhisperModelSize::small);
        QCOMPARE(m_progress, QList<double> {0.05});
        QVERIFY(m_engine->isLoading());
        m_clock->advance(200ms);
        m_clock->advance(200ms);
        QCOMPARE(m_progress.size(), 3);
        QVERIFY(qFuzzyCompare(m_progress.at(1), 0.062));
        QVERIFY(qFuzzyCompare(m_progress.at(2), 0.074));
        m_speech->release();
        QVERIFY(QTest::qWaitFor([&] { return task.isFinished(); }, 5000));
        QCOMPARE(m_engine->loadProgress(), 1.0);
        QVERIFY(m_engine->isReady());
        QVERIFY(!m_engine->isLoading());
        QVERIFY(!m_engine->loadError());
        // Once the model is in, the ticker is gone, and further clock steps must not move the
        // progress off 1.0.
        QVERIFY(!m_engine->progressTimer());
        QVERIFY(m_hub->requests().isEmpty());
        QCOMPARE(m_speech->loadedFiles(),
            QStringList {ModelFolders::variantFolder(ModelFolders::downloadLocation(), WhisperModelSize::small)
                + QStringLiteral("/ggml-small.bin")});
        // The ticker wrote nothing after the end.
        m_clock->advance(2s);
        QCOMPARE(m_engine->loadProgress(), 1.0);

        const QString t = QStringLiteral("[TranscriptionEngine] ");
        // The seventh line depends on the machine, so it is taken from the log itself and only its
        // prefix is checked.
        QCOMPARE(m_log.mid(0, 7),
            (QStringList {logRule(), t + QStringLiteral("🚀 START loadModel (hot-swap: false)"),
                t + QStringLiteral("Model name: openai_whisper-small"), logRule(),
                t + QStringLiteral("💾 Standard cached — skipping download"),
                t + QStringLiteral("⚙️ Loading cached: openai_whisper-small"), m_log.at(6)}));
        QVERIFY(m_log.at(6).startsWith(t + QStringLiteral("🌐 ")));
        QCOMPARE(m_log.mid(m_log.size() - 3),
            (QStringList {logRule(), t + QStringLiteral("✅ SUCCESS — swapped to Standard"), logRule()}));
    }

    // A download fraction f shows as 0.02 + 0.78 × f. The hub's steps 0.5 and 1.0 therefore give
    // 0.41 and 0.8. While the model then loads, the ticker climbs from 0.8 and stops at 0.97.
    void downloadReportsProgressThenTicksFromPointEight()
    {
        m_hub->setProgressSteps({0.5, 1.0});
        m_hub->hold();
        m_speech->hold();
        const TaskHandle task = startLoad(WhisperModelSize::tiny);
        ManualClock::settle();
        QCOMPARE(m_progress.size(), 3);
        QCOMPARE(m_progress.at(0), 0.02);
        QCOMPARE(m_progress.at(1), 0.41); // fuzzy for doubles
        QCOMPARE(m_progress.at(2), 0.8);
        m_hub->release();
        ManualClock::settle();
        QCOMPARE(m_engine->loadProgress(), 0.8);
        const ModelHubRequest request = m_hub->requests().value(0);
        QCOMPARE(request.repository, QStringLiteral("ggerganov/whisper.cpp"));
        QCOMPARE(request.fileName, QStringLiteral("ggml-tiny.bin"));
        QCOMPARE(request.location, ModelFolders::downloadLocation());
        QCOMPARE(request.variantFolderName, QStringLiteral("openai_whisper-tiny"));

        m_progress.clear();
        m_clock->advance(10s);
        // Ten seconds of ticking give 15 moves, none above 0.97, after which the ticker's timer
        // has finished.
        QCOMPARE(m_progress.size(), 15);
        QCOMPARE(m_progress.last(), 0.97);
        for (const double value : m_progress)
            QVERIFY(value <= 0.97);
        QVERIFY(m_engine->progressTimer()->isFinished());
        m_speech->release();
        QVERIFY(QTest::qWaitFor([&] { return task.isFinished(); }, 5000));
        QCOMPARE(m_engine->loadProgress(), 1.0);
        QVERIFY(m_log.contains(QStringLiteral("[TranscriptionEngine] 📥 Downloading Nano...")));
    }

    // A download reports every read from the network, thousands of times a second on a fast
    // link. The views follow at most ten moves a second, each to the latest report, so that the
    // progress keeps moving; the end of the download shows at once.
    void downloadProgressMovesAtAPacePeopleCanFollow_data()
    {
        QTest::addColumn<int>("millisecondsApart");
        QTest::addColumn<int>("reports");
        QTest::newRow("every millisecond") << 1 << 1000;
        QTest::newRow("every 30 ms") << 30 << 50;
        QTest::newRow("all at once") << 0 << 500;
        QTest::newRow("slower than the pace") << 250 << 6;
    }

    // pace is the shortest gap in milliseconds between two shown moves. For example, 1000 reports
    // 1 ms apart span 1000 ms and must give 10 or 11 moves, and 50 reports 30 ms apart span 1500
    // ms and give 15 or 16. Reports all at once span 0 ms and give at most one move. Reports 250
    // ms apart are slower than the pace, so each one shows.
    void downloadProgressMovesAtAPacePeopleCanFollow()
    {
        QFETCH(int, millisecondsApart);
        QFETCH(int, reports);
        constexpr qint64 pace = 100;
        m_hub->hold();
        const TaskHandle task = startLoad(WhisperModelSize::tiny);
        ManualClock::settle();
        QCOMPARE(m_engine->loadProgress(), TranscriptionEngine::downloadStartProgress);
        QList<qint64> movedAt;
        QObject watch;
        connect(m_engine.get(), &TranscriptionEngine::loadProgressChanged, &watch,
            [&] { movedAt << m_clock->monotonicMs(); });
        const qint64 start = m_clock->monotonicMs();
        double fraction = 0;
        for (int report = 1; report <= reports; ++report) {
            // Fractions end at 0.9, so the loop never reports the end of the download, which is
            // checked apart below.
            fraction = 0.9 * report / reports;
            m_hub->reportProgress(fraction);
            ManualClock::settle();
            m_clock->advance(std::chrono::milliseconds(millisecondsApart));
        }
        const qint64 span = m_clock->monotonicMs() - start;
        // Reports at least a pace apart must each move the progress; faster ones are bounded by
        // how many paces the span holds.
        if (millisecondsApart >= pace) {
            QCOMPARE(movedAt.size(), reports);
        } else {
            QVERIFY2(movedAt.size() <= 1 + span / pace && movedAt.size() >= span / pace,
                qPrintable(QStringLiteral("%1 moves in %2 ms").arg(movedAt.size()).arg(span)));
        }
        for (qsizetype i = 1; i < movedAt.size(); ++i)
            QVERIFY2(movedAt.at(i) - movedAt.at(i - 1) >= pace,
                qPrintable(QStringLiteral("moved at %1 ms and %2 ms").arg(movedAt.at(i - 1)).arg(movedAt.at(i))));
        // The latest report shows within one interval.
        m_clock->advance(std::chrono::milliseconds(pace));
        // The last loop report was 0.9, which shows as 0.9 × 0.78 + 0.02 = 0.722.
        QCOMPARE(m_engine->loadProgress(), fraction * 0.78 + 0.02);
        // No time passes between these reports, yet 1.0 shows at once as 0.8: the end of a
        // download is not held back by the pace.
        m_hub->reportProgress(0.95);
        m_hub->reportProgress(1.0);
        ManualClock::settle();
        QCOMPARE(m_engine->loadProgress(), 0.8);

        m_hub->release();
        QVERIFY(QTest::qWaitFor([&] { return task.isFinished(); }, 5000));
        QVERIFY(m_engine->isReady());
    }

    // The distil size names its own repository and file.
    void distilSizeComesFromItsOwnRepository()
    {
        load(WhisperModelSize::distilLargeV3);
        QCOMPARE(m_hub->requests().value(0).repository, QStringLiteral("distil-whisper/distil-large-v3-ggml"));
        QCOMPARE(m_hub->requests().value(0).fileName, QStringLiteral("ggml-distil-large-v3.bin"));
        QVERIFY(m_engine->isReady());
    }

    // The older load would show its 0.5 step as 0.41. The newer load, with no steps, starts before
    // the hub is released, so the older step must never show.
    void progressOfAnOlderLoadIsDropped()
    {
        m_hub->setProgressSteps({0.5});
        m_hub->hold();
        const TaskHandle older = startLoad(WhisperModelSize::tiny);
        m_hub->setProgressSteps({});
        const TaskHandle newer = startLoad(WhisperModelSize::base);
        ManualClock::settle();
        QCOMPARE(m_engine->loadProgress(), 0.02);
        QVERIFY(!m_progress.contains(0.41));
        m_hub->release();
        QVERIFY(QTest::qWaitFor([&] { return older.isFinished() && newer.isFinished(); }, 5000));
    }

    // A load superseded by a newer one never swaps its model in nor touches the state.
    void supersededLoadNeverSwapsIn()
    {
        // Both sizes are on disk, so neither load downloads. Holding the speech engine lets both
        // loads reach it before either finishes.
        placeVariant(WhisperModelSize::tiny, QStringLiteral("ggml-tiny.bin"));
        placeVariant(WhisperModelSize::base, QStringLiteral("ggml-base.bin"));
        m_speech->hold();
        const TaskHandle older = startLoad(WhisperModelSize::tiny);
        const TaskHandle newer = startLoad(WhisperModelSize::base);
        m_speech->release(); // both engines become ready; the older one's answer is ignored
        QVERIFY(QTest::qWaitFor([&] { return older.isFinished() && newer.isFinished(); }, 5000));
        QVERIFY(m_engine->isReady());
        QCOMPARE(m_engine->currentModelSize(), WhisperModelSize::base);
        // The pipeline's source must be the base file, and exactly one success line may be logged:
        // the newer load's.
        QVERIFY(m_engine->speechPipeline()->source().endsWith(QStringLiteral("ggml-base.bin")));
        QCOMPARE(m_log.count(QStringLiteral("[TranscriptionEngine] ✅ SUCCESS — swapped to Lite")), 1);
        QCOMPARE(m_log.filter(QStringLiteral("SUCCESS")).size(), 1);
    }

    // A hot swap from tiny to base is cancelled through both the token and cancelLoading.
    // Afterwards the loading state is cleared, the tiny pipeline object is still the one in use,
    // and base was never saved as downloaded.
    void cancelledLoadStopsItsDownloadAndLeavesTheModel()
    {
        load(WhisperModelSize::tiny);
        const auto first = m_engine->speechPipeline();
        m_hub->hold();
        CancellationToken token;
        const TaskHandle task = startLoad(WhisperModelSize::base, token);
        QVERIFY(m_engine->isReady()); // hot swap: dictation goes on meanwhile
        token.cancel();
        m_engine->cancelLoading();
        QVERIFY(QTest::qWaitFor([&] { return task.isFinished(); }, 5000));
        QVERIFY(!m_engine->isLoading());
        QCOMPARE(m_engine->loadProgress(), 0.0);
        QVERIFY(!m_engine->loadError());
        QVERIFY(m_engine->isReady());
        QCOMPARE(m_engine->speechPipeline(), first);
        QVERIFY(!ModelFolders::isModelDownloaded(WhisperModelSize::base));
    }

    // The setters fake a leftover loading state without a load in flight.
    void cancelLoadingWithoutALoadResetsOnlyTheLoadingState()
    {
        load(WhisperModelSize::tiny);
        m_engine->setLoadError(QStringLiteral("old"));
        m_engine->setLoadProgress(0.5);
        m_engine->setIsLoading(true);
        m_engine->cancelLoading();
        QVERIFY(!m_engine->isLoading());
        QCOMPARE(m_engine->loadProgress(), 0.0);
        QVERIFY(!m_engine->loadError());
        QVERIFY(m_engine->isReady());
        QCOMPARE(m_engine->currentModelSize(), WhisperModelSize::tiny);
    }

    // The user message names the model by its display name, while the log keeps the hub's text
    // with the file name.
    void failedLoadWithNothingReady()
    {
        m_hub->setFailure(QStringLiteral("The request timed out while downloading ggml-small.bin."));
        load(WhisperModelSize::small);
        QVERIFY(!m_engine->isReady());
        QVERIFY(!m_engine->isLoading());
        QCOMPARE(m_engine->loadProgress(), 0.0);
        QCOMPARE(*m_engine->loadError(),
            QStringLiteral("Network error: The request timed out while downloading the Standard model. Check your "
                           "internet and ensure your firewall allows outgoing connections."));
        // The log keeps the description as the download client wrote it, file name and all.
        QVERIFY(m_log.contains(
            QStringLiteral("[TranscriptionEngine] ❌ FAILED: The request timed out while downloading ggml-small.bin.")));
    }

    // A switch that fails, offline or on a damaged file, leaves the previous model transcribing
    // and named as the current size.
    void failedHotSwapKeepsThePreviousModel_data()
    {
        QTest::addColumn<bool>("offline");
        QTest::addColumn<QString>("messageStart");
        QTest::newRow("offline download") << true << QStringLiteral("Network error: Could not connect");
        QTest::newRow("damaged file") << false << QStringLiteral("Failed to load model: whisper.cpp could not load");
    }

    // Each row first loads tiny with a model that answers "first model", then makes loading base
    // fail through the hub or through the speech engine.
    void failedHotSwapKeepsThePreviousModel()
    {
        QFETCH(bool, offline);
        QFETCH(QString, messageStart);
        m_speech->setModelSetup([](FakeSpeechModel &model) { model.setSegments({QStringLiteral("first model")}); });
        load(WhisperModelSize::tiny);
        if (offline)
            m_hub->setFailure(QStringLiteral("Could not connect to the server."));
        else
            m_speech->setFailure(QStringLiteral("whisper.cpp could not load the model file x."));
        QSignalSpy pipelineWrites(m_engine.get(), &TranscriptionEngine::speechPipelineChanged);
        QSignalSpy sizeWrites(m_engine.get(), &TranscriptionEngine::currentModelSizeChanged);
        load(WhisperModelSize::base);
        QVERIFY(m_engine->isReady());
        QVERIFY(!m_engine->isLoading());
        QCOMPARE(m_engine->currentModelSize(), WhisperModelSize::tiny);
        QVERIFY(m_engine->loadedModelSize() == WhisperModelSize::tiny);
        // The size changes to base when the load starts and back to tiny when it fails.
        QCOMPARE(sizeWrites.count(), 2); // to the requested size at the start, back at the end
        QVERIFY2(m_engine->loadErrorText().startsWith(messageStart), qPrintable(m_engine->loadErrorText()));
        QCOMPARE(pipelineWrites.count(), 1); // written back
        QVERIFY(m_log.contains(QStringLiteral("[TranscriptionEngine] ↩️ Restored previous model after failure")));
        // A one-second window must still reach the tiny model and come back with its text.
        auto outcome = transcribeSamples(std::vector<float>(16000));
        QVERIFY(finish(outcome));
        QCOMPARE(outcome->text->value(), QStringLiteral("first model"));
    }

    // Rows pair a failure description with the message users see. A description with 404 counts as
    // a missing model even though it also says network, and only lowercase network words count as
    // a network error. Only the spelling "cancelled" maps to the cancel message; "canceled" falls
    // through to the generic failure.
    void loadErrorMessages_data()
    {
        QTest::addColumn<WhisperModelSize>("size");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("message");
        const QString network
            = QStringLiteral(". Check your internet and ensure your firewall allows outgoing connections.");
        // One full stop where the description's sentence meets the advice.
        QTest::newRow("timed out") << WhisperModelSize::small << QStringLiteral("The request timed out.")
                                   << QStringLiteral("Network error: The request timed out") + network;
        QTest::newRow("offline") << WhisperModelSize::small
                                 << QStringLiteral("The network is not available; the computer may be offline.")
                                 << QStringLiteral(
                                        "Network error: The network is not available; the computer may be offline")
                + network;
        QTest::newRow("404 beats network") << WhisperModelSize::small << QStringLiteral("network said 404")
                                           << QStringLiteral("Model ‘openai_whisper-small’ was not found in the "
                                                             "whisper.cpp model repository. Check the model name.");
        QTest::newRow("No models found") << WhisperModelSize::tiny << QStringLiteral("No models found")
                                         << QStringLiteral(
                                                "Model ‘openai_whisper-tiny’ was not found in the whisper.cpp "
                                                "model repository. Check the model name.");
        QTest::newRow("capitalised Network matches nothing")
            << WhisperModelSize::small << QStringLiteral("Network unreachable")
            << QStringLiteral("Failed to load model: Network unreachable");
        QTest::newRow("incomplete")
            << WhisperModelSize::small << QStringLiteral("The download is incomplete")
            << QStringLiteral(
                   "The download of Standard was incomplete or damaged and has been discarded. Downloading it again "
                   "starts afresh.");
        QTest::newRow("couldn’t be moved")
            << WhisperModelSize::base << QStringLiteral("It couldn’t be moved")
            << QStringLiteral(
                   "The download of Lite was incomplete or damaged and has been discarded. Downloading it again "
                   "starts afresh.");
        QTest::newRow("no such file")
            << WhisperModelSize::base << QStringLiteral("x: No such file or directory")
            << QStringLiteral(
                   "The download of Lite was incomplete or damaged and has been discarded. Downloading it again "
                   "starts afresh.");
        QTest::newRow("could not connect")
            << WhisperModelSize::base << QStringLiteral("Could not connect to the server")
            << QStringLiteral("Network error: Could not connect to the server") + network;
        // The model by its display name, never by its file's; a path stays as it is.
        QTest::newRow("server error names the model")
            << WhisperModelSize::small
            << QStringLiteral(
                   "The server could not deliver ggml-small.bin (HTTP 500); a network error, try again later.")
            << QStringLiteral(
                   "Network error: The server could not deliver the Standard model (HTTP 500); a network error, try "
                   "again later")
                + network;
        QTest::newRow("time-out names the model")
            << WhisperModelSize::base << QStringLiteral("The request timed out while downloading ggml-base.bin.")
            << QStringLiteral("Network error: The request timed out while downloading the Lite model") + network;
        QTest::newRow("model file named by its model")
            << WhisperModelSize::largeTurbo
            << QStringLiteral("The model file ggml-large-v3-turbo.bin holds another model size than its folder is for.")
            << QStringLiteral("Failed to load model: The Turbo model file holds another model size than its folder is "
                              "for.");
        QTest::newRow("path kept")
            << WhisperModelSize::small << QStringLiteral("whisper.cpp could not load the model file /m/ggml-small.bin.")
            << QStringLiteral("Failed to load model: whisper.cpp could not load the model file /m/ggml-small.bin.");
        QTest::newRow("cancelled") << WhisperModelSize::base << QStringLiteral("The download was cancelled.")
                                   << QStringLiteral("Download was cancelled.");
        QTest::newRow("canceled") << WhisperModelSize::base << QStringLiteral("The download was canceled.")
                                  << QStringLiteral("Failed to load model: The download was canceled.");
    }

    // No row's message may point users to a "Delete model files" control.
    void loadErrorMessages()
    {
        QFETCH(WhisperModelSize, size);
        QFETCH(QString, description);
        QFETCH(QString, message);
        QCOMPARE(TranscriptionEngine::mapLoadError(size, description), message);
        QVERIFY(!message.contains(QStringLiteral("Delete model files")));
    }

    // Failures the system reported carry its error number, and the number chooses the message:
    // the description holds the system's text in the user's language (here German).
    void loadErrorMessagesFollowTheErrorNumber_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<int>("systemError");
        QTest::addColumn<QString>("message");
        const QString permission
            = QStringLiteral("No permission to use the model files for Standard. Check the "
                             "permissions of %1 and the folders that contain it.")
                  .arg(ModelFolders::variantFolder(ModelFolders::downloadLocation(), WhisperModelSize::small));
        const QString corrupted = QStringLiteral(
            "The download of Standard was incomplete or damaged and has been discarded. Downloading it again "
            "starts afresh.");
        // EACCES and EPERM give the permission message naming the small variant folder. ENOENT
        // counts as a damaged download, and ENOSPC falls back to the generic failure with the file
        // name turned into the model's name.
        QTest::newRow("EACCES") << QStringLiteral("Cannot open the model file ggml-small.bin: Keine Berechtigung")
                                << EACCES << permission;
        QTest::newRow("EPERM") << QStringLiteral("Cannot save the download of ggml-small.bin: Die Operation ist "
                                                 "nicht erlaubt")
                               << EPERM << permission;
        QTest::newRow("ENOENT") << QStringLiteral(
            "Cannot open the model file ggml-small.bin: Datei oder Verzeichnis nicht gefunden")
                                << ENOENT << corrupted;
        const QString full = QStringLiteral(
            "Cannot save the download of ggml-small.bin: Auf dem Gerät ist kein Speicherplatz mehr verfügbar");
        QTest::newRow("ENOSPC") << full << ENOSPC
                                << QStringLiteral("Failed to load model: Cannot save the download of the Standard "
                                                  "model: Auf dem Gerät ist kein Speicherplatz mehr verfügbar");
        // A damaged file on disk that could not make way for a fresh download: where it lies.
        const QString damaged = QStringLiteral(
            "The model file ggml-small.bin is damaged or incomplete: it ends too soon. Its folder could not be "
            "removed: ");
        // EROFS on a damaged file asks the user to remove the folder by hand, because the engine
        // could not remove it.
        QTest::newRow("damaged file, folder on a read-only drive")
            << damaged + QStringLiteral("Read-only file system") << EROFS
            << QStringLiteral("The model file for Standard is damaged and could not be removed. Remove the folder %1 "
                              "in the file manager, then download the model again.")
                   .arg(ModelFolders::variantFolder(ModelFolders::downloadLocation(), WhisperModelSize::small));
        QTest::newRow("damaged file, no permission to remove it")
            << damaged + QStringLiteral("Keine Berechtigung") << EACCES << permission;
        // An English description does not outvote the number.
        QTest::newRow("ENOENT with English words of another cause")
            << QStringLiteral("Cannot open the model file ggml-small.bin: Permission denied") << ENOENT << corrupted;
    }

    // Every row is mapped for the small size, whose display name is Standard.
    void loadErrorMessagesFollowTheErrorNumber()
    {
        QFETCH(QString, description);
        QFETCH(int, systemError);
        QFETCH(QString, message);
        QCOMPARE(TranscriptionEngine::mapLoadError(WhisperModelSize::small, description, systemError), message);
        // The advice never names a control that a row without downloaded files lacks.
        QVERIFY(!message.contains(QStringLiteral("Delete model files")));
    }

    // The error number travels from the download client through the load to the message.
    void loadFailureKeepsTheSystemsErrorNumber()
    {
        // The hub fails with EACCES, and the engine's load error must come out as the permission
        // message.
        m_hub->setFailure(QStringLiteral("Cannot save the download of ggml-small.bin: Keine Berechtigung"), EACCES);
        load(WhisperModelSize::small);
        QVERIFY(m_engine->loadError());
        QVERIFY2(
            m_engine->loadError()->startsWith(QStringLiteral("No permission to use the model files for Standard.")),
            qPrintable(*m_engine->loadError()));
    }

    // Short windows, long windows and a file that does not exist all fail with the same message,
    // because the missing model is checked before the input.
    void transcriptionsNeedAModel()
    {
        for (const size_t count : {size_t(100), size_t(20000)}) {
            auto outcome = transcribeSamples(std::vector<float>(count));
            QVERIFY(finish(outcome));
            QCOMPARE(outcome->text->error(),
                QStringLiteral("No model loaded. Please download and activate a model in Settings."));
        }
        auto file = transcribeFile(QStringLiteral("/nonexistent.wav"));
        QVERIFY(finish(file));
        QCOMPARE(
            file->text->error(), QStringLiteral("No model loaded. Please download and activate a model in Settings."));
    }

    // At 16 kHz, 8000 samples are half a second. 7999 samples come back as empty text without
    // calling the model, and 8000 reach it once.
    void shortWindowsNeverReachTheEngine()
    {
        load(WhisperModelSize::tiny);
        const auto model = m_speech->models().value(0);
        model->setSegments({QStringLiteral("x")});
        auto shortWindow = transcribeSamples(std::vector<float>(7999));
        QVERIFY(finish(shortWindow));
        QCOMPARE(shortWindow->text->value(), QString());
        QVERIFY(model->calls().isEmpty());
        auto longEnough = transcribeSamples(std::vector<float>(8000));
        QVERIFY(finish(longEnough));
        QCOMPARE(longEnough->text->value(), QStringLiteral("x"));
        QCOMPARE(model->calls().size(), 1);
    }

    // Segments are joined with a space and trimmed, and the log counts characters as graphemes.
    // "hello world" is 11, and the flag, the space and e with its combining accent make 3.
    void fileResultsAreJoinedAndTrimmed_data()
    {
        QTest::addColumn<QStringList>("segments");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("logLine");
        QTest::newRow("two") << QStringList {QStringLiteral(" hello"), QStringLiteral("world ")}
                             << QStringLiteral("hello world") << QStringLiteral("✅ Transcribed 2 segment(s), 11 chars");
        QTest::newRow("none") << QStringList {} << QString() << QStringLiteral("✅ Transcribed 0 segment(s), 0 chars");
        QTest::newRow("graphemes") << QStringList {QStringLiteral("\n🇩🇪 e\u0301 ")} << QStringLiteral("🇩🇪 e\u0301")
                                   << QStringLiteral("✅ Transcribed 1 segment(s), 3 chars");
    }

    void fileResultsAreJoinedAndTrimmed()
    {
        QFETCH(QStringList, segments);
        QFETCH(QString, text);
        QFETCH(QString, logLine);
        load(WhisperModelSize::tiny);
        m_speech->models().value(0)->setSegments(segments);
        QTemporaryDir dir;
        const QString wav = dir.filePath(QStringLiteral("zadu_recording_1.wav"));
        QVERIFY(TestAudio::writeWav(wav, TestAudio::tone(1.5)));
        // The log is cleared after the load, so only the two lines of the transcription remain.
        m_log.clear();
        auto outcome = transcribeFile(wav);
        QVERIFY(finish(outcome));
        QVERIFY2(outcome->text->ok(), qPrintable(outcome->text->error()));
        QCOMPARE(outcome->text->value(), text);
        QCOMPARE(m_log,
            (QStringList {QStringLiteral("[TranscriptionEngine] 🎙️ Transcribing file: zadu_recording_1.wav"),
                QStringLiteral("[TranscriptionEngine] ") + logLine}));
        // The 1.5-second tone reaches the model as 24000 samples, which shows that the file is
        // read at 16 kHz.
        QCOMPARE(m_speech->models().value(0)->calls().value(0).sampleCount, size_t(24000));
    }

    // A speech engine error reaches the caller word for word. A missing file fails with the
    // system's text, and neither failure unloads the model.
    void engineFailuresPassThroughUnchanged()
    {
        load(WhisperModelSize::tiny);
        m_speech->models().value(0)->setFailure(
            QStringLiteral("whisper.cpp failed to transcribe the audio (error 7)."));
        auto outcome = transcribeSamples(std::vector<float>(16000));
        QVERIFY(finish(outcome));
        QCOMPARE(outcome->text->error(), QStringLiteral("whisper.cpp failed to transcribe the audio (error 7)."));
        auto missing = transcribeFile(QStringLiteral("/nonexistent/x.wav"));
        QVERIFY(finish(missing));
        QVERIFY(missing->text->error().contains(QStringLiteral("No such file or directory")));
        QVERIFY(m_engine->isReady());
    }

    // English on the multilingual tiny model passes no code, so the engine detects the language.
    // The English-only distil model always receives the code it is given.
    void decodingFollowsTheLanguage_data()
    {
        QTest::addColumn<WhisperModelSize>("size");
        QTest::addColumn<Language>("language");
        QTest::addColumn<QString>("code");
        QTest::newRow("english is detected") << WhisperModelSize::tiny << Language::english << QString();
        QTest::newRow("german is prefilled") << WhisperModelSize::tiny << Language::german << QStringLiteral("de");
        // Nothing to detect with a model that knows only English.
        QTest::newRow("english on an English-only model")
            << WhisperModelSize::distilLargeV3 << Language::english << QStringLiteral("en");
        QTest::newRow("german on an English-only model")
            << WhisperModelSize::distilLargeV3 << Language::german << QStringLiteral("de");
    }

    void decodingFollowsTheLanguage()
    {
        QFETCH(WhisperModelSize, size);
        QFETCH(Language, language);
        QFETCH(QString, code);
        load(size);
        QVERIFY(m_engine->isReady());
        QTemporaryDir dir;
        const QString wav = dir.filePath(QStringLiteral("a.wav"));
        QVERIFY(TestAudio::writeWav(wav, TestAudio::tone(1.0)));
        auto file = transcribeFile(wav, language);
        auto window = transcribeSamples(std::vector<float>(16000), language);
        QVERIFY(finish(file) && finish(window));
        const auto calls = m_speech->models().value(0)->calls();
        QCOMPARE(calls.size(), 2);
        // The file and the window both use the same greedy settings with temperature fallback and
        // no timestamps.
        for (const auto &call : calls) {
            QCOMPARE(call.options.language, code);
            QVERIFY(!call.options.translate);
            QCOMPARE(call.options.temperature, 0.0);
            QCOMPARE(call.options.temperatureIncrementOnFallback, 0.2);
            QVERIFY(call.options.withoutTimestamps);
            QVERIFY(call.options.suppressBlank);
            QCOMPARE(call.options.logProbThreshold, -1.0);
            QCOMPARE(call.options.noSpeechThreshold, 0.6);
            QCOMPARE(call.options.compressionRatioThreshold, 2.4);
        }
        // File first (it awaits reading the file, the window does not).
        const auto fileCall = calls.at(0).sampleCount == 16000 && calls.at(1).sampleCount == 16000
            ? calls.at(calls.at(0).options.temperatureFallbackCount == 3 ? 0 : 1)
            : calls.at(0);
        // The file pass allows 3 temperature fallbacks and the window 1, which is what the sum of
        // 4 checks.
        QCOMPARE(fileCall.options.temperatureFallbackCount, 3);
        QVERIFY(calls.at(0).options.temperatureFallbackCount + calls.at(1).options.temperatureFallbackCount == 4);
    }
};

// TestMain.h supplies the main function that runs this test class.
QUILLVANE_TEST_MAIN(TestTranscriptionEngine)
#include "test_transcription_engine.moc"
