/*
 * Each test gets an empty documents folder, a manual clock installed through ScopedClock, and a
 * loopback HTTP server whose model hub publishes two generated models. HF_ENDPOINT points the hub
 * client at that server, and cleanup takes all of this down again. Loads and transcriptions run as
 * TaskHandle coroutines that the helpers poll with QTest::qWaitFor, so the Qt event loop keeps
 * serving the loopback server while a test waits. A transcription's result lands in a shared
 * Outcome that the test reads after the task finishes. Calling makeEngine again builds a second
 * engine on the same disk state, which is how the tests model the next launch.
 */
#include "TestMain.h"

#include "LoopbackHttpServer.h"
#include "ModelHubServer.h"
#include "RandomWhisperModel.h"
#include "TestAudio.h"
#include "platform/clock/ManualClock.h"
#include "platform/modelhub/HubClient.h"
#include "platform/paths/Paths.h"
#include "platform/speech/WhisperSpeechEngine.h"
#include "services/transcription/ModelFolders.h"
#include "services/transcription/TranscriptionEngine.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QTcpServer>
#include <QTemporaryDir>

#include <whisper.h>

using namespace std::chrono_literals;

namespace {

// Reads the generated model file for a phrase into memory; if the file cannot be opened it returns
// an empty array, which initTestCase rejects.
QByteArray modelBytes(const QStringList &phrase)
{
    RandomWhisperModel::Options options;
    options.phrase = phrase;
    QFile file(RandomWhisperModel::sharedFile(options));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Both members start empty: task is set as soon as the coroutine starts, text only when the
// awaited transcription returns, so text may be read only after finish() returned true.
struct Outcome
{
    std::optional<Result<QString>> text;
    std::optional<TaskHandle> task;
};

} // namespace

// The engine end to end: the hub client against a loopback hub that serves generated models,
// and real whisper.cpp transcribing with them. The generated models say a known phrase, which
// tells which model transcribed.
class TestTranscriptionEngineWhisper : public QObject
{
    Q_OBJECT

    std::unique_ptr<ManualClock> m_clock;
    // Built from a reference to *m_clock, so cleanup resets it before m_clock.
    std::unique_ptr<ScopedClock> m_scopedClock;
    std::unique_ptr<LoopbackHttpServer> m_server;
    // Wraps m_server by reference; cleanup resets it before the server for that reason.
    std::unique_ptr<ModelHubServer> m_hub;
    std::shared_ptr<HubClient> m_client;
    std::shared_ptr<WhisperSpeechEngine> m_speech;
    std::unique_ptr<TranscriptionEngine> m_engine;
    // Every loadProgress value seen through loadProgressChanged of the current engine, in order;
    // makeEngine clears it.
    QList<double> m_progress;
    // The bytes published as the tiny and base models; a transcript of "hello world" or "goodbye"
    // shows which of them ran.
    QByteArray m_hello;
    QByteArray m_goodbye;

    // Assigning the unique_ptr destroys the previous engine, and its signal connection with it, so
    // only the new engine feeds m_progress.
    void makeEngine()
    {
        m_engine = std::make_unique<TranscriptionEngine>(m_speech, m_client);
        m_progress.clear();
        connect(m_engine.get(), &TranscriptionEngine::loadProgressChanged, this,
            [this] { m_progress << m_engine->loadProgress(); });
    }

    // Returns true when the load task finished within 30 s, whether or not the load succeeded;
    // callers check isReady or loadError themselves. The engine is captured as a raw pointer, so
    // m_engine must stay alive until the task ends.
    bool load(WhisperModelSize size)
    {
        TranscriptionEngine *engine = m_engine.get();
        const TaskHandle task = TaskHandle::start([engine, size](CancellationToken) -> QCoro::Task<> {
            auto loading = engine->loadModel(size);
            co_await loading;
        });
        return QTest::qWaitFor([&] { return task.isFinished(); }, 30000);
    }

    // Starts the transcription and returns at once. The samples are copied into the coroutine, and
    // the given token, not the one TaskHandle passes in, reaches the engine.
    std::shared_ptr<Outcome> transcribeSamples(std::vector<float> samples, CancellationToken token = {})
    {
        auto outcome = std::make_shared<Outcome>();
        TranscriptionEngine *engine = m_engine.get();
        // Capturing outcome by shared_ptr keeps the object alive for the coroutine even if the
        // caller drops its copy.
        outcome->task = TaskHandle::start([engine, outcome, samples, token](CancellationToken) -> QCoro::Task<> {
            auto transcribing = engine->transcribeSamples(samples, Language::english, token);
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

    // True when the transcription task finished within 30 s; the result itself is in
    // outcome->text.
    static bool finish(const std::shared_ptr<Outcome> &outcome)
    {
        return QTest::qWaitFor([&] { return outcome->task->isFinished(); }, 30000);
    }

    // The folder where an installed model of this size sits under the current download location.
    static QString variantFolder(WhisperModelSize size)
    {
        return ModelFolders::variantFolder(ModelFolders::downloadLocation(), size);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Installs a log callback that drops every message, which silences whisper.cpp for the
        // whole run.
        whisper_log_set([](ggml_log_level, const char *, void *) {}, nullptr);
        m_hello = modelBytes({QStringLiteral("hello"), QStringLiteral("world")});
        m_goodbye = modelBytes({QStringLiteral("goodbye")});
        QVERIFY(!m_hello.isEmpty() && !m_goodbye.isEmpty());
        // A single speech engine is created here and shared by every TranscriptionEngine in every
        // test.
        m_speech = std::make_shared<WhisperSpeechEngine>();
    }

    void init()
    {
        // Removing the documents folder means no model or partial download from an earlier test is
        // found on disk.
        QDir(Paths::documentsFolder()).removeRecursively();
        m_clock = std::make_unique<ManualClock>();
        m_scopedClock = std::make_unique<ScopedClock>(*m_clock);
        m_server = std::make_unique<LoopbackHttpServer>();
        QVERIFY(m_server->listen());
        m_hub = std::make_unique<ModelHubServer>(*m_server);
        // Both files sit in the same repository; tiny serves the "hello world" model and base the
        // "goodbye" one.
        m_hub->publish(QStringLiteral("ggerganov/whisper.cpp"), QStringLiteral("ggml-tiny.bin"), m_hello);
        m_hub->publish(QStringLiteral("ggerganov/whisper.cpp"), QStringLiteral("ggml-base.bin"), m_goodbye);
        // Set before the HubClient is created, and removed again in cleanup once its server is
        // gone.
        qputenv("HF_ENDPOINT", m_hub->endpoint().toUtf8());
        m_client = std::make_shared<HubClient>();
        makeEngine();
    }

    void cleanup()
    {
        m_engine.reset();
        m_client.reset();
        m_hub.reset();
        m_server.reset();
        m_scopedClock.reset();
        m_clock.reset();
        qunsetenv("HF_ENDPOINT");
    }

    void firstLoadDownloadsThenTheNextTakesItFromDisk()
    {
        QVERIFY(load(WhisperModelSize::tiny));
        QVERIFY2(!m_engine->loadError(), qPrintable(m_engine->loadErrorText()));
        QVERIFY(m_engine->isReady());
        // A fresh download starts at 0.02, passes 0.8, ends at 1.0 and never goes down; the
        // loaded-from-disk case below reports a different, shorter sequence.
        QCOMPARE(m_progress.first(), 0.02);
        QCOMPARE(m_progress.last(), 1.0);
        QVERIFY(m_progress.contains(0.8));
        QVERIFY(std::is_sorted(m_progress.begin(), m_progress.end()));
        QVERIFY(m_progress.size() > 3); // reports during the transfer
        QFile file(variantFolder(WhisperModelSize::tiny) + QStringLiteral("/ggml-tiny.bin"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), m_hello);
        // Taken now so the second load can be shown to make no request at all.
        const int requests = int(m_server->requests().size());

        // A new engine (the next launch) finds it on disk.
        makeEngine();
        QVERIFY(load(WhisperModelSize::tiny));
        QVERIFY(m_engine->isReady());
        // With the file already on disk only two values appear, 0.05 and then 1.0, and nothing
        // from a transfer.
        QCOMPARE(m_progress, (QList<double> {0.05, 1.0}));
        QCOMPARE(int(m_server->requests().size()), requests);
    }

    void cutTransferResumes()
    {
        // The first transfer breaks after a third of the model's bytes, using integer division; a
        // model of 30000 bytes would break at 10000.
        m_hub->cutTransfers(m_hello.size() / 3, 1);
        QVERIFY(load(WhisperModelSize::tiny));
        QVERIFY2(m_engine->isReady(), qPrintable(m_engine->loadErrorText()));
        QCOMPARE(m_hub->contentRequests(), 2);
        // The second content request resumes at the cut, so with 30000 bytes the header reads
        // "bytes=10000-".
        QCOMPARE(m_server->requests().last().header("range"), "bytes=" + QByteArray::number(m_hello.size() / 3) + '-');
    }

    // The network drops in the middle of the download and stays away past the end of the load:
    // the partial file stays, and the next launch (a new client and engine) resumes it with a
    // Range request once the network is back.
    void networkDropResumesThePartialFileAfterARestart()
    {
        const qint64 cut = m_hello.size() / 3;
        m_hub->cutTransfers(cut, 1);
        LoopbackHttpServer *server = m_server.get();
        const QByteArray contentPath = "/cdn/ggerganov/whisper.cpp/ggml-tiny.bin";
        const QByteArray hello = m_hello;
        bool dropped = false;
        // This route answers the content path in place of the hub's own. The dropped flag lives in
        // this test's frame and is captured by reference, so only the first request is cut and
        // stops the server.
        m_server->route(contentPath, [server, hello, cut, &dropped](const LoopbackHttpServer::Request &request) {
            auto response = LoopbackHttpServer::content(request, hello);
            // The ETag carries the SHA-256 of the model as quoted hex.
            response.header("ETag", '"' + QCryptographicHash::hash(hello, QCryptographicHash::Sha256).toHex() + '"');
            if (!dropped) {
                dropped = true;
                response.cutAfter = cut;
                server->stopListening(); // every later connection is refused
            }
            return response;
        });
        QVERIFY(load(WhisperModelSize::tiny));
        QVERIFY(!m_engine->isReady());
        QVERIFY2(m_engine->loadErrorText().startsWith(QStringLiteral("Network error: ")),
            qPrintable(m_engine->loadErrorText()));
        const QString partial
            = ModelFolders::bookkeepingFolder(ModelFolders::downloadLocation(), WhisperModelSize::tiny)
            + QStringLiteral("/ggml-tiny.bin.incomplete");
        // The partial file keeps exactly the bytes received before the cut.
        QCOMPARE(QFileInfo(partial).size(), cut);

        // The next launch, with the network back.
        m_client = std::make_shared<HubClient>();
        makeEngine();
        // HF_ENDPOINT still names the old port, so the server must listen on that same port again
        // for the new client to reach it.
        QVERIFY(m_server->listen(m_server->port()));
        // Clearing the list makes last() refer to a request of this second load.
        m_server->clearRequests();
        QVERIFY(load(WhisperModelSize::tiny));
        QVERIFY2(m_engine->isReady(), qPrintable(m_engine->loadErrorText()));
        QFile file(variantFolder(WhisperModelSize::tiny) + QStringLiteral("/ggml-tiny.bin"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), m_hello);
        QVERIFY(m_server->requests().last().path.startsWith(contentPath));
        QCOMPARE(m_server->requests().last().header("range"), "bytes=" + QByteArray::number(cut) + '-');
    }

    // A file that changed after it was installed is checked against the SHA-256 it was
    // installed with: damaged bytes are no cached model and make way for a fresh download; a
    // file only touched loads as it is.
    void fileChangedSinceItsInstallIsVerified_data()
    {
        QTest::addColumn<bool>("damaged");
        QTest::newRow("bytes of the token embedding overwritten") << true;
        QTest::newRow("only its modification time changed") << false;
    }

    void fileChangedSinceItsInstallIsVerified()
    {
        QFETCH(bool, damaged);
        QVERIFY(load(WhisperModelSize::tiny));
        QVERIFY(m_engine->isReady());
        const QString path = variantFolder(WhisperModelSize::tiny) + QStringLiteral("/ggml-tiny.bin");
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            if (damaged) {
                // Inside the token embedding, the largest tensor of the micro shape: the
                // structure stays whole.
                QVERIFY(file.seek(file.size() / 2));
                // Writes 256 KiB of a fixed byte from the middle of the file onward; the existing
                // comment explains why the middle was chosen.
                QVERIFY(file.write(QByteArray(256 * 1024, '\x5a')) == 256 * 1024);
            }
            // Both rows move the modification time a minute ahead, so the only difference between
            // them is whether the bytes changed.
            QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
        }
        const auto fileContent = [&path] {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };

        // The next launch.
        makeEngine();
        // A damaged file must cost exactly one extra content request, and an only-touched file
        // none.
        const int requests = m_hub->contentRequests();
        QVERIFY(load(WhisperModelSize::tiny));
        QVERIFY2(!m_engine->loadError(), qPrintable(m_engine->loadErrorText()));
        QVERIFY(m_engine->isReady());
        QCOMPARE(m_hub->contentRequests(), requests + (damaged ? 1 : 0));
        QCOMPARE(fileContent(), m_hello);
        // A transcript of "hello world" shows that the file in place is the published tiny model.
        auto outcome = transcribeSamples(TestAudio::tone(2.0));
        QVERIFY(finish(outcome));
        QCOMPARE(outcome->text->value(), QStringLiteral("hello world"));
    }

    // A download that fails its checksum is discarded at once: the message says so, and the
    // next download starts from the first byte.
    void checksumMismatchIsDiscardedAndTheNextDownloadStartsAfresh()
    {
        // A 64-character hex value that cannot match the served bytes, so the finished download
        // fails its check.
        m_hub->advertiseSha256(QByteArray(64, 'b'));
        QVERIFY(load(WhisperModelSize::tiny));
        QCOMPARE(m_engine->loadErrorText(),
            QStringLiteral("The download of Nano was incomplete or damaged and has been discarded. Downloading it "
                           "again starts afresh."));
        // The whole bookkeeping folder is gone, partial file included, so nothing is left to
        // resume.
        QVERIFY(!QFileInfo::exists(
            ModelFolders::bookkeepingFolder(ModelFolders::downloadLocation(), WhisperModelSize::tiny)));

        // With an empty advertised value the retry verifies and succeeds.
        m_hub->advertiseSha256({});
        m_server->clearRequests();
        QVERIFY(load(WhisperModelSize::tiny));
        QVERIFY2(m_engine->isReady(), qPrintable(m_engine->loadErrorText()));
        // No request carries a Range header, which shows the second download began at the first
        // byte.
        for (const auto &request : m_server->requests())
            QVERIFY2(request.header("range").isEmpty(), request.header("range").constData());
    }

    // Each row names the fault to inject and the text the error message must begin with; for
    // network faults only the prefix is checked.
    void failuresGiveTheirMessageAndNoVariantFolder_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        const QString network = QStringLiteral("Network error: ");
        QTest::newRow("wrong checksum") << QStringLiteral("checksum")
                                        << QStringLiteral("The download of Nano was incomplete or damaged and has been "
                                                          "discarded. Downloading it again starts afresh.");
        QTest::newRow("not found") << QStringLiteral("404")
                                   << QStringLiteral(
                                          "Model ‘openai_whisper-tiny’ was not found in the whisper.cpp model "
                                          "repository. Check the model name.");
        QTest::newRow("connection refused") << QStringLiteral("refused") << network;
        QTest::newRow("time-out") << QStringLiteral("timeout") << network;
    }

    void failuresGiveTheirMessageAndNoVariantFolder()
    {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        if (fault == QStringLiteral("checksum")) {
            m_hub->advertiseSha256(QByteArray(64, 'b'));
        } else if (fault == QStringLiteral("404")) {
            // The resolve URL of the tiny model answers 404 for this row.
            m_server->route("/ggerganov/whisper.cpp/resolve/main/ggml-tiny.bin", [](const auto &) {
                LoopbackHttpServer::Response response;
                response.status = 404;
                return response;
            });
        } else if (fault == QStringLiteral("refused")) {
            // Binds a free local port and closes it again, so connections to that port are
            // refused.
            QTcpServer closed;
            QVERIFY(closed.listen(QHostAddress::LocalHost));
            // This endpoint replaces the one taken from HF_ENDPOINT for this client only.
            m_client->setEndpoint(QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort()));
            closed.close();
        } else {
            // A stall is resumed like a break; this client gives up after the first try
            // without data.
            m_client->setMaximumResumes(0);
            m_hub->stallAfter(0);
        }
        TranscriptionEngine *engine = m_engine.get();
        const TaskHandle task = TaskHandle::start([engine](CancellationToken) -> QCoro::Task<> {
            auto loading = engine->loadModel(WhisperModelSize::tiny);
            co_await loading;
        });
        if (fault == QStringLiteral("timeout")) {
            // The clock jump must come after the transfer has begun: the test waits for the first
            // content request, gives it 50 ms to reach the stall, then advances the manual clock
            // by 30 s so the time-out fires without real waiting.
            QVERIFY(QTest::qWaitFor([&] { return m_hub->contentRequests() > 0; }, 10000));
            QTest::qWait(50);
            m_clock->advance(30s);
        }
        QVERIFY(QTest::qWaitFor([&] { return task.isFinished(); }, 20000));
        QVERIFY(!m_engine->isReady());
        QVERIFY(!m_engine->isLoading());
        // After any of these failures the engine is neither ready nor loading, and its progress is
        // back at 0.
        QCOMPARE(m_engine->loadProgress(), 0.0);
        QVERIFY2(m_engine->loadErrorText().startsWith(message), qPrintable(m_engine->loadErrorText()));
        if (fault == QStringLiteral("timeout"))
            QVERIFY(m_engine->loadErrorText().contains(QStringLiteral("timed out")));
        // A failed first load leaves neither a variant folder nor a model counted as downloaded.
        QVERIFY(!QFileInfo::exists(variantFolder(WhisperModelSize::tiny)));
        QVERIFY(!ModelFolders::isModelDownloaded(WhisperModelSize::tiny));
    }

    void failedHotSwapKeepsTranscribingWithThePreviousModel()
    {
        QVERIFY(load(WhisperModelSize::tiny));
        QVERIFY(m_engine->isReady());
        m_hub->advertiseSha256(QByteArray(64, 'c')); // the base download will not verify
        QVERIFY(load(WhisperModelSize::base));
        QVERIFY(m_engine->isReady());
        // The size names the model that goes on transcribing.
        QCOMPARE(m_engine->currentModelSize(), WhisperModelSize::tiny);
        // The engine is ready and has a load error at once: the error belongs to the failed swap,
        // while the tiny model stays loaded.
        QVERIFY(m_engine->loadError());
        auto outcome = transcribeSamples(TestAudio::tone(2.0));
        QVERIFY(finish(outcome));
        QCOMPARE(outcome->text->value(), QStringLiteral("hello world"));

        // A successful swap changes what transcribes.
        m_hub->advertiseSha256({});
        QVERIFY(load(WhisperModelSize::base));
        QVERIFY(!m_engine->loadError());
        auto after = transcribeSamples(TestAudio::tone(2.0));
        QVERIFY(finish(after));
        // After a swap that succeeds, the same call returns the base model's phrase.
        QCOMPARE(after->text->value(), QStringLiteral("goodbye"));
    }

    void transcribesFilesAndWindowsThroughWhisper_data()
    {
        QTest::addColumn<int>("samples");
        QTest::addColumn<QString>("text");
        // At 16 kHz, 8000 samples are half a second. One sample fewer yields an empty text that
        // still counts as ok, not an error.
        QTest::newRow("too short for the engine") << 7999 << QString();
        QTest::newRow("half a second, padded") << 8000 << QStringLiteral("hello world");
        QTest::newRow("three seconds") << 48000 << QStringLiteral("hello world");
    }

    void transcribesFilesAndWindowsThroughWhisper()
    {
        QFETCH(int, samples);
        QFETCH(QString, text);
        QVERIFY(load(WhisperModelSize::tiny));
        const std::vector<float> audio = TestAudio::tone(samples / 16000.0);
        // Checks that the tone length converts back to exactly the requested number of samples.
        QCOMPARE(int(audio.size()), samples);
        auto window = transcribeSamples(audio);
        QVERIFY(finish(window));
        QVERIFY2(window->text->ok(), qPrintable(window->text->error()));
        QCOMPARE(window->text->value(), text);

        QTemporaryDir dir;
        const QString wav = dir.filePath(QStringLiteral("zadu_recording_1.wav"));
        QVERIFY(TestAudio::writeWav(wav, audio));
        // German is asked for here, yet the generated model still gives its fixed phrase.
        auto file = transcribeFile(wav, Language::german);
        QVERIFY(finish(file));
        QVERIFY2(file->text->ok(), qPrintable(file->text->error()));
        QCOMPARE(file->text->value(), QStringLiteral("hello world")); // a file has no minimum length
    }

    void liveAndFinalPassesOverlap()
    {
        QVERIFY(load(WhisperModelSize::tiny));
        QTemporaryDir dir;
        const QString wav = dir.filePath(QStringLiteral("final.wav"));
        QVERIFY(TestAudio::writeWav(wav, TestAudio::tone(6.0)));
        QList<std::shared_ptr<Outcome>> outcomes;
        // The 6-second file and three windows of 4, 5 and 6 seconds are all started before any of
        // them is awaited, so they run together on one engine.
        outcomes << transcribeFile(wav);
        for (int i = 0; i < 3; ++i)
            outcomes << transcribeSamples(TestAudio::tone(4.0 + i));
        for (const auto &outcome : outcomes) {
            QVERIFY(finish(outcome));
            QVERIFY2(outcome->text->ok(), qPrintable(outcome->text->error()));
            QCOMPARE(outcome->text->value(), QStringLiteral("hello world"));
        }
    }

    void cancelledTranscriptionStopsEarly()
    {
        QVERIFY(load(WhisperModelSize::tiny));
        CancellationToken token;
        // Cancelled before the transcription starts, so it must fail with a cancellation and
        // produce no text.
        token.cancel();
        auto outcome = transcribeSamples(TestAudio::tone(20.0), token);
        QVERIFY(finish(outcome));
        QVERIFY(!outcome->text->ok());
        QVERIFY(outcome->text->error().contains(QStringLiteral("cancelled")));

        // In flight: whisper.cpp's abort callback stops it between two steps of its work.
        CancellationToken running;
        // 300 seconds of audio is long enough that the task is still running 20 ms after it
        // started.
        auto inFlight = transcribeSamples(TestAudio::tone(300.0), running);
        QTest::qWait(20);
        QVERIFY(!inFlight->task->isFinished());
        running.cancel();
        QVERIFY(finish(inFlight));
        QVERIFY(!inFlight->text->ok());
        QVERIFY(inFlight->text->error().contains(QStringLiteral("cancelled")));
    }
};

// The moc include below is needed because the Q_OBJECT class is declared in this .cpp file.
QUILLVANE_TEST_MAIN(TestTranscriptionEngineWhisper)
#include "test_transcription_engine_whisper.moc"
