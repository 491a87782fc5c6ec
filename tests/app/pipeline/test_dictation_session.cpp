/*
 * Runs two paths of AppState against real parts: a live dictation captured from the session's
 * sound server, decoded by whisper.cpp on a generated tiny model and stored by HistoryStore, and
 * the transcription of a recording kept from an earlier session. Each test clears the settings,
 * installs the model, hands the services to AppState, and loads the model in a TaskHandle. It then
 * polls with QTRY macros until the asynchronous work ends. Only the pipeline's timers wait for the
 * manual clock, so the test advances it by hand while playback and decoding take real time.
 */
#include "TestMain.h"
#include "TinyTestModel.h"

#include "RandomWhisperModel.h"
#include "TestAudio.h"

#include "app/AppState.h"
#include "platform/audio/PulseAudioCapture.h"
#include "platform/audioinputs/FakeAudioInputList.h"
#include "platform/clock/ManualClock.h"
#include "platform/modelhub/FakeModelHub.h"
#include "platform/settings/SettingsStore.h"
#include "platform/speech/WhisperSpeechEngine.h"
#include "platform/taskbar/FakeTaskbarPresence.h"
#include "services/audio/AudioRecorder.h"
#include "services/audio/KeptRecordings.h"
#include "services/history/HistoryStore.h"
#include "services/transcription/ModelFolders.h"
#include "services/transcription/ModelRepository.h"
#include "services/transcription/TranscriptionEngine.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <bit>
#include <random>

using namespace std::chrono_literals;

// One dictation through the real parts: the recorder on the session's virtual microphone,
// whisper.cpp on a generated model, and the history store with its file. The pipeline's own
// delays run on the manual clock; the audio and the engine run in real time.
class TestDictationSession : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dictationEndsInAHistoryRecord()
    {
        // Skips the test unless the session has a sound server, which both paplay and
        // PulseAudioCapture need.
        QUILLVANE_REQUIRE(SessionFeature::soundServer);
        SettingsStore::clear();
        const QString phrase = QStringLiteral("dictation reaches history");

        // A micro model of the tiny size, on disk where a download would have put it.
        QString error;
        // The model is generated to answer with this phrase, so every text comparison below uses
        // the same string.
        QVERIFY2(installTinyTestModel(phrase, &error), qPrintable(error));

        QTemporaryDir audioDir;
        const QString speech = audioDir.filePath(QStringLiteral("speech.wav"));
        // Two seconds of tone; at whisper's 16 kHz rate that is the 32000 samples the capture wait
        // below asks for.
        QVERIFY2(TestAudio::writeWav(speech, TestAudio::tone(2.0), &error), qPrintable(error));

        ManualClock clock;
        // Installs the manual clock for this scope, so the first live pass and the result display
        // wait for advance().
        ScopedClock scopedClock(clock);
        FakeTaskbarPresence taskbar;
        FakeAudioInputList inputs;
        AppState state(taskbar, inputs);
        auto recorder = std::make_shared<AudioRecorder>(std::make_unique<PulseAudioCapture>());
        auto engine = std::make_shared<TranscriptionEngine>(
            std::make_shared<WhisperSpeechEngine>(), std::make_shared<FakeModelHub>());
        auto history = std::make_shared<HistoryStore>();
        state.setAudioRecorder(recorder);
        state.setTranscriptionEngine(engine);
        state.setHistoryStore(history);

        // The lambda holds state by reference, which stays valid because the test waits for the
        // task before state goes.
        const TaskHandle load
            = TaskHandle::start([&state](CancellationToken) { return state.loadModel(WhisperModelSize::tiny, false); });
        QTRY_VERIFY_WITH_TIMEOUT(load.isFinished(), 60000);
        QVERIFY2(engine->isReady(), qPrintable(engine->loadErrorText()));
        QCOMPARE(state.storedModelSize(), WhisperModelSize::tiny);
        // A successful load also records the size as downloaded in the settings.
        QCOMPARE(SettingsStore::stringList(QStringLiteral("downloadedModels")), QStringList {QStringLiteral("tiny")});

        state.startRecording();
        QVERIFY2(state.isRecording(), qPrintable(state.lastError().value_or(QString())));
        // Plays the tone into the test speaker, which the recorder hears through the session's
        // virtual microphone; paplay must exit with 0.
        QCOMPARE(QProcess::execute(QStringLiteral("paplay"),
                     {QStringLiteral("--device=") + qEnvironmentVariable("QUILLVANE_TEST_SPEAKER"), speech}),
            0);
        // Waits up to 10 s for two seconds of captured audio.
        QTRY_VERIFY_WITH_TIMEOUT(recorder->liveAudioBufferCopy().size() >= 32000, 10000);
        // A level above 0.05 shows that the capture's level reports reached the amplitude history.
        QTRY_VERIFY(std::any_of(state.amplitudeHistory().cbegin(), state.amplitudeHistory().cend(),
            [](float level) { return level > 0.05f; }));

        // The first live pass is due 2 s after the start.
        clock.advance(2s);
        // Up to 30 s of real time for whisper to decode the window.
        QTRY_COMPARE_WITH_TIMEOUT(state.liveTranscriptionNewText(), phrase, 30000);
        QCOMPARE(state.previousWindowResult(), phrase);

        // The path is read before the stop so that its file can be checked after the display ends.
        const QString recording = *recorder->recordingURL();
        state.stopRecording();
        QVERIFY(state.isTranscribing());
        QTRY_VERIFY_WITH_TIMEOUT(!state.isTranscribing(), 30000);
        QVERIFY2(!state.lastError(), qPrintable(state.lastError().value_or(QString())));
        QVERIFY(state.isDoneShowingResult());
        QCOMPARE(state.lastTranscribedText(), phrase);
        QCOMPARE(history->records().size(), 1);
        const TranscriptionRecord record = history->records().first();
        QCOMPARE(record.text, phrase);
        // The tiny size is recorded under the display name "Nano".
        QCOMPARE(record.modelUsed, QStringLiteral("Nano"));
        QCOMPARE(record.language, Language::english);
        QCOMPARE(state.transcriptions(), history->records());
        QVERIFY(QFileInfo::exists(recording));

        // The 3 s display of the result ends, which also deletes the recording file.
        clock.advance(3s);
        QVERIFY(!state.isDoneShowingResult());
        QVERIFY(!QFileInfo::exists(recording));

        // The record is in the history file too.
        HistoryStore reloaded;
        // A fresh store reads the history file, so this proves the record was written to disk, not
        // only held in memory.
        QCOMPARE(reloaded.records().size(), 1);
        QCOMPARE(reloaded.records().first().id, record.id);
    }

    // A recording kept from an earlier session goes through the same checks as a dictation: a
    // copy whose samples are no audio (random bytes behind a valid header) leaves no record and
    // goes, while a copy of sound gets its words into the history.
    void keptRecordingsOfNoAudioLeaveNoRecord_data()
    {
        QTest::addColumn<bool>("randomBytes");
        QTest::addColumn<QString>("recorded");
        QTest::newRow("random bytes") << true << QString();
        QTest::newRow("a tone") << false << QStringLiteral("kept words");
    }
    void keptRecordingsOfNoAudioLeaveNoRecord()
    {
        QFETCH(bool, randomBytes);
        QFETCH(QString, recorded);
        SettingsStore::clear();
        // Empties the kept folder so that only this test's copy is found.
        QDir(KeptRecordings::folder()).removeRecursively();
        QString error;
        QVERIFY2(installTinyTestModel(QStringLiteral("kept words"), &error), qPrintable(error));

        std::vector<float> samples = TestAudio::tone(3.0);
        if (randomBytes) {
            // Fixed seed 3 makes the noise repeatable; arbitrary 32-bit patterns as floats include
            // NaNs, infinities and huge values.
            std::mt19937 random(3);
            std::uniform_int_distribution<quint32> bits;
            for (float &sample : samples)
                sample = std::bit_cast<float>(bits(random));
        }
        QTemporaryDir audioDir;
        const QString recording = audioDir.filePath(QStringLiteral("zadu_recording_1700000000.wav"));
        QVERIFY2(TestAudio::writeWav(recording, samples, &error), qPrintable(error));
        QVERIFY(KeptRecordings::keep(recording, Language::english, QDateTime::currentDateTime(), QUuid::createUuid()));
        // Removes the original so that only the kept copy remains.
        QVERIFY(QFile::remove(recording));

        FakeTaskbarPresence taskbar;
        FakeAudioInputList inputs;
        AppState state(taskbar, inputs);
        auto engine = std::make_shared<TranscriptionEngine>(
            std::make_shared<WhisperSpeechEngine>(), std::make_shared<FakeModelHub>());
        auto history = std::make_shared<HistoryStore>();
        // Drops records left by the earlier test, which would otherwise join the compared texts.
        history->clearAll();
        state.setTranscriptionEngine(engine);
        state.setHistoryStore(history);
        const TaskHandle load
            = TaskHandle::start([&state](CancellationToken) { return state.loadModel(WhisperModelSize::tiny, false); });
        QTRY_VERIFY_WITH_TIMEOUT(load.isFinished(), 60000);
        QVERIFY2(engine->isReady(), qPrintable(engine->loadErrorText()));

        const TaskHandle recovery = TaskHandle::start([&state](CancellationToken) -> QCoro::Task<> {
            auto transcription = state.transcribeKeptRecordings();
            co_await transcription;
        });
        QTRY_VERIFY_WITH_TIMEOUT(recovery.isFinished(), 60000);
        QStringList texts;
        for (const TranscriptionRecord &record : history->records())
            texts << record.text;
        // An empty expected string means no record at all for the random-bytes row.
        QCOMPARE(texts.join(QLatin1Char('\n')), recorded);
        // The copy goes in both rows: after its words are stored, or when no audio was found.
        QVERIFY(KeptRecordings::list().isEmpty());
    }
};

QUILLVANE_TEST_MAIN(TestDictationSession)
#include "test_dictation_session.moc"
