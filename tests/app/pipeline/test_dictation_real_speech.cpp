#include "TestMain.h"

#include "RealDictation.h"

#include "RealWhisperModel.h"
#include "SpokenSentences.h"
#include "WordErrorRate.h"

#include "platform/settings/SettingsStore.h"
#include "services/transcription/ModelFolders.h"
#include "services/transcription/ModelRepository.h"

#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <whisper.h>

using namespace std::chrono_literals;

// Dictations of spoken sentences through the real parts: the recorder on the session's virtual
// microphone, the real tiny.en Whisper model, the history store. The words must survive the
// whole audio path (capture format, channel mix, resampling, gain, the language given to the
// engine), in the live preview and in the final text. The pipeline's own delays run on the
// manual clock; the audio and the engine run in real time.
class TestDictationRealSpeech : public QObject
{
    Q_OBJECT

    QTemporaryDir m_audioDir;
    QStringList m_files;

    // The application state with the real recorder, engine and history, the model loaded.
    using Fixture = RealDictation;

private Q_SLOTS:
    void initTestCase()
    {
        QUILLVANE_REQUIRE(SessionFeature::soundServer);
        QUILLVANE_REQUIRE_REAL_MODEL();
        whisper_log_set([](ggml_log_level, const char *, void *) {}, nullptr);
        const WhisperModelSize size = WhisperModelSize::tiny;
        QString error;
        QVERIFY2(RealWhisperModel::installAt(ModelFolders::variantFolder(ModelFolders::downloadLocation(), size)
                         + QLatin1Char('/') + ModelRepository::fileName(size),
                     &error),
            qPrintable(error));
        m_files = SpokenSentences::speakAll(m_audioDir.path(), &error);
        QVERIFY2(!m_files.isEmpty(), qPrintable(error));
    }

    void init() { SettingsStore::clear(); }

    void spokenSentencesReachThePreviewAndTheHistory()
    {
        const QStringList &files = m_files;
        const QStringList sentences = SpokenSentences::texts();
        Fixture f;
        QVERIFY(f.load());
        ManualClock &clock = f.clock;
        AppState &state = f.state;
        const std::shared_ptr<HistoryStore> &history = f.history;

        // Three sentences of different length and kind, one dictation each.
        WordErrorRate finalErrors, liveErrors;
        for (const int index : {1, 2, 5}) {
            const QString &said = sentences.at(index);
            state.startRecording();
            QVERIFY2(state.isRecording(), qPrintable(state.lastError().value_or(QString())));
            QCOMPARE(
                QProcess::execute(QStringLiteral("paplay"),
                    {QStringLiteral("--device=") + qEnvironmentVariable("QUILLVANE_TEST_SPEAKER"), files.at(index)}),
                0);
            QVERIFY(f.waitForCaptureToCatchUp());

            // The first live pass is due 2 s after the start; its window holds the whole sentence.
            clock.advance(2s);
            QTRY_VERIFY_WITH_TIMEOUT(!state.previousWindowResult().isEmpty(), 180000);
            const QString live = state.previousWindowResult();

            const qsizetype recordsBefore = history->records().size();
            state.stopRecording();
            QTRY_VERIFY_WITH_TIMEOUT(!state.isTranscribing(), 180000);
            QVERIFY2(!state.lastError(), qPrintable(state.lastError().value_or(QString())));
            const QString final = state.lastTranscribedText();
            QCOMPARE(history->records().size(), recordsBefore + 1);
            QCOMPARE(history->records().first().text, final);

            const int liveWrong = liveErrors.add(said, live);
            const int finalWrong = finalErrors.add(said, final);
            qInfo("said \"%s\"\n  live  %d errors: \"%s\"\n  final %d errors: \"%s\"", qPrintable(said), liveWrong,
                qPrintable(live), finalWrong, qPrintable(final));
            clock.advance(3s); // the result has been shown
            QVERIFY(!state.isDoneShowingResult());
        }
        qInfo("word error rate: live %.1f %%, final %.1f %% of %d words", liveErrors.rate() * 100,
            finalErrors.rate() * 100, finalErrors.words());
        QVERIFY2(
            liveErrors.rate() <= 0.2, qPrintable(QStringLiteral("live word error rate %1").arg(liveErrors.rate())));
        QVERIFY2(
            finalErrors.rate() <= 0.2, qPrintable(QStringLiteral("final word error rate %1").arg(finalErrors.rate())));
    }

    // A muted microphone types nothing and keeps no record, and says so; speech played far below
    // full volume still comes through.
    void mutedMicrophoneTypesNothingAndQuietSpeechStillWorks()
    {
        const QStringList &files = m_files;
        Fixture f;
        QVERIFY(f.load());
        AppState &state = f.state;
        const std::shared_ptr<AudioRecorder> &recorder = f.recorder;
        const std::shared_ptr<HistoryStore> &history = f.history;

        const auto mute = [](bool muted) {
            return QProcess::execute(QStringLiteral("pactl"),
                       {QStringLiteral("set-source-mute"), QStringLiteral("quillvane_mic"),
                           muted ? QStringLiteral("1") : QStringLiteral("0")})
                == 0;
        };
        const auto unmute = qScopeGuard([&mute] { mute(false); });
        QVERIFY(mute(true));
        for (const qsizetype samples : {qsizetype(16000), qsizetype(48000)}) {
            state.startRecording();
            QVERIFY2(state.isRecording(), qPrintable(state.lastError().value_or(QString())));
            // Spoken into a muted microphone.
            QProcess::execute(QStringLiteral("paplay"),
                {QStringLiteral("--device=") + qEnvironmentVariable("QUILLVANE_TEST_SPEAKER"), files.at(1)});
            QTRY_VERIFY_WITH_TIMEOUT(recorder->liveAudioBufferCopy().size() >= size_t(samples), 10000);
            state.stopRecording();
            QTRY_VERIFY_WITH_TIMEOUT(!state.isTranscribing(), 180000);
            QCOMPARE(state.lastError(), QStringLiteral("No speech was heard. Nothing was typed."));
            QVERIFY(!state.isDoneShowingResult());
            QVERIFY(history->records().isEmpty());
        }

        QVERIFY(mute(false));
        const QString said = SpokenSentences::texts().at(1);
        state.startRecording();
        QVERIFY(state.isRecording());
        // About -30 dB (the volume scale is cubic): a microphone turned far down.
        QCOMPARE(QProcess::execute(QStringLiteral("paplay"),
                     {QStringLiteral("--volume=20724"),
                         QStringLiteral("--device=") + qEnvironmentVariable("QUILLVANE_TEST_SPEAKER"), files.at(1)}),
            0);
        QVERIFY(f.waitForCaptureToCatchUp());
        state.stopRecording();
        QTRY_VERIFY_WITH_TIMEOUT(!state.isTranscribing(), 180000);
        QVERIFY2(!state.lastError(), qPrintable(state.lastError().value_or(QString())));
        WordErrorRate errors;
        errors.add(said, state.lastTranscribedText());
        qInfo("quiet: \"%s\"", qPrintable(state.lastTranscribedText()));
        QVERIFY2(errors.rate() <= 0.3, qPrintable(state.lastTranscribedText()));
        QCOMPARE(history->records().size(), 1);
    }
};

// Loading, then three dictations of a live and a final pass each, every wait up to its own limit.
QUILLVANE_TEST_MAIN_WITH_FUNCTION_TIMEOUT(TestDictationRealSpeech, 60 + 3 * (20 + 2 * 180))
#include "test_dictation_real_speech.moc"
