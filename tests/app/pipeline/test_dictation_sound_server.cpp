#include "TestMain.h"
#include "TinyTestModel.h"

#include "RealDictation.h"
#include "TestSoundServer.h"

#include "RandomWhisperModel.h"
#include "TestAudio.h"

#include "platform/settings/SettingsStore.h"
#include "services/transcription/ModelFolders.h"
#include "services/transcription/ModelRepository.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <thread>

using namespace std::chrono_literals;

namespace {

const QString phrase = QStringLiteral("the words so far");

} // namespace

// Dictations through the real recorder and a generated Whisper model while the session's sound
// server goes away, comes back late or hangs. The pipeline's own delays run on the manual clock;
// the audio and the engine run in real time.
class TestDictationSoundServer : public QObject
{
    Q_OBJECT

    struct Fixture : RealDictation
    {
        // Starts a dictation and waits until a second of sound has been captured.
        bool dictate()
        {
            state.startRecording();
            if (!state.isRecording())
                return false;
            QProcess player;
            player.start(QStringLiteral("paplay"),
                {QStringLiteral("--device=") + qEnvironmentVariable("QUILLVANE_TEST_SPEAKER"), speech});
            const bool captured
                = QTest::qWaitFor([this] { return recorder->liveAudioBufferCopy().size() >= 16000; }, 10000);
            player.waitForFinished(10000);
            return captured;
        }

        QTemporaryDir audio;
        QString speech = audio.filePath(QStringLiteral("speech.wav"));
    };

private Q_SLOTS:
    void initTestCase()
    {
        QUILLVANE_REQUIRE(SessionFeature::soundServer);
        QString error;
        QVERIFY2(installTinyTestModel(phrase, &error), qPrintable(error));
    }

    void init() { SettingsStore::clear(); }

    // With the sound server away for longer than a quick restart (also at the application's
    // start, before the server ran), a dictation fails at once with a reason; once the server is
    // back, the next dictation works without restarting the application.
    void dictationWorksAgainOnceTheSoundServerIsBack()
    {
        const auto restart = qScopeGuard([] { TestSoundServer::start(); });
        QVERIFY(TestSoundServer::kill());
        Fixture f;
        QString error;
        QVERIFY2(TestAudio::writeWav(f.speech, TestAudio::tone(2.0), &error), qPrintable(error));
        QVERIFY(f.load());

        f.state.startRecording();
        QVERIFY(!f.state.isRecording());
        QCOMPARE(f.state.lastError(), QStringLiteral("Failed to start recording: The sound server is not running."));
        QTest::qWait(3000);

        QVERIFY(TestSoundServer::start());
        QVERIFY2(f.dictate(), qPrintable(f.state.lastError().value_or(QString())));
        f.state.stopRecording();
        QTRY_VERIFY_WITH_TIMEOUT(!f.state.isTranscribing(), 30000);
        QVERIFY2(!f.state.lastError(), qPrintable(f.state.lastError().value_or(QString())));
        QCOMPARE(f.state.lastTranscribedText(), phrase);
        QCOMPARE(f.history->records().size(), 1);
    }

    // The sound server dies in the middle of a dictation: the overlay leaves its listening look at
    // once, and the words said until then are transcribed into the history, not typed, with a
    // notice that the recording stopped.
    void losingTheSoundServerStopsTheDictationAndKeepsTheWords()
    {
        const auto restart = qScopeGuard([] { TestSoundServer::start(); });
        Fixture f;
        QString error;
        QVERIFY2(TestAudio::writeWav(f.speech, TestAudio::tone(2.0), &error), qPrintable(error));
        QVERIFY(f.load());
        QVERIFY2(f.dictate(), qPrintable(f.state.lastError().value_or(QString())));

        QVERIFY(TestSoundServer::kill());
        QTRY_VERIFY_WITH_TIMEOUT(!f.state.isRecording(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!f.state.isTranscribing(), 30000);
        QCOMPARE(f.state.lastError(),
            QStringLiteral("Recording stopped: The connection to the sound server was lost. What you said until then "
                           "is in the history."));
        QVERIFY(!f.state.isDoneShowingResult());
        QCOMPARE(f.history->records().size(), 1);
        QCOMPARE(f.history->records().first().text, phrase);
    }

    // A sound server that hangs never blocks the interface: the start returns at once, and a few
    // seconds later the dictation ends as a failed start.
    void hangingSoundServerNeverBlocksTheStart()
    {
        Fixture f;
        QVERIFY(f.load());
        QVERIFY(TestSoundServer::pause());
        // Let go of the server in any case, also when a start blocks until the test gives up.
        std::thread release([] {
            std::this_thread::sleep_for(20s);
            TestSoundServer::resume();
        });
        const auto resume = qScopeGuard([&release] {
            TestSoundServer::resume();
            release.join();
        });

        QElapsedTimer timer;
        timer.start();
        f.state.startRecording();
        const qint64 startMs = timer.elapsed();
        qInfo("start took %lld ms", static_cast<long long>(startMs));
        QVERIFY2(startMs < 2000, qPrintable(QString::number(startMs)));
        QVERIFY(f.state.isRecording());
        QTRY_VERIFY_WITH_TIMEOUT(!f.state.isRecording(), 15000);
        QCOMPARE(f.state.lastError(), QStringLiteral("Failed to start recording: The sound server does not answer."));
        QVERIFY(!f.state.isTranscribing());
        QVERIFY(f.history->records().isEmpty());
    }
};

QUILLVANE_TEST_MAIN(TestDictationSoundServer)
#include "test_dictation_sound_server.moc"
