/*
 * Tests how AppState loads, switches, cancels, retries and removes speech models. Most tests build
 * a Fixture around an engine double whose loads the test ends by hand: it calls succeed, fail or
 * finishCancelled, then checks the state's loading fields, lastError and the settings keys for the
 * selected and downloaded models. Some tests use a real TranscriptionEngine with a fake hub, or
 * with a hub client talking to a loopback HTTP server. The manual clock drives the retry delays of
 * the quiet load at launch, so the tests can step exactly to each retry.
 */
#include "TestMain.h"

#include "ServiceDoubles.h"

#include "LoopbackHttpServer.h"
#include "ModelHubServer.h"
#include "RandomWhisperModel.h"
#include "app/AppState.h"
#include "platform/audioinputs/FakeAudioInputList.h"
#include "platform/clock/ManualClock.h"
#include "platform/modelhub/FakeModelHub.h"
#include "platform/modelhub/HubClient.h"
#include "platform/paths/Paths.h"
#include "platform/settings/SettingsStore.h"
#include "platform/speech/FakeSpeechEngine.h"
#include "platform/speech/WhisperSpeechEngine.h"
#include "platform/taskbar/FakeTaskbarPresence.h"
#include "services/audio/WavFileWriter.h"
#include "services/transcription/ModelFolders.h"

#include <QDir>
#include <QScopeGuard>
#include <QSignalSpy>

using namespace std::chrono_literals;

namespace {

// Raw settings key the tests read and write directly to see what AppState stored as the selected
// size.
const QString selectedKey = QStringLiteral("selectedModelSize");
// Raw settings key holding the list of sizes AppState has recorded as downloaded.
const QString downloadedKey = QStringLiteral("downloadedModels");
// The data rows show that a quiet load hides this text and also any text containing "offline" in
// any letter case, while other errors stay reported.
const QString networkFailure = QStringLiteral("Network error: The Internet connection appears to be offline.");

// Sorted so comparisons do not depend on the order AppState appended entries; a recorded tiny,
// base, medium reads back as base, medium, tiny.
QStringList downloaded()
{
    QStringList list = SettingsStore::stringList(downloadedKey);
    list.sort();
    return list;
}

// Runs `loadModel` as the views do: as a task of its own, kept in a list.
struct Requests
{
    // Kept so a test can check that every request it made has finished, including one that only
    // waited for another.
    QList<TaskHandle> tasks;
    // The task captures state by reference, so state must outlive every task in the list; size and
    // quiet are captured by value.
    void load(AppState &state, std::optional<WhisperModelSize> size, bool quiet = false)
    {
        tasks.append(
            TaskHandle::start([&state, size, quiet](CancellationToken) { return state.loadModel(size, quiet); }));
    }
    // Also true for an empty list, since std::all_of holds vacuously.
    bool allFinished() const
    {
        return std::all_of(tasks.cbegin(), tasks.cend(), [](const TaskHandle &task) { return task.isFinished(); });
    }
};

} // namespace

class TestModelManagement : public QObject
{
    Q_OBJECT

    struct Fixture
    {
        FakeTaskbarPresence taskbar;
        FakeAudioInputList inputs;
        ManualClock clock;
        // Declared after clock, so it is built after the clock it takes and destroyed before it.
        ScopedClock scopedClock {clock};
        std::shared_ptr<EngineDouble> engine = std::make_shared<EngineDouble>();
        // Built from taskbar and inputs, which are declared earlier and so exist first; members
        // are destroyed in reverse, so state goes before them.
        AppState state {taskbar, inputs};
        // Last member, so its tasks, which refer to state, are destroyed first.
        Requests requests;

        // Every fixture test starts with the double as the engine; a test can replace it, e.g.
        // with nullptr.
        Fixture() { state.setTranscriptionEngine(engine); }
    };

private Q_SLOTS:
    // Clears settings before each test so a size or list stored by one test cannot change what the
    // next reads.
    void init() { SettingsStore::clear(); }

    // Only a known raw value is accepted; an absent value, an unknown word and a folder name such
    // as "large-v3_turbo" all fall back to small.
    void storedSizeReadsRawValuesOnly_data()
    {
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<WhisperModelSize>("size");
        QTest::newRow("absent") << std::optional<QString>() << WhisperModelSize::small;
        QTest::newRow("medium") << std::optional<QString>("medium") << WhisperModelSize::medium;
        QTest::newRow("unknown") << std::optional<QString>("huge") << WhisperModelSize::small;
        QTest::newRow("folder name") << std::optional<QString>("large-v3_turbo") << WhisperModelSize::small;
    }
    void storedSizeReadsRawValuesOnly()
    {
        QFETCH(std::optional<QString>, stored);
        if (stored)
            SettingsStore::setString(selectedKey, *stored);
        Fixture f;
        QTEST(f.state.storedModelSize(), "size");
        // Writing then stores the raw value, which the next read maps back to the same size.
        f.state.setStoredModelSize(WhisperModelSize::largeTurbo);
        QCOMPARE(SettingsStore::stringValue(selectedKey), rawValue(WhisperModelSize::largeTurbo));
        QCOMPARE(f.state.storedModelSize(), WhisperModelSize::largeTurbo);
    }

    void successfulLoadIsRecorded()
    {
        Fixture f;
        QSignalSpy loadingSpy(&f.state, &AppState::isModelLoadingChanged);
        // Loading the same size twice: each round raises and lowers the loading flag, giving four
        // changes, and medium is recorded only once.
        for (int round = 0; round < 2; ++round) {
            f.requests.load(f.state, WhisperModelSize::medium);
            QVERIFY(f.state.isModelLoading());
            QCOMPARE(f.state.modelLoadTaskSize(), WhisperModelSize::medium);
            QVERIFY(f.state.modelLoadTask());
            // Ending the engine's pending load lets the request task finish before the next line
            // checks it.
            f.engine->loads.last()->succeed();
            QVERIFY(f.requests.allFinished());
            QVERIFY(!f.state.isModelLoading());
            QVERIFY(!f.state.modelLoadTask());
            QVERIFY(!f.state.modelLoadTaskSize());
        }
        QCOMPARE(loadingSpy.count(), 4);
        QCOMPARE(downloaded(), QStringList {QStringLiteral("medium")});
        QCOMPARE(SettingsStore::stringValue(selectedKey), QStringLiteral("medium"));
        QVERIFY(!f.state.lastError());

        // Without a size the stored one is loaded.
        f.requests.load(f.state, std::nullopt);
        QCOMPARE(f.engine->loads.last()->size, WhisperModelSize::medium);
    }

    void requestsWaitForTheRunningLoad()
    {
        Fixture f;
        f.requests.load(f.state, WhisperModelSize::tiny);
        // Tiny again while tiny loads: this request finishes with the first, and the engine sees
        // no second tiny load.
        f.requests.load(f.state, WhisperModelSize::tiny); // same size: waits, no bookkeeping
        f.requests.load(f.state, WhisperModelSize::base);
        f.requests.load(f.state, WhisperModelSize::medium);
        // Four requests, one engine load: the others wait for the running one.
        QCOMPARE(f.engine->loads.size(), 1);

        f.engine->loads[0]->succeed();
        QVERIFY(f.requests.tasks[0].isFinished() && f.requests.tasks[1].isFinished());
        // One of the two other sizes loads now, the other waits for it.
        QCOMPARE(f.engine->loads.size(), 2);
        // maxRunning is the most loads the double saw at once; 1 means the waiting requests never
        // overlapped.
        QCOMPARE(f.engine->maxRunning, 1);
        QCOMPARE(f.state.modelLoadTaskSize(), f.engine->loads[1]->size);
        QVERIFY(f.state.isModelLoading());

        f.engine->loads[1]->succeed();
        QCOMPARE(f.engine->loads.size(), 3);
        QVERIFY(f.state.modelLoadTask());
        QVERIFY(f.state.isModelLoading());
        f.engine->loads[2]->succeed();
        QVERIFY(f.requests.allFinished());
        QCOMPARE(f.engine->maxRunning, 1);
        // Which waiting size ran first is not fixed, so the two are compared as a set.
        QCOMPARE((QSet<WhisperModelSize> {f.engine->loads[1]->size, f.engine->loads[2]->size}),
            (QSet<WhisperModelSize> {WhisperModelSize::base, WhisperModelSize::medium}));
        QCOMPARE(downloaded(), (QStringList {"base", "medium", "tiny"}));
        // The stored selection is the size whose load succeeded last.
        QCOMPARE(f.state.storedModelSize(), f.engine->loads[2]->size);
        QVERIFY(!f.state.modelLoadTask() && !f.state.isModelLoading());
    }

    void loadErrorsAreReportedUnlessQuietAndNetwork_data()
    {
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("quiet");
        QTest::addColumn<bool>("reported");
        // Only a quiet load with a network-looking error stays silent; a loud load or any other
        // error is shown.
        QTest::newRow("quiet network") << networkFailure << true << false;
        QTest::newRow("quiet offline, any case") << "The device is OFFLINE" << true << false;
        QTest::newRow("loud network") << networkFailure << false << true;
        QTest::newRow("quiet other") << "Model not found (404). The model may not be available." << true << true;
    }
    void loadErrorsAreReportedUnlessQuietAndNetwork()
    {
        QFETCH(QString, error);
        QFETCH(bool, quiet);
        QFETCH(bool, reported);
        Fixture f;
        f.requests.load(f.state, WhisperModelSize::base, quiet);
        f.engine->loads.last()->fail(error);
        QVERIFY(f.requests.allFinished());
        if (reported) {
            // Reported errors gain the prefix in lastError, while the engine keeps the bare text.
            QCOMPARE(f.state.lastError(), QStringLiteral("Model loading failed: ") + error);
            QVERIFY(f.state.showError());
            QCOMPARE(f.engine->loadError(), error);
        } else {
            QVERIFY(!f.state.lastError());
            QVERIFY(!f.state.showError());
            QVERIFY(!f.engine->loadError());
        }
        // A failed load records neither a download nor a selection.
        QVERIFY(downloaded().isEmpty());
        QVERIFY(!SettingsStore::contains(selectedKey));
    }

    void failedOrCancelledSwitchIsNotRecorded()
    {
        Fixture f;
        f.requests.load(f.state, WhisperModelSize::base);
        f.engine->loads.last()->succeed();

        // The engine keeps the previous model when the switch fails.
        f.requests.load(f.state, WhisperModelSize::largeV3);
        f.engine->loads.last()->fail(QStringLiteral("Model not found (404)."));
        // The failed switch leaves the engine ready on base, and base stays the stored and only
        // recorded size.
        QVERIFY(f.engine->isReady());
        QCOMPARE(downloaded(), QStringList {"base"});
        QCOMPARE(f.state.storedModelSize(), WhisperModelSize::base);
        QVERIFY(f.state.lastError());

        // A cancelled switch, whatever the engine reports afterwards.
        f.requests.load(f.state, WhisperModelSize::medium);
        f.state.cancelModelLoad();
        // The engine ends the load only after the state has cancelled it; that late end must not
        // record medium.
        f.engine->finishCancelled();
        QVERIFY(f.requests.allFinished());
        QVERIFY(f.engine->isReady());
        QCOMPARE(downloaded(), QStringList {"base"});
        QCOMPARE(f.state.storedModelSize(), WhisperModelSize::base);
    }

    // The settings window stores the size it activates before loading it; when that switch is
    // cancelled the choice stays stored, but the next record names the model that transcribed.
    void recordAfterACancelledSwitchNamesTheModelThatTranscribed()
    {
        // The documents folder is emptied before and after, so files from another run cannot
        // affect this test and none are left behind.
        QDir(Paths::documentsFolder()).removeRecursively();
        const auto cleanUp = qScopeGuard([] { QDir(Paths::documentsFolder()).removeRecursively(); });
        ManualClock clock;
        ScopedClock scopedClock(clock);
        FakeTaskbarPresence taskbar;
        FakeAudioInputList inputs;
        QTemporaryDir recordings;
        auto speech = std::make_shared<FakeSpeechEngine>();
        speech->setModelSetup([](FakeSpeechModel &model) { model.setSegments({QStringLiteral("dictated words")}); });
        auto hub = std::make_shared<FakeModelHub>();
        auto engine = std::make_shared<TranscriptionEngine>(speech, hub);
        auto recorder = std::make_shared<RecorderDouble>(recordings.path());
        auto history = std::make_shared<HistoryDouble>();
        AppState state(taskbar, inputs);
        state.setTranscriptionEngine(engine);
        state.setAudioRecorder(recorder);
        state.setHistoryStore(history);

        Requests requests;
        requests.load(state, WhisperModelSize::tiny);
        // The real engine runs asynchronously, so the test polls the event loop for up to 10 s
        // instead of finishing loads by hand.
        QVERIFY(QTest::qWaitFor([&] { return requests.allFinished(); }, 10000));
        QVERIFY(engine->isReady());

        // Stored before loading, as the settings window does.
        state.setStoredModelSize(WhisperModelSize::base);
        // Holding the hub keeps the base load running, so it can be cancelled while in flight;
        // releasing lets it wind down.
        hub->hold();
        requests.load(state, WhisperModelSize::base);
        QVERIFY(state.isModelLoading());
        state.cancelModelLoad();
        hub->release();
        QVERIFY(QTest::qWaitFor([&] { return requests.allFinished(); }, 10000));
        QCOMPARE(state.storedModelSize(), WhisperModelSize::base);
        // The cancelled switch left tiny loaded, while base remains stored.
        QCOMPARE(engine->currentModelSize(), WhisperModelSize::tiny);

        state.startRecording();
        QVERIFY(state.isRecording());
        // The recorder's file is replaced with one second of silence: 16000 samples at 16000 Hz.
        // The fake speech model produces its segment whatever the audio.
        QVERIFY(QFile::remove(recorder->currentFile));
        auto wav = WavFileWriter::createNew(recorder->currentFile, 16000);
        QVERIFY2(wav.ok(), qPrintable(wav.error()));
        QVERIFY((*wav)->write(std::vector<float>(16000, 0.0f)));
        QVERIFY((*wav)->close());
        state.stopRecording();
        QVERIFY(QTest::qWaitFor([&] { return !history->records().isEmpty(); }, 10000));
        QCOMPARE(history->records().first().text, QStringLiteral("dictated words"));
        // The record names the loaded model, tiny, not the stored base.
        QCOMPARE(history->records().first().modelUsed, modelDisplayName(WhisperModelSize::tiny));
        QCOMPARE(state.storedModelSize(), WhisperModelSize::base);
    }

    void cancelResetsTheFieldsAndTheNextLoadWaitsForTheOldOne()
    {
        Fixture f;
        // Cancelling with nothing running still forwards one cancel to the engine and leaves the
        // flag down.
        f.state.cancelModelLoad(); // nothing running
        QCOMPARE(f.engine->cancelCalls, 1);
        QVERIFY(!f.state.isModelLoading());

        f.requests.load(f.state, WhisperModelSize::tiny);
        // The handle is copied before the cancel, which then clears the state's own fields.
        const auto firstTask = *f.state.modelLoadTask();
        f.state.cancelModelLoad();
        QVERIFY(firstTask.isCancelled());
        QVERIFY(!f.state.modelLoadTask() && !f.state.modelLoadTaskSize() && !f.state.isModelLoading());
        QCOMPARE(f.engine->cancelCalls, 2);

        // The cancelled load still winds down in the engine: the next one waits for it.
        f.requests.load(f.state, WhisperModelSize::small);
        // The small load waits: the engine still has only the cancelled tiny load until that load
        // ends.
        QCOMPARE(f.engine->loads.size(), 1);
        f.engine->finishCancelled();
        QCOMPARE(f.engine->loads.size(), 2);
        QCOMPARE(f.engine->maxRunning, 1);
        // The old load's bookkeeping left the new load's fields alone.
        QVERIFY(f.state.modelLoadTask() && *f.state.modelLoadTask() != firstTask);
        QCOMPARE(f.state.modelLoadTaskSize(), WhisperModelSize::small);
        QVERIFY(f.state.isModelLoading());
        f.engine->loads.last()->succeed();
        QVERIFY(f.requests.allFinished());
        QCOMPARE(f.state.storedModelSize(), WhisperModelSize::small);
    }

    void cancelledLoadDoesNotClearANewerOne()
    {
        // A cancelled load that the engine ends only after a newer one has started.
        Fixture f;
        f.requests.load(f.state, WhisperModelSize::tiny);
        f.state.cancelModelLoad();
        f.requests.load(f.state, WhisperModelSize::base);
        // The old load ends after the base load has started, and its bookkeeping must not clear
        // the newer fields.
        f.engine->finishCancelled();
        const auto current = f.state.modelLoadTask();
        QVERIFY(current);
        QCOMPARE(f.state.modelLoadTaskSize(), WhisperModelSize::base);
        f.engine->loads.last()->succeed();
        QVERIFY(!f.state.modelLoadTask());
        QCOMPARE(f.state.storedModelSize(), WhisperModelSize::base);
    }

    void withoutAnEngineNothingLoads()
    {
        Fixture f;
        // Without an engine a load finishes at once, cancel still lowers a flag set by hand, and
        // removal still edits the recorded list.
        f.state.setTranscriptionEngine(nullptr);
        f.requests.load(f.state, WhisperModelSize::base);
        QVERIFY(f.requests.allFinished());
        QVERIFY(!f.state.isModelLoading());
        f.state.setIsModelLoading(true);
        f.state.cancelModelLoad();
        QVERIFY(!f.state.isModelLoading());
        SettingsStore::setStringList(downloadedKey, {"base", "tiny"});
        f.state.removeDownloadedModel(WhisperModelSize::base);
        QCOMPARE(downloaded(), QStringList {"tiny"});
    }

    void autoLoadRetriesNetworkFailures()
    {
        Fixture f;
        // With nothing stored the quiet load at launch asks for small.
        auto autoLoad = TaskHandle::start([&f](CancellationToken) { return f.state.autoLoadModel(); });
        QCOMPARE(f.engine->loads.size(), 1);
        QCOMPARE(f.engine->loads[0]->size, WhisperModelSize::small);
        // Trace: fail at 1 s, retry exactly 5 s later at 6 s, fail at once, retry exactly 10 s
        // later at 16 s; the third failure ends the task.
        f.clock.advance(1s);
        f.engine->loads[0]->fail(networkFailure);
        f.clock.advance(4999ms);
        QCOMPARE(f.engine->loads.size(), 1);
        f.clock.advance(1ms);
        QCOMPARE(f.engine->loads.size(), 2);
        f.engine->loads[1]->fail(networkFailure);
        f.clock.advance(9999ms);
        QCOMPARE(f.engine->loads.size(), 2);
        f.clock.advance(1ms);
        QCOMPARE(f.engine->loads.size(), 3);
        f.engine->loads[2]->fail(networkFailure);
        QVERIFY(autoLoad.isFinished());
        // No fourth attempt follows, and since every failure was a network one nothing is
        // reported.
        f.clock.advance(60s);
        QCOMPARE(f.engine->loads.size(), 3);
        QVERIFY(!f.state.lastError());
        QVERIFY(!f.engine->loadError());
    }

    // A download whose connection keeps breaking ends as a network failure, which the quiet
    // load at launch hides and retries: the second attempt resumes nothing but completes.
    void autoLoadRetriesADownloadThatKeepsBreaking()
    {
        QDir(Paths::documentsFolder()).removeRecursively();
        const auto cleanUp = qScopeGuard([] { QDir(Paths::documentsFolder()).removeRecursively(); });
        ManualClock clock;
        ScopedClock scopedClock(clock);
        FakeTaskbarPresence taskbar;
        FakeAudioInputList inputs;
        LoopbackHttpServer server;
        QVERIFY(server.listen());
        // 300000 bytes of 'm' stand as the file body; the fake speech engine does not need real
        // model data.
        const QByteArray content(300000, 'm');
        bool breaking = true;
        int served = 0;
        // While breaking is set, each response has cutAfter set to 0; served counts every request
        // to the route.
        server.route("/ggerganov/whisper.cpp/resolve/main/ggml-small.bin", [&](const LoopbackHttpServer::Request &r) {
            auto response = LoopbackHttpServer::content(r, content);
            if (breaking)
                response.cutAfter = 0;
            ++served;
            return response;
        });
        auto hub = std::make_shared<HubClient>();
        hub->setEndpoint(server.baseUrl());
        // At most one resume is allowed, so one attempt serves a bounded number of requests.
        hub->setMaximumResumes(1);
        auto engine = std::make_shared<TranscriptionEngine>(std::make_shared<FakeSpeechEngine>(), hub);
        AppState state(taskbar, inputs);
        state.setTranscriptionEngine(engine);

        const TaskHandle launch = TaskHandle::start([&state](CancellationToken) { return state.autoLoadModel(); });
        // The first attempt has ended but the launch task is still waiting out its retry delay,
        // with the failure hidden.
        QVERIFY(QTest::qWaitFor([&] { return served >= 1 && !state.isModelLoading(); }, 20000));
        QVERIFY(!launch.isFinished());
        QVERIFY(!engine->loadError());
        QVERIFY(!state.lastError());

        breaking = false;
        const int firstAttempt = served;
        // 5 s is the first retry delay, the same delay autoLoadRetriesNetworkFailures steps
        // through.
        clock.advance(5s);
        QVERIFY(QTest::qWaitFor([&] { return launch.isFinished(); }, 20000));
        // The retry took exactly one more request, so it downloaded the file whole.
        QCOMPARE(served, firstAttempt + 1);
        QVERIFY(engine->isReady());
        QCOMPARE(engine->currentModelSize(), WhisperModelSize::small);
        QVERIFY(ModelFolders::isModelDownloaded(WhisperModelSize::small));
    }

    // A model file that fails the model check and that the app never recorded as downloaded (a
    // copy made by hand, settings reset): its row offers "Download", and Download fetches the
    // model afresh instead of taking the damaged file as cached.
    void downloadReplacesADamagedUnrecordedFile()
    {
        QDir(Paths::documentsFolder()).removeRecursively();
        const auto cleanUp = qScopeGuard([] { QDir(Paths::documentsFolder()).removeRecursively(); });
        QFile source(RandomWhisperModel::sharedFile());
        QVERIFY(source.open(QIODevice::ReadOnly));
        const QByteArray model = source.readAll();
        // The model must be larger than 300000 bytes, so its first 300000 bytes make a truncated
        // copy.
        QVERIFY(model.size() > 300000);
        const QString file = ModelFolders::variantFolder(ModelFolders::downloadLocation(), WhisperModelSize::tiny)
            + QStringLiteral("/ggml-tiny.bin");
        QVERIFY(QDir().mkpath(QFileInfo(file).path()));
        QFile damaged(file);
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        QCOMPARE(damaged.write(model.left(300000)), 300000); // cut short
        damaged.close();

        FakeTaskbarPresence taskbar;
        FakeAudioInputList inputs;
        LoopbackHttpServer server;
        QVERIFY(server.listen());
        ModelHubServer hub(server);
        hub.publish(QStringLiteral("ggerganov/whisper.cpp"), QStringLiteral("ggml-tiny.bin"), model);
        auto client = std::make_shared<HubClient>();
        client->setEndpoint(hub.endpoint());
        auto engine = std::make_shared<TranscriptionEngine>(std::make_shared<WhisperSpeechEngine>(), client);
        AppState state(taskbar, inputs);
        state.setTranscriptionEngine(engine);
        // The damaged file is on disk but not recorded, which is the case under test.
        QVERIFY(!downloaded().contains(QStringLiteral("tiny")));

        // What the row's "Download" runs.
        const TaskHandle download
            = TaskHandle::start([&state](CancellationToken) { return state.loadModel(WhisperModelSize::tiny, false); });
        QVERIFY(QTest::qWaitFor([&] { return download.isFinished(); }, 60000));
        QVERIFY2(!engine->loadError(), qPrintable(engine->loadErrorText()));
        QVERIFY(!state.lastError());
        QVERIFY(engine->isReady());
        QCOMPARE(engine->currentModelSize(), WhisperModelSize::tiny);
        // The hub served content, so the file was fetched again rather than reused.
        QVERIFY(hub.contentRequests() > 0);
        QFile fetched(file);
        QVERIFY(fetched.open(QIODevice::ReadOnly));
        // The damaged file was replaced by the full published model.
        QVERIFY(fetched.readAll() == model);
        QCOMPARE(downloaded(), QStringList {QStringLiteral("tiny")});
    }

    void autoLoadEndsAfterSuccessOrAnotherFailure_data()
    {
        QTest::addColumn<std::optional<QString>>("error");
        QTest::newRow("model on disk") << std::optional<QString>();
        QTest::newRow("not a network failure") << std::optional<QString>("Model files are corrupted.");
    }
    void autoLoadEndsAfterSuccessOrAnotherFailure()
    {
        QFETCH(std::optional<QString>, error);
        Fixture f;
        // Base is stored, so the launch load asks for base rather than small.
        SettingsStore::setString(selectedKey, QStringLiteral("base"));
        auto autoLoad = TaskHandle::start([&f](CancellationToken) { return f.state.autoLoadModel(); });
        QCOMPARE(f.engine->loads[0]->size, WhisperModelSize::base);
        if (error)
            f.engine->loads[0]->fail(*error);
        else
            f.engine->loads[0]->succeed();
        QVERIFY(autoLoad.isFinished());
        // Neither success nor a non-network failure schedules a retry, even after 60 s.
        f.clock.advance(60s);
        QCOMPARE(f.engine->loads.size(), 1);
        // An error is shown only for the failing row.
        QCOMPARE(bool(f.state.lastError()), bool(error));
    }

    void autoLoadWithoutEngineWaitsThroughItsAttempts()
    {
        Fixture f;
        f.state.setTranscriptionEngine(nullptr);
        auto autoLoad = TaskHandle::start([&f](CancellationToken) { return f.state.autoLoadModel(); });
        // With no engine the task still waits out both retry delays, 5 s and 10 s, finishing at
        // exactly 15000 ms.
        f.clock.advance(14999ms);
        QVERIFY(!autoLoad.isFinished());
        f.clock.advance(1ms);
        QVERIFY(autoLoad.isFinished());
    }

    void removingAModel()
    {
        Fixture f;
        SettingsStore::setStringList(downloadedKey, {"base", "medium"});
        SettingsStore::setString(selectedKey, QStringLiteral("base"));
        f.engine->setIsReady(true);
        f.engine->setCurrentModelSize(WhisperModelSize::base);

        // Removing a size the engine is not using deletes it and drops its entry but leaves the
        // engine ready.
        f.state.removeDownloadedModel(WhisperModelSize::medium);
        QCOMPARE(f.engine->deleted, QList<WhisperModelSize> {WhisperModelSize::medium});
        QCOMPARE(downloaded(), QStringList {"base"});
        QVERIFY(f.engine->isReady());
        QVERIFY(!f.engine->loadError());

        // Removing the loaded size unloads the engine and sets a load error, while the selection
        // stays stored as base.
        f.state.removeDownloadedModel(WhisperModelSize::base);
        QVERIFY(downloaded().isEmpty());
        QVERIFY(!f.engine->isReady());
        QCOMPARE(f.engine->loadError(), QStringLiteral("Model files deleted. Please download the model again."));
        QCOMPARE(SettingsStore::stringValue(selectedKey), QStringLiteral("base"));
    }

    void syncAddsTheFoldersOnDisk()
    {
        Fixture f;
        // With no model folders on disk, sync leaves the downloaded key unwritten.
        f.state.syncDownloadedModels();
        QVERIFY(!SettingsStore::contains(downloadedKey));

        SettingsStore::setStringList(downloadedKey, {"tiny"});
        const QDir location(ModelFolders::downloadLocation());
        QVERIFY(location.mkpath(modelFolderName(WhisperModelSize::small)));
        QVERIFY(location.mkpath(modelFolderName(WhisperModelSize::medium)));
        // Folders for small and medium are added to the recorded tiny, which has no folder but
        // stays.
        f.state.syncDownloadedModels();
        QCOMPARE(downloaded(), (QStringList {"medium", "small", "tiny"}));
        QVERIFY(QDir(location.filePath(modelFolderName(WhisperModelSize::small))).removeRecursively());
        // Sync only adds: small stays listed after its folder is removed.
        f.state.syncDownloadedModels();
        QCOMPARE(downloaded(), (QStringList {"medium", "small", "tiny"}));
    }
};

// Expands to the test program's main, which runs this class's test slots.
QUILLVANE_TEST_MAIN(TestModelManagement)
#include "test_model_management.moc"
