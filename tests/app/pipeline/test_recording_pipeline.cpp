#include "FileText.h"
#include "TestMain.h"

#include "ServiceDoubles.h"

#include "app/AppState.h"
#include "app/pipeline/MicrophoneGain.h"
#include "platform/audioinputs/FakeAudioInputList.h"
#include "platform/clock/ManualClock.h"
#include "platform/logging/Logger.h"
#include "platform/settings/SettingsStore.h"
#include "platform/taskbar/FakeTaskbarPresence.h"
#include "services/audio/KeptRecordings.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>

#include <thread>

#include <cmath>
#include <limits>

#include <sys/stat.h>

using namespace std::chrono_literals;

namespace {

const RunningApplication editor {42, 4242, QStringLiteral("Mousepad"), QStringLiteral("Mousepad")};
const RunningApplication terminal {43, 4343, QStringLiteral("XTerm"), QStringLiteral("xterm")};

std::vector<float> samples(std::size_t count, float first = 0.0f)
{
    std::vector<float> result(count);
    for (std::size_t i = 0; i < count; ++i)
        result[i] = first + float(i);
    return result;
}

unsigned modeOf(const QString &path)
{
    struct stat info = {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? unsigned(info.st_mode & 0777) : 0u;
}

} // namespace

class TestRecordingPipeline : public QObject
{
    Q_OBJECT

    struct Fixture
    {
        FakeTaskbarPresence taskbar;
        FakeAudioInputList inputs;
        ManualClock clock;
        ScopedClock scopedClock {clock};
        QTemporaryDir folder;
        std::shared_ptr<RecorderDouble> recorder = std::make_shared<RecorderDouble>(folder.path());
        std::shared_ptr<EngineDouble> engine = std::make_shared<EngineDouble>();
        std::shared_ptr<InjectorDouble> injector = std::make_shared<InjectorDouble>();
        std::shared_ptr<HistoryDouble> history = std::make_shared<HistoryDouble>();
        std::shared_ptr<OverlayDouble> overlay = std::make_shared<OverlayDouble>();
        AppState state {taskbar, inputs};

        Fixture()
        {
            engine->setIsReady(true);
            injector->frontmost = editor;
            state.setAudioRecorder(recorder);
            state.setTranscriptionEngine(engine);
            state.setTextInjector(injector);
            state.setHistoryStore(history);
            state.setHudController(overlay);
        }

        // Starts a dictation with enough audio for live passes.
        void start()
        {
            state.startRecording();
            recorder->buffer = samples(16000);
        }

        std::shared_ptr<EngineDouble::Transcription> lastLivePass() const { return engine->sampleCalls.last(); }
        std::shared_ptr<EngineDouble::Transcription> finalCall() const { return engine->fileCalls.last(); }
    };

    // When the recordings of an earlier session were stopped.
    const QDateTime earlierStop = QDateTime::fromSecsSinceEpoch(1700000000);
    QTemporaryDir m_earlierSession;

    // A recording named `name` that an earlier session stopped and kept, in German; its file is
    // still in that session's temporary folder, as after a process that was killed.
    QString keepFromAnEarlierSession(const QString &name)
    {
        const QString recording = m_earlierSession.filePath(name);
        QFile file(recording);
        if (!file.open(QIODevice::WriteOnly) || file.write("the recorded audio") < 0)
            qWarning("could not write %s", qPrintable(recording));
        file.close();
        if (!KeptRecordings::keep(recording, Language::german, earlierStop, QUuid::createUuid()))
            qWarning("could not keep %s", qPrintable(recording));
        return recording;
    }

private Q_SLOTS:
    void init()
    {
        SettingsStore::clear();
        QDir(KeptRecordings::folder()).removeRecursively();
    }

    void startIsRefusedWhileBusyOrWithoutModel()
    {
        Fixture f;
        f.engine->setIsReady(false);
        f.state.startRecording();
        QCOMPARE(f.state.lastError(), QStringLiteral("Model is not ready. Please download a model in Settings first."));
        QVERIFY(f.state.showError());
        QVERIFY(!f.state.isRecording());
        QCOMPARE(f.recorder->gains.size(), 0);

        f.engine->setIsReady(true);
        f.start();
        QVERIFY(f.state.isRecording());
        QVERIFY(!f.state.lastError());
        // A second start while recording, and one while transcribing, change nothing.
        f.state.startRecording();
        QCOMPARE(f.recorder->gains.size(), 1);
        f.state.stopRecording();
        QVERIFY(f.state.isTranscribing());
        f.state.startRecording();
        QCOMPARE(f.recorder->gains.size(), 1);
        QVERIFY(!f.state.isRecording());
        QVERIFY(!f.state.lastError());

        AppState bare(f.taskbar, f.inputs);
        bare.startRecording();
        QCOMPARE(bare.lastError(), QStringLiteral("Model is not ready. Please download a model in Settings first."));
    }

    void stopCancelAndResetNeedARecording()
    {
        Fixture f;
        f.state.stopRecording();
        f.state.cancelRecording();
        f.state.resetRecording();
        QCOMPARE(f.recorder->stopCalls, 0);
        QVERIFY(f.overlay->calls.isEmpty());
        QVERIFY(!f.state.lastError());
        QVERIFY(!f.state.showError());
    }

    void startRemembersTargetAndShowsOverlay()
    {
        Fixture f;
        SettingsStore::setDouble(QStringLiteral("micInputGain"), 2.5);
        f.state.setAmplitudeHistory(QList<float>(60, 0.5f));
        f.state.setLiveTranscriptionStableText(QStringLiteral("old"));
        f.state.setLastError(QStringLiteral("old error"));
        f.state.startRecording();
        QCOMPARE(f.state.recordingTargetApp(), editor);
        QCOMPARE(f.state.amplitudeHistory(), QList<float>(60, 0.0f));
        QVERIFY(f.state.liveTranscriptionStableText().isEmpty());
        QVERIFY(!f.state.lastError());
        QCOMPARE(f.recorder->gains, QList<float> {2.5f});
        QCOMPARE(f.overlay->calls, QStringList {QStringLiteral("show")});
        QVERIFY(f.state.liveTranscriptionTask());
    }

    void gainFollowsTheSetting_data()
    {
        QTest::addColumn<std::optional<double>>("stored");
        QTest::addColumn<float>("gain");
        QTest::newRow("absent") << std::optional<double>() << 1.0f;
        QTest::newRow("below one") << std::optional<double>(0.5) << 1.0f;
        QTest::newRow("in range") << std::optional<double>(2.5) << 2.5f;
        QTest::newRow("capped") << std::optional<double>(7.0) << 4.0f;
        QTest::newRow("nan") << std::optional<double>(std::nan("")) << 1.0f;
        QTest::newRow("infinite") << std::optional<double>(std::numeric_limits<double>::infinity()) << 1.0f;
        QTest::newRow("negative infinite") << std::optional<double>(-std::numeric_limits<double>::infinity()) << 1.0f;
    }
    void gainFollowsTheSetting()
    {
        QFETCH(std::optional<double>, stored);
        if (stored)
            SettingsStore::setDouble(QStringLiteral("micInputGain"), *stored);
        QTEST(microphoneGain(), "gain");
    }

    void recorderFailureEndsTheStart()
    {
        Fixture f;
        f.recorder->startFailure = QStringLiteral("no input device");
        f.state.startRecording();
        QVERIFY(!f.state.isRecording());
        QCOMPARE(f.state.lastError(), QStringLiteral("Failed to start recording: no input device"));
        QVERIFY(f.state.showError());
        QVERIFY(f.overlay->calls.isEmpty());
        QVERIFY(!f.state.liveTranscriptionTask());
        QCOMPARE(f.state.recordingTargetApp(), editor);
        f.clock.advance(10s);
        QVERIFY(f.engine->sampleCalls.isEmpty());
    }

    void levelsKeepTheNewestSixty()
    {
        Fixture f;
        f.start();
        for (int i = 1; i <= 75; ++i)
            f.recorder->levelHandler(float(i) / 100.0f);
        ManualClock::settle();
        QCOMPARE(f.state.amplitudeHistory().size(), 60);
        QCOMPARE(f.state.amplitudeHistory().first(), 0.16f);
        QCOMPARE(f.state.amplitudeHistory().last(), 0.75f);
        f.state.resetRecording();
        QCOMPARE(f.state.amplitudeHistory(), QList<float>(60, 0.0f));
    }

    void levelsFromTheCaptureThreadReachTheMainThread()
    {
        Fixture f;
        f.start();
        std::thread capture([handler = f.recorder->levelHandler] {
            for (int i = 0; i < 10; ++i)
                handler(0.25f);
        });
        capture.join();
        ManualClock::settle();
        QCOMPARE(f.state.amplitudeHistory().size(), 60);
        QCOMPARE(f.state.amplitudeHistory().mid(50), QList<float>(10, 0.25f));
    }

    void livePassesFollowTheirSchedule()
    {
        Fixture f;
        f.state.startRecording();
        f.recorder->buffer = samples(7999);
        f.clock.advance(1999ms);
        QCOMPARE(f.recorder->bufferCopies, 0);
        f.clock.advance(1ms);
        // Too little audio: the pass is skipped and the next follows 0.8 s later.
        QCOMPARE(f.recorder->bufferCopies, 1);
        QVERIFY(f.engine->sampleCalls.isEmpty());
        f.recorder->buffer = samples(300000);
        f.clock.advance(799ms);
        QCOMPARE(f.recorder->bufferCopies, 1);
        f.clock.advance(1ms);
        QCOMPARE(f.engine->sampleCalls.size(), 1);
        // The window is the newest 240000 samples.
        const std::vector<float> &window = f.lastLivePass()->samples;
        QCOMPARE(window.size(), std::size_t(240000));
        QCOMPARE(window.front(), 60000.0f);
        QCOMPARE(window.back(), 299999.0f);
        // Passes never overlap: nothing happens while one is transcribing.
        f.clock.advance(5s);
        QCOMPARE(f.engine->sampleCalls.size(), 1);
        f.lastLivePass()->complete(QStringLiteral("hello"));
        f.clock.advance(799ms);
        QCOMPARE(f.engine->sampleCalls.size(), 1);
        f.clock.advance(1ms);
        QCOMPARE(f.engine->sampleCalls.size(), 2);
        // A failed pass is logged and the preview goes on.
        QStringList lines;
        Logger::Capture capture([&lines](const QString &line) { lines << line; });
        f.lastLivePass()->fail(QStringLiteral("decoder failed"));
        QCOMPARE(lines, QStringList {QStringLiteral("[LiveTranscription] Error: decoder failed")});
        QCOMPARE(f.state.liveTranscriptionNewText(), QStringLiteral("hello"));
        f.clock.advance(800ms);
        QCOMPARE(f.engine->sampleCalls.size(), 3);
    }

    void stopBeforeTwoSecondsMakesNoLivePass()
    {
        Fixture f;
        f.start();
        f.clock.advance(1900ms);
        f.state.stopRecording();
        f.clock.advance(10s);
        QVERIFY(f.engine->sampleCalls.isEmpty());
        QCOMPARE(f.recorder->bufferCopies, 0);
    }

    void livePassesPublishTheWordsTheyAdd()
    {
        Fixture f;
        f.start();
        struct Step
        {
            QString returned, stable, fresh, previous;
        };
        const QList<Step> steps = {
            {"hello world", "", "hello world", "hello world"},
            {"hello world how are you", "hello world", "how are you", "hello world how are you"},
            {"hello world how are you doing", "hello world how are you", "doing", "hello world how are you doing"},
            // No new word: only the previous window changes.
            {"How are you doing?", "hello world how are you", "doing", "How are you doing?"},
            // An empty text changes nothing at all.
            {"", "hello world how are you", "doing", "How are you doing?"},
            {"are you doing great", "hello world how are you doing", "great", "are you doing great"},
        };
        f.clock.advance(2s);
        for (const Step &step : steps) {
            QVERIFY(f.lastLivePass()->isPending());
            f.lastLivePass()->complete(step.returned);
            QCOMPARE(f.state.liveTranscriptionStableText(), step.stable);
            QCOMPARE(f.state.liveTranscriptionNewText(), step.fresh);
            QCOMPARE(f.state.previousWindowResult(), step.previous);
            f.clock.advance(800ms);
        }
    }

    void staleLivePassPublishesNothing_data()
    {
        QTest::addColumn<QString>("event");
        QTest::newRow("cancel") << "cancel";
        QTest::newRow("reset") << "reset";
        QTest::newRow("stop") << "stop";
        QTest::newRow("new start") << "restart";
    }
    void staleLivePassPublishesNothing()
    {
        QFETCH(QString, event);
        Fixture f;
        f.start();
        f.clock.advance(2s);
        f.lastLivePass()->complete(QStringLiteral("hello world"));
        f.clock.advance(800ms);
        const auto inFlight = f.lastLivePass();
        QVERIFY(inFlight->isPending());

        if (event == QLatin1String("cancel")) {
            f.state.cancelRecording();
        } else if (event == QLatin1String("reset")) {
            f.state.resetRecording();
        } else {
            f.state.stopRecording();
            if (event == QLatin1String("restart")) {
                f.finalCall()->complete(QString());
                f.start();
            }
        }
        // The engine is told that nobody waits for this window any more.
        QVERIFY(inFlight->token.isCancelled());
        const QString stable = f.state.liveTranscriptionStableText();
        const QString fresh = f.state.liveTranscriptionNewText();
        const QString previous = f.state.previousWindowResult();
        inFlight->complete(QStringLiteral("hello world and more words"));
        QCOMPARE(f.state.liveTranscriptionStableText(), stable);
        QCOMPARE(f.state.liveTranscriptionNewText(), fresh);
        QCOMPARE(f.state.previousWindowResult(), previous);
        // The old task ends there; a running dictation's own preview goes on on its schedule.
        const qsizetype calls = f.engine->sampleCalls.size();
        f.clock.advance(800ms);
        if (!f.state.isRecording())
            QCOMPARE(f.engine->sampleCalls.size(), calls);
    }

    void finishedTextIsShownInsertedAndRecorded()
    {
        Fixture f;
        f.state.setSelectedLanguage(Language::german);
        f.state.setTextInjectionMethod(TextInjectionMethod::clipboard);
        f.start();
        const QString file = f.recorder->currentFile;
        f.state.stopRecording();
        QVERIFY(!f.state.isRecording());
        QVERIFY(f.state.isTranscribing());
        QVERIFY(!f.state.liveTranscriptionTask());
        QCOMPARE(f.finalCall()->path, file);
        QCOMPARE(f.finalCall()->language, Language::german);

        f.clock.advance(1500ms);
        f.finalCall()->complete(QStringLiteral("Guten Tag"));
        QVERIFY(!f.state.isTranscribing());
        QVERIFY(f.state.isDoneShowingResult());
        QCOMPARE(f.state.lastTranscribedText(), QStringLiteral("Guten Tag"));
        QCOMPARE(f.state.liveTranscriptionStableText(), QStringLiteral("Guten Tag"));
        QCOMPARE(f.overlay->calls, (QStringList {QStringLiteral("show"), QStringLiteral("refresh")}));
        QCOMPARE(f.injector->inserted, QStringList {QStringLiteral("Guten Tag")});
        QCOMPARE(f.injector->methods, QList<TextInjectionMethod> {TextInjectionMethod::clipboard});
        QCOMPARE(f.history->records().size(), 1);
        const TranscriptionRecord record = f.history->records().first();
        QCOMPARE(record.text, QStringLiteral("Guten Tag"));
        QCOMPARE(record.language, Language::german);
        QCOMPARE(record.modelUsed, QStringLiteral("Standard"));
        QCOMPARE(record.durationSeconds, 1.5);
        QCOMPARE(record.createdAt, f.clock.now());
        QCOMPARE(f.state.transcriptions(), f.history->records());
        QVERIFY(QFileInfo::exists(file));
        QCOMPARE(f.state.recordingTargetApp(), editor);

        f.clock.advance(2999ms);
        QVERIFY(f.state.isDoneShowingResult());
        f.clock.advance(1ms);
        QVERIFY(!f.state.isDoneShowingResult());
        QVERIFY(!f.state.recordingTargetApp());
        QCOMPARE(f.overlay->calls.last(), QStringLiteral("hide"));
        QVERIFY(!QFileInfo::exists(file));
    }

    void recordNamesTheStoredModel()
    {
        Fixture f;
        SettingsStore::setString(QStringLiteral("selectedModelSize"), rawValue(WhisperModelSize::largeTurbo));
        f.start();
        f.state.stopRecording();
        f.finalCall()->complete(QStringLiteral("text"));
        QCOMPARE(f.history->records().first().modelUsed, modelDisplayName(WhisperModelSize::largeTurbo));
    }

    void emptyOrFailedTranscriptionEndsTheDictation_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::addColumn<bool>("withoutEngine");
        QTest::addColumn<std::optional<QString>>("error");
        // Silence or a muted microphone: nothing is typed or kept, and the user hears why.
        QTest::newRow("empty text") << false << false
                                    << std::optional<QString>("No speech was heard. Nothing was typed.");
        QTest::newRow("failure") << true << false << std::optional<QString>("Transcription failed: decoder crashed");
        QTest::newRow("no engine") << false << true
                                   << std::optional<QString>(
                                          "Transcription failed: Transcription engine not available.");
    }
    void emptyOrFailedTranscriptionEndsTheDictation()
    {
        QFETCH(bool, fails);
        QFETCH(bool, withoutEngine);
        QFETCH(std::optional<QString>, error);
        Fixture f;
        f.start();
        const QString file = f.recorder->currentFile;
        if (withoutEngine)
            f.state.setTranscriptionEngine(nullptr);
        f.state.stopRecording();
        if (!withoutEngine) {
            if (fails)
                f.finalCall()->fail(QStringLiteral("decoder crashed"));
            else
                f.finalCall()->complete(QString());
        }
        QVERIFY(!f.state.isTranscribing());
        QVERIFY(!f.state.isDoneShowingResult());
        QVERIFY(!f.state.recordingTargetApp());
        QCOMPARE(f.overlay->calls.last(), QStringLiteral("hide"));
        QVERIFY(!QFileInfo::exists(file));
        QVERIFY(f.injector->inserted.isEmpty());
        QVERIFY(f.history->records().isEmpty());
        QCOMPARE(f.state.lastError(), error);
        QCOMPARE(f.state.showError(), bool(error));
    }

    // The sound server or the microphone went away mid-dictation: the dictation stops at once as
    // a failure; what was said until then is transcribed and kept in the history, not typed.
    void lostMicrophoneStopsTheDictationAndKeepsTheWords_data()
    {
        QTest::addColumn<QString>("transcribed");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("records");
        QTest::newRow("words") << QStringLiteral("Our meeting has been moved")
                               << QStringLiteral("Recording stopped: The connection to the sound server was lost. "
                                                 "What you said until then is in the history.")
                               << 1;
        QTest::newRow("no words") << QString()
                                  << QStringLiteral("Recording stopped: The connection to the sound server was lost.")
                                  << 0;
    }
    void lostMicrophoneStopsTheDictationAndKeepsTheWords()
    {
        QFETCH(QString, transcribed);
        QFETCH(QString, error);
        QFETCH(int, records);
        Fixture f;
        f.start();
        const QString file = f.recorder->currentFile;
        QVERIFY(f.recorder->endHandler);
        // From the capture thread, as the capture reports it.
        std::thread([&f] {
            f.recorder->endHandler(QStringLiteral("The connection to the sound server was lost."), true);
        }).join();
        QTRY_VERIFY(!f.state.isRecording());
        QVERIFY(!f.state.liveTranscriptionTask());
        QCOMPARE(f.recorder->stopCalls, 1);
        // The overlay leaves its listening look for the finalizing one at once.
        QVERIFY(f.state.isTranscribing());
        QCOMPARE(f.finalCall()->path, file);
        f.finalCall()->complete(transcribed);

        QVERIFY(!f.state.isTranscribing());
        QVERIFY(!f.state.isDoneShowingResult());
        QVERIFY(f.injector->inserted.isEmpty());
        QCOMPARE(f.history->records().size(), records);
        if (records > 0)
            QCOMPARE(f.history->records().first().text, transcribed);
        QCOMPARE(f.state.lastError(), error);
        QVERIFY(f.state.showError());
        QVERIFY(!f.state.recordingTargetApp());
        QCOMPARE(f.overlay->calls.last(), QStringLiteral("hide"));
        QVERIFY(!QFileInfo::exists(file));

        // A second report of the same capture, or one after the stop, changes nothing.
        f.recorder->endHandler(QStringLiteral("again"), true);
        QTest::qWait(10);
        QCOMPARE(f.state.lastError(), error);
    }

    // A sound server that never completes the start (it hangs): the dictation ends as a failed
    // start, with no transcription.
    void captureThatNeverStartsIsAFailedStart()
    {
        Fixture f;
        f.start();
        const QString file = f.recorder->currentFile;
        f.recorder->endHandler(QStringLiteral("The sound server does not answer."), false);
        QTRY_VERIFY(!f.state.isRecording());
        QVERIFY(!f.state.isTranscribing());
        QVERIFY(f.engine->fileCalls.isEmpty());
        QCOMPARE(f.state.lastError(), QStringLiteral("Failed to start recording: The sound server does not answer."));
        QVERIFY(f.state.showError());
        QVERIFY(!f.state.recordingTargetApp());
        QCOMPARE(f.overlay->calls.last(), QStringLiteral("hide"));
        QVERIFY(!QFileInfo::exists(file));

        // The end of a capture that a reset replaced is not the end of the dictation.
        Fixture g;
        g.start();
        const auto firstEnd = g.recorder->endHandler;
        g.state.resetRecording();
        firstEnd(QStringLiteral("The sound server does not answer."), false);
        QTest::qWait(10);
        QVERIFY(g.state.isRecording());
        QVERIFY(!g.state.lastError());
    }

    void stopWithoutAFileReportsIt()
    {
        Fixture f;
        f.start();
        f.recorder->recording = false; // the capture ended on its own
        f.state.stopRecording();
        QCOMPARE(f.state.lastError(), QStringLiteral("Failed to save recording."));
        QVERIFY(f.state.showError());
        QVERIFY(!f.state.isTranscribing());
        QCOMPARE(f.overlay->calls.last(), QStringLiteral("hide"));
    }

    void cancelDropsTheDictationAndKeepsTheFile()
    {
        Fixture f;
        f.start();
        f.clock.advance(2s);
        f.lastLivePass()->complete(QStringLiteral("hello"));
        const QString file = f.recorder->currentFile;
        f.state.cancelRecording();
        QVERIFY(!f.state.isRecording());
        QVERIFY(!f.state.liveTranscriptionTask());
        QVERIFY(f.state.liveTranscriptionNewText().isEmpty());
        QVERIFY(!f.state.recordingTargetApp());
        QCOMPARE(f.overlay->calls.last(), QStringLiteral("hide"));
        QVERIFY(QFileInfo::exists(file));
        f.clock.advance(10s);
        QVERIFY(f.engine->fileCalls.isEmpty());
        QCOMPARE(f.engine->sampleCalls.size(), 1);
    }

    // A quit while the final pass runs: the words of the stopped recording still reach the
    // history (not typed, not shown), and the copy kept meanwhile for the next launch goes.
    void quitLetsTheFinalPassPutItsWordsInTheHistory()
    {
        Fixture f;
        f.state.setSelectedLanguage(Language::french);
        f.engine->loadedSize = WhisperModelSize::tiny;
        f.start();
        const QString file = f.recorder->currentFile;
        f.state.stopRecording();
        QSignalSpy ended(&f.state, &AppState::finalPassEnded);

        f.state.prepareForQuit();
        QVERIFY(f.state.hasFinalPassRunning());
        QVERIFY(QFileInfo::exists(file));
        const QList<KeptRecordings::KeptRecording> kept = KeptRecordings::list();
        QCOMPARE(kept.size(), 1);
        QCOMPARE(QFileInfo(kept.first().path).fileName(), QFileInfo(file).fileName());
        QCOMPARE(kept.first().language, Language::french);
        QCOMPARE(kept.first().stoppedAt, f.clock.now());
        // Private: only the user can enter the folder and read the copy.
        QCOMPARE(modeOf(KeptRecordings::folder()), 0700u);
        QCOMPARE(modeOf(kept.first().path), 0600u);

        f.clock.advance(2s);
        f.finalCall()->complete(QStringLiteral("bonjour tout le monde"));
        QCOMPARE(ended.count(), 1);
        QVERIFY(!f.state.hasFinalPassRunning());
        QCOMPARE(f.history->records().size(), 1);
        const TranscriptionRecord record = f.history->records().first();
        QCOMPARE(record.text, QStringLiteral("bonjour tout le monde"));
        QCOMPARE(record.language, Language::french);
        QCOMPARE(record.modelUsed, QStringLiteral("Nano"));
        QCOMPARE(record.durationSeconds, 2.0);
        QVERIFY(f.injector->inserted.isEmpty());
        QVERIFY(!f.overlay->calls.contains(QStringLiteral("refresh")));
        QVERIFY(!QFileInfo::exists(file));
        QVERIFY(KeptRecordings::list().isEmpty());
        QVERIFY(QDir(KeptRecordings::folder()).isEmpty());

        // The process is ending: the start shortcut starts nothing now.
        f.state.startRecording();
        QVERIFY(!f.state.isRecording());
        QCOMPARE(f.recorder->gains.size(), 1);
    }

    // The copy is made when the user stops the recording, before the pass: whatever ends the
    // process during the pass (the X server gone, a kill, a power cut), the next launch finds it.
    // It goes once the words are in the history.
    void stoppedRecordingIsKeptUntilItsWordsAreStored()
    {
        Fixture f;
        f.clock.advance(30s);
        f.start();
        f.state.stopRecording();
        const QList<KeptRecordings::KeptRecording> kept = KeptRecordings::list();
        QCOMPARE(kept.size(), 1);
        QCOMPARE(QFileInfo(kept.first().path).fileName(), QFileInfo(f.recorder->currentFile).fileName());
        QCOMPARE(kept.first().stoppedAt, f.clock.now());
        QCOMPARE(kept.first().language, Language::english);
        f.finalCall()->complete(QStringLiteral("kept until stored"));
        QCOMPARE(f.history->records().size(), 1);
        QVERIFY(KeptRecordings::list().isEmpty());
    }

    // Words that could not be stored in the history keep their recording: the copy, or, where
    // that could not be written either, the recording itself, and the user is told where it is.
    void wordsNotStoredKeepTheirRecording_data()
    {
        QTest::addColumn<bool>("copyFails");
        QTest::addColumn<QString>("end");
        QTest::newRow("history unsaved in a dictation") << false << QStringLiteral("dictation");
        QTest::newRow("history unsaved, then a deletion saved")
            << false << QStringLiteral("dictation, then a deletion");
        QTest::newRow("history unsaved while quitting") << false << QStringLiteral("quit");
        QTest::newRow("nothing written in a dictation") << true << QStringLiteral("dictation");
        QTest::newRow("nothing written while quitting") << true << QStringLiteral("quit");
        QTest::newRow("no copy, quit before the pass ends") << true << QStringLiteral("quit timed out");
    }

    void wordsNotStoredKeepTheirRecording()
    {
        QFETCH(bool, copyFails);
        QFETCH(QString, end);
        QStringList log;
        Logger::Capture capture([&log](const QString &line) { log.append(line); });
        // A file where the folder of the copies should be: no copy can be written.
        const auto unblock = qScopeGuard([] { QFile::remove(KeptRecordings::folder()); });
        if (copyFails) {
            QVERIFY(QDir().mkpath(QFileInfo(KeptRecordings::folder()).path()));
            QFile blocker(KeptRecordings::folder());
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        Fixture f;
        f.history->saveFailure = QStringLiteral("No space left on device");
        QSignalSpy notices(&f.state, &AppState::noticeRequested);
        f.start();
        const QString file = f.recorder->currentFile;
        f.state.stopRecording();
        if (!end.startsWith(QStringLiteral("dictation")))
            f.state.prepareForQuit();
        if (end == QStringLiteral("quit timed out")) {
            f.state.abandonFinalPasses();
        } else {
            f.finalCall()->complete(QStringLiteral("words to keep"));
            // The result's display ends.
            f.clock.advance(3s);
        }
        QCOMPARE(KeptRecordings::list().size(), copyFails ? 0 : 1);
        QCOMPARE(QFileInfo::exists(file), copyFails);
        QCOMPARE(notices.size(), copyFails ? 1 : 0);
        if (copyFails) {
            QVERIFY2(notices.first().first().toString().contains(file), qPrintable(notices.first().first().toString()));
            QVERIFY2(log.filter(file).size() > 0, qPrintable(log.join(QLatin1Char('\n'))));
            QVERIFY2(log.filter(QStringLiteral("next launch")).isEmpty(), qPrintable(log.join(QLatin1Char('\n'))));
        }

        if (end.startsWith(QStringLiteral("dictation")) && !copyFails) {
            // The next save that reaches the file, whatever changed, takes the earlier record with
            // it: the copy goes, or the next launch would add the words a second time.
            f.history->saveFailure.reset();
            if (end == QStringLiteral("dictation")) {
                f.start();
                f.state.stopRecording();
                f.finalCall()->complete(QStringLiteral("saved this time"));
            } else {
                // The user deletes the record the file never took.
                f.history->deleteRecords({0});
            }
            QVERIFY(KeptRecordings::list().isEmpty());
        }
    }

    // A pass that cannot finish before the process ends: its recording waits in the kept folder,
    // and the next launch transcribes it into the history with the model it has loaded, once.
    void recordingKeptAtQuitIsTranscribedAtTheNextLaunch()
    {
        QDateTime stoppedAt;
        {
            Fixture first;
            first.clock.advance(90s);
            stoppedAt = first.clock.now();
            first.state.setSelectedLanguage(Language::german);
            first.start();
            const QString file = first.recorder->currentFile;
            first.state.stopRecording();
            // The user quits a while after the stop; the record is dated by the stop.
            first.clock.advance(4s);
            first.state.prepareForQuit();
            first.state.abandonFinalPasses();
            QVERIFY(!QFileInfo::exists(file));
            QCOMPARE(KeptRecordings::list().size(), 1);
            // The process ends here; the pending pass never returns.
        }

        Fixture next;
        next.state.setSelectedLanguage(Language::english);
        next.engine->loadedSize = WhisperModelSize::base;
        Logger::Capture capture([](const QString &) {});
        QCoro::Task<> recovery = next.state.transcribeKeptRecordings();
        QCOMPARE(next.engine->fileCalls.size(), 1);
        QCOMPARE(next.finalCall()->language, Language::german);
        QCOMPARE(next.finalCall()->path, KeptRecordings::list().first().path);
        // A second request while the first runs starts nothing.
        QCoro::Task<> again = next.state.transcribeKeptRecordings();
        QCOMPARE(next.engine->fileCalls.size(), 1);
        // Not a dictation: nothing shows, nothing is typed.
        QVERIFY(!next.state.isTranscribing());

        next.clock.advance(3s);
        next.finalCall()->complete(QStringLiteral("Guten Morgen"));
        QCOMPARE(next.history->records().size(), 1);
        const TranscriptionRecord record = next.history->records().first();
        QCOMPARE(record.text, QStringLiteral("Guten Morgen"));
        QCOMPARE(record.language, Language::german);
        QCOMPARE(record.modelUsed, QStringLiteral("Lite"));
        QCOMPARE(record.createdAt, stoppedAt);
        QCOMPARE(record.durationSeconds, 3.0);
        QVERIFY(next.injector->inserted.isEmpty());
        QVERIFY(next.overlay->calls.isEmpty());
        QVERIFY(QDir(KeptRecordings::folder()).isEmpty());

        // Once: a later run finds nothing more to do.
        QCoro::Task<> later = next.state.transcribeKeptRecordings();
        QCOMPARE(next.engine->fileCalls.size(), 1);
    }

    // A launch whose transcription of a kept recording fails (a quit or a model switch cuts the
    // pass short) keeps it for the next launch; only a recording that fails at every one of a few
    // launches is given up.
    void keptRecordingSurvivesAFailedTranscription()
    {
        {
            Fixture first;
            first.start();
            first.state.stopRecording();
            first.state.prepareForQuit();
            first.state.abandonFinalPasses();
        }
        QCOMPARE(KeptRecordings::list().size(), 1);
        Logger::Capture capture([](const QString &) {});
        for (int launch = 1; launch <= KeptRecordings::maxFailedAttempts; ++launch) {
            Fixture next;
            QSignalSpy notices(&next.state, &AppState::noticeRequested);
            QCoro::Task<> recovery = next.state.transcribeKeptRecordings();
            QCOMPARE(next.engine->fileCalls.size(), 1);
            next.finalCall()->fail(QStringLiteral("Transcription was cancelled."));
            QVERIFY(next.history->records().isEmpty());
            const bool givenUp = launch == KeptRecordings::maxFailedAttempts;
            QCOMPARE(KeptRecordings::list().size(), givenUp ? 0 : 1);
            // The words are lost only when the user has been told.
            QCOMPARE(notices.size(), givenUp ? 1 : 0);
            if (givenUp)
                QVERIFY2(notices.first().first().toString().contains(QStringLiteral("Transcription was cancelled.")),
                    qPrintable(notices.first().first().toString()));
        }
    }

    // Each kept recording is tried on its own: one that cannot be read holds up no other.
    void aDamagedKeptRecordingHoldsUpNoOther()
    {
        QTemporaryDir source;
        const QString older = source.filePath(QStringLiteral("zadu_recording_100.wav"));
        const QString newer = source.filePath(QStringLiteral("zadu_recording_200.wav"));
        const QDateTime stoppedAt = QDateTime::fromSecsSinceEpoch(1700000000);
        for (const QString &file : {older, newer}) {
            QFile recording(file);
            QVERIFY(recording.open(QIODevice::WriteOnly));
            QVERIFY(KeptRecordings::keep(file, Language::english, stoppedAt, QUuid::createUuid()));
        }
        Logger::Capture capture([](const QString &) {});
        Fixture next;
        QCoro::Task<> recovery = next.state.transcribeKeptRecordings();
        QCOMPARE(next.engine->fileCalls.size(), 1);
        QCOMPARE(QFileInfo(next.finalCall()->path).fileName(), QFileInfo(older).fileName());
        next.finalCall()->fail(QStringLiteral("The recording could not be read."));
        QCOMPARE(next.engine->fileCalls.size(), 2);
        QCOMPARE(QFileInfo(next.finalCall()->path).fileName(), QFileInfo(newer).fileName());
        next.finalCall()->complete(QStringLiteral("the newer words"));
        QCOMPARE(next.history->records().size(), 1);
        QCOMPARE(next.history->records().first().text, QStringLiteral("the newer words"));
        const QList<KeptRecordings::KeptRecording> left = KeptRecordings::list();
        QCOMPARE(left.size(), 1);
        QCOMPARE(QFileInfo(left.first().path).fileName(), QFileInfo(older).fileName());
        QCOMPARE(left.first().failedAttempts, 1);
    }

    // Model switches cut the recovery pass short again and again within one session: that is one
    // failed launch, not three.
    void failedPassesOfOneLaunchCountOnce()
    {
        {
            Fixture first;
            first.start();
            first.state.stopRecording();
            first.state.prepareForQuit();
            first.state.abandonFinalPasses();
        }
        Logger::Capture capture([](const QString &) {});
        Fixture next;
        QSignalSpy notices(&next.state, &AppState::noticeRequested);
        for (int pass = 1; pass <= KeptRecordings::maxFailedAttempts; ++pass) {
            QCoro::Task<> recovery = next.state.transcribeKeptRecordings();
            QCOMPARE(next.engine->fileCalls.size(), pass);
            next.finalCall()->fail(QStringLiteral("Transcription was cancelled."));
        }
        QCOMPARE(KeptRecordings::list().size(), 1);
        QCOMPARE(KeptRecordings::list().first().failedAttempts, 1);
        QVERIFY(notices.isEmpty());
    }

    // A record whose save failed is in the history's memory only; its kept copy stays until a
    // later save writes the file. Whichever path stored it (the recovery of an earlier session's
    // copy, a dictation, a dictation that ends while the application quits), the later save
    // takes the copy away, and neither a second run of the recovery meanwhile (a model switch)
    // nor the next launch adds the words again.
    void aKeptCopyBecomesOneRecordAfterAFailedSave_data()
    {
        QTest::addColumn<QString>("unsaved");
        QTest::newRow("recovered") << QStringLiteral("recovered");
        QTest::newRow("live") << QStringLiteral("live");
        QTest::newRow("quitting") << QStringLiteral("quitting");
    }

    void aKeptCopyBecomesOneRecordAfterAFailedSave()
    {
        QFETCH(QString, unsaved);
        Logger::Capture capture([](const QString &) {});
        Fixture f;
        const auto dictate = [&f](const QString &words) {
            f.start();
            f.state.stopRecording();
            f.finalCall()->complete(words);
            f.clock.advance(3s);
        };
        if (unsaved == QStringLiteral("recovered")) {
            keepFromAnEarlierSession(QStringLiteral("zadu_recording_100.wav"));
            f.history->saveFailure = QStringLiteral("No such file or directory");
            QCoro::Task<> recovery = f.state.transcribeKeptRecordings();
            f.finalCall()->complete(QStringLiteral("unsaved words"));
            QCOMPARE(f.history->records().size(), 1);
            QCOMPARE(KeptRecordings::list().size(), 1);
            // A model switch runs the recovery again: the copy waits for a save.
            QCoro::Task<> again = f.state.transcribeKeptRecordings();
            QCOMPARE(f.engine->fileCalls.size(), 1);
            f.history->saveFailure.reset();
            dictate(QStringLiteral("saved words"));
        } else if (unsaved == QStringLiteral("live")) {
            f.history->saveFailure = QStringLiteral("No such file or directory");
            dictate(QStringLiteral("unsaved words"));
            QCOMPARE(KeptRecordings::list().size(), 1);
            f.history->saveFailure.reset();
            dictate(QStringLiteral("saved words"));
        } else {
            // Two passes end during one quit: the final pass of a dictation, whose save fails,
            // and the recovery of an earlier session's copy, whose save succeeds.
            keepFromAnEarlierSession(QStringLiteral("zadu_recording_100.wav"));
            f.start();
            f.state.stopRecording();
            const std::shared_ptr<EngineDouble::Transcription> finalPass = f.finalCall();
            QCoro::Task<> recovery = f.state.transcribeKeptRecordings();
            QCOMPARE(f.engine->fileCalls.size(), 2);
            const std::shared_ptr<EngineDouble::Transcription> recoveryPass = f.finalCall();
            f.state.prepareForQuit();
            f.history->saveFailure = QStringLiteral("No such file or directory");
            finalPass->complete(QStringLiteral("unsaved words"));
            f.history->saveFailure.reset();
            recoveryPass->complete(QStringLiteral("saved words"));
        }

        QStringList inTheFile;
        for (const TranscriptionRecord &record : f.history->file)
            inTheFile.append(record.text);
        inTheFile.sort();
        QCOMPARE(inTheFile, (QStringList {QStringLiteral("saved words"), QStringLiteral("unsaved words")}));
        QVERIFY(KeptRecordings::list().isEmpty());
        QVERIFY(QDir(KeptRecordings::folder()).isEmpty());

        Fixture next;
        next.history->load(f.history->file);
        QCoro::Task<> recovery = next.state.transcribeKeptRecordings();
        QVERIFY(next.engine->fileCalls.isEmpty());
        QCOMPARE(next.history->records().size(), 2);
    }

    // The process ended while a stopped recording was copied: the note is there, its copy is not.
    // The copy is made again from the recording that the note names while that is still in the
    // temporary folder; otherwise the note goes, with a log line.
    void aNoteWithoutItsCopyIsRecoveredFromItsRecording_data()
    {
        QTest::addColumn<bool>("recordingThere");
        QTest::newRow("its recording still there") << true;
        QTest::newRow("its recording gone") << false;
    }

    void aNoteWithoutItsCopyIsRecoveredFromItsRecording()
    {
        QFETCH(bool, recordingThere);
        QStringList log;
        Logger::Capture capture([&log](const QString &line) { log.append(line); });
        const QString name = QStringLiteral("zadu_recording_100.wav");
        const QString recording = keepFromAnEarlierSession(name);
        QVERIFY(QFile::remove(KeptRecordings::folder() + QLatin1Char('/') + name));
        if (!recordingThere)
            QVERIFY(QFile::remove(recording));

        Fixture next;
        QCoro::Task<> recovery = next.state.transcribeKeptRecordings();
        if (!recordingThere) {
            QVERIFY(next.engine->fileCalls.isEmpty());
            QVERIFY(QDir(KeptRecordings::folder()).isEmpty());
            QVERIFY2(!log.filter(name).isEmpty(), qPrintable(log.join(QLatin1Char('\n'))));
            return;
        }
        QCOMPARE(next.engine->fileCalls.size(), 1);
        QCOMPARE(next.finalCall()->language, Language::german);
        QCOMPARE(fileText(next.finalCall()->path), QStringLiteral("the recorded audio"));
        next.finalCall()->complete(QStringLiteral("recovered words"));
        QCOMPARE(next.history->records().size(), 1);
        QCOMPARE(next.history->records().first().text, QStringLiteral("recovered words"));
        QCOMPARE(next.history->records().first().createdAt, earlierStop);
        QVERIFY(QDir(KeptRecordings::folder()).isEmpty());
        // The recording left in the temporary folder goes with its copy.
        QVERIFY(!QFileInfo::exists(recording));
    }

    // A kept copy and its note are each flushed to the disk under a temporary name, then renamed.
    // A kill between the two (a power cut, an OOM kill) leaves the whole file under that name:
    // the next launch takes it into place, and the words reach the history once, with what the
    // note says.
    void aKeptFileLeftUnderItsTemporaryNameIsTakenIntoPlace_data()
    {
        QTest::addColumn<QString>("killedBeforeRenaming");
        QTest::newRow("the copy") << QStringLiteral(".wav");
        QTest::newRow("its note") << QStringLiteral(".wav.json");
    }

    void aKeptFileLeftUnderItsTemporaryNameIsTakenIntoPlace()
    {
        QFETCH(QString, killedBeforeRenaming);
        const QString name = QStringLiteral("zadu_recording_100.wav");
        const QString recording = m_earlierSession.filePath(name);
        {
            QFile file(recording);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.write("the recorded audio") > 0);
        }
        const auto removeRecording = qScopeGuard([&recording] { QFile::remove(recording); });
        const QUuid recordId = QUuid::createUuid();
        QProcess keeper;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(KILL_BEFORE_RENAME));
        environment.insert(QStringLiteral("QUILLVANE_KILL_BEFORE_RENAME_TO"), killedBeforeRenaming);
        keeper.setProcessEnvironment(environment);
        keeper.setProcessChannelMode(QProcess::ForwardedChannels);
        keeper.start(QStringLiteral(RECORDING_KEEPER),
            {recording, QString::number(earlierStop.toSecsSinceEpoch()), recordId.toString()});
        QVERIFY(keeper.waitForFinished(30000));
        QCOMPARE(keeper.exitStatus(), QProcess::CrashExit);
        QVERIFY(!QFileInfo::exists(KeptRecordings::folder() + QLatin1Char('/') + name
            + killedBeforeRenaming.mid(QStringLiteral(".wav").size())));

        QStringList log;
        Logger::Capture capture([&log](const QString &line) { log.append(line); });
        Fixture next;
        QCoro::Task<> recovery = next.state.transcribeKeptRecordings();
        QVERIFY2(next.engine->fileCalls.size() == 1, qPrintable(log.join(QLatin1Char('\n'))));
        QCOMPARE(fileText(next.finalCall()->path), QStringLiteral("the recorded audio"));
        next.finalCall()->complete(QStringLiteral("kept words"));
        QCOMPARE(next.history->records().size(), 1);
        const TranscriptionRecord record = next.history->records().first();
        QCOMPARE(record.text, QStringLiteral("kept words"));
        if (killedBeforeRenaming == QStringLiteral(".wav.json")) {
            QCOMPARE(record.language, Language::german);
            QCOMPARE(record.createdAt, earlierStop);
            QCOMPARE(record.id, recordId);
            // The recording left in the temporary folder goes with its copy.
            QVERIFY(!QFileInfo::exists(recording));
        }
        QVERIFY2(QDir(KeptRecordings::folder()).isEmpty(),
            qPrintable(QDir(KeptRecordings::folder()).entryList(QDir::Files).join(QLatin1Char(' '))));
    }

    // A copy whose note names no record (written by an earlier version, or never written because
    // the process ended first) gets its record's id in its note before its words are stored, so
    // that a kill after the save cannot make its words a second record.
    void aCopyWithoutARecordIdGetsOneBeforeItsWordsAreStored_data()
    {
        QTest::addColumn<bool>("withNote");
        QTest::newRow("note of an earlier version") << true;
        QTest::newRow("no note") << false;
    }

    void aCopyWithoutARecordIdGetsOneBeforeItsWordsAreStored()
    {
        QFETCH(bool, withNote);
        const QString copy = KeptRecordings::folder() + QStringLiteral("/zadu_recording_100.wav");
        QVERIFY(QDir().mkpath(KeptRecordings::folder()));
        QFile audio(copy);
        QVERIFY(audio.open(QIODevice::WriteOnly));
        audio.close();
        if (withNote) {
            QFile note(copy + QStringLiteral(".json"));
            QVERIFY(note.open(QIODevice::WriteOnly));
            note.write(R"({"language":"german","stoppedAt":"2023-11-14T22:13:20.000Z"})");
        }
        const auto noteOf
            = [&copy] { return QJsonDocument::fromJson(fileText(copy + QStringLiteral(".json")).toUtf8()).object(); };

        Fixture next;
        QCoro::Task<> recovery = next.state.transcribeKeptRecordings();
        QCOMPARE(next.engine->fileCalls.size(), 1);
        const QUuid recordId = QUuid::fromString(noteOf().value(QStringLiteral("recordID")).toString());
        QVERIFY(!recordId.isNull());
        QCOMPARE(next.finalCall()->language, withNote ? Language::german : Language::english);
        next.finalCall()->complete(QStringLiteral("earlier words"));
        QCOMPARE(next.history->records().size(), 1);
        QCOMPARE(next.history->records().first().id, recordId);
        if (withNote)
            QCOMPARE(next.history->records().first().createdAt, earlierStop);
        QVERIFY(QDir(KeptRecordings::folder()).isEmpty());
    }

    // Kept recordings and no model to transcribe them (none downloaded, or its load failed): the
    // user learns that they wait.
    void keptRecordingsWaitingForAModelAreAnnounced()
    {
        Logger::Capture capture([](const QString &) {});
        {
            Fixture first;
            first.start();
            first.state.stopRecording();
            first.state.prepareForQuit();
            first.state.abandonFinalPasses();
        }
        Fixture ready;
        QSignalSpy readyNotices(&ready.state, &AppState::noticeRequested);
        ready.state.announceKeptRecordingsWaitingForAModel();
        QVERIFY(readyNotices.isEmpty());

        Fixture next;
        next.engine->setIsReady(false);
        QSignalSpy notices(&next.state, &AppState::noticeRequested);
        next.state.announceKeptRecordingsWaitingForAModel();
        QCOMPARE(notices.size(), 1);
        QVERIFY(KeptRecordings::list().size() == 1);

        KeptRecordings::remove(KeptRecordings::list().first());
        next.state.announceKeptRecordingsWaitingForAModel();
        QCOMPARE(notices.size(), 1);
    }

    // A quit during a recording that the user has not stopped abandons it, as cancel does: its
    // file stays for the start-up sweep, nothing is kept for the next launch or transcribed.
    void quitDuringARecordingAbandonsIt()
    {
        Fixture f;
        f.start();
        const QString file = f.recorder->currentFile;
        f.state.prepareForQuit();
        QVERIFY(!f.state.isRecording());
        QVERIFY(!f.state.hasFinalPassRunning());
        QVERIFY(QFileInfo::exists(file));
        QVERIFY(KeptRecordings::list().isEmpty());
        QCoro::Task<> recovery = f.state.transcribeKeptRecordings();
        QVERIFY(f.engine->fileCalls.isEmpty());
        QVERIFY(f.history->records().isEmpty());
    }

    void resetStartsAFreshCapture()
    {
        Fixture f;
        f.start();
        f.clock.advance(2s);
        f.lastLivePass()->complete(QStringLiteral("hello"));
        const QString first = f.recorder->currentFile;
        const auto firstTask = f.state.liveTranscriptionTask();
        f.state.resetRecording();
        QVERIFY(f.state.isRecording());
        QVERIFY(f.recorder->currentFile != first);
        QVERIFY(QFileInfo::exists(first));
        QVERIFY(f.state.liveTranscriptionNewText().isEmpty());
        QVERIFY(f.state.previousWindowResult().isEmpty());
        QVERIFY(f.state.liveTranscriptionTask() && f.state.liveTranscriptionTask() != firstTask);
        QCOMPARE(f.state.recordingTargetApp(), editor);
        QCOMPARE(f.overlay->calls, QStringList {QStringLiteral("show")});
        // The new preview starts over with its 2 s wait.
        const qsizetype calls = f.engine->sampleCalls.size();
        f.clock.advance(1999ms);
        QCOMPARE(f.engine->sampleCalls.size(), calls);
        f.clock.advance(1ms);
        QCOMPARE(f.engine->sampleCalls.size(), calls + 1);
    }

    void failedResetLeavesARecordingWithoutCapture()
    {
        Fixture f;
        f.start();
        f.recorder->startFailure = QStringLiteral("device gone");
        f.state.resetRecording();
        QVERIFY(f.state.isRecording());
        QCOMPARE(f.state.lastError(), QStringLiteral("Failed to reset recording: device gone"));
        QVERIFY(!f.state.liveTranscriptionTask());
        f.clock.advance(10s);
        QVERIFY(f.engine->sampleCalls.isEmpty());
        f.state.stopRecording();
        QCOMPARE(f.state.lastError(), QStringLiteral("Failed to save recording."));
    }

    void newDictationDuringResultDisplayIsLeftAlone()
    {
        Fixture f;
        f.start();
        const QString firstFile = f.recorder->currentFile;
        f.state.stopRecording();
        f.finalCall()->complete(QStringLiteral("first"));
        QVERIFY(f.state.isDoneShowingResult());
        f.clock.advance(1s);

        f.injector->frontmost = terminal;
        f.start();
        QVERIFY(f.state.isRecording());
        QVERIFY(!f.state.isDoneShowingResult());
        QCOMPARE(f.state.recordingTargetApp(), terminal);
        const QStringList overlayBefore = f.overlay->calls;

        // The first dictation's display time ends: its file goes, nothing else changes.
        f.clock.advance(2s);
        QVERIFY(!QFileInfo::exists(firstFile));
        QVERIFY(f.state.isRecording());
        QCOMPARE(f.state.recordingTargetApp(), terminal);
        QCOMPARE(f.overlay->calls, overlayBefore);

        // The second dictation ends normally.
        f.state.stopRecording();
        f.finalCall()->complete(QStringLiteral("second"));
        f.clock.advance(3s);
        QVERIFY(!f.state.recordingTargetApp());
        QCOMPARE(f.overlay->calls.last(), QStringLiteral("hide"));
        QCOMPARE(f.history->records().size(), 2);
    }

    void failedStartDuringResultDisplayLeavesTheEndToTheResult()
    {
        Fixture f;
        f.start();
        f.state.stopRecording();
        f.finalCall()->complete(QStringLiteral("first"));
        f.clock.advance(1s);
        f.recorder->startFailure = QStringLiteral("device busy");
        f.state.startRecording();
        QVERIFY(!f.state.isRecording());
        QVERIFY(f.state.isDoneShowingResult());
        f.clock.advance(2s);
        QVERIFY(!f.state.isDoneShowingResult());
        QVERIFY(!f.state.recordingTargetApp());
        QCOMPARE(f.overlay->calls.last(), QStringLiteral("hide"));
    }

    void dictationRunsWithoutOptionalServices()
    {
        Fixture f;
        f.state.setTextInjector(nullptr);
        f.state.setHistoryStore(nullptr);
        f.state.setHudController(nullptr);
        f.state.setTranscriptions({TranscriptionRecord::make("x", Language::english, f.clock.now(), 1, "Lite")});
        f.start();
        QVERIFY(!f.state.recordingTargetApp());
        f.state.stopRecording();
        f.finalCall()->complete(QStringLiteral("text"));
        QVERIFY(f.state.transcriptions().isEmpty());
        f.clock.advance(3s);
        QVERIFY(!f.state.isDoneShowingResult());

        f.state.setAudioRecorder(nullptr);
        f.state.startRecording();
        QVERIFY(f.state.isRecording());
        f.clock.advance(5s);
        f.state.stopRecording();
        QCOMPARE(f.state.lastError(), QStringLiteral("Failed to save recording."));
    }
};

QUILLVANE_TEST_MAIN(TestRecordingPipeline)
#include "test_recording_pipeline.moc"
