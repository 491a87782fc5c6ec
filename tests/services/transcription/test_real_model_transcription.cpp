#include "TestMain.h"

#include "RealWhisperModel.h"
#include "SpokenSentences.h"
#include "WordErrorRate.h"
#include "platform/modelhub/FakeModelHub.h"
#include "platform/speech/WhisperSpeechEngine.h"
#include "services/transcription/ModelFolders.h"
#include "services/transcription/ModelRepository.h"
#include "services/transcription/TranscriptionEngine.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <whisper.h>

// Real Whisper weights (the English-only tiny model, installed as the tiny size) on sentences
// spoken by espeak-ng: the words must come through the whole file path (WAV reading, format,
// sample rate, language, trimming), not merely some text.
class TestRealModelTranscription : public QObject
{
    Q_OBJECT

    QTemporaryDir m_audio;
    QStringList m_files;
    std::unique_ptr<TranscriptionEngine> m_engine;

private Q_SLOTS:
    void initTestCase()
    {
        QUILLVANE_REQUIRE_REAL_MODEL();
        whisper_log_set([](ggml_log_level, const char *, void *) {}, nullptr);
        QString error;
        m_files = SpokenSentences::speakAll(m_audio.path(), &error);
        QVERIFY2(!m_files.isEmpty(), qPrintable(error));

        const WhisperModelSize size = WhisperModelSize::tiny;
        QVERIFY2(RealWhisperModel::installAt(ModelFolders::variantFolder(ModelFolders::downloadLocation(), size)
                         + QLatin1Char('/') + ModelRepository::fileName(size),
                     &error),
            qPrintable(error));
        m_engine = std::make_unique<TranscriptionEngine>(
            std::make_shared<WhisperSpeechEngine>(), std::make_shared<FakeModelHub>());
        TranscriptionEngine *engine = m_engine.get();
        const TaskHandle load = TaskHandle::start([engine, size](CancellationToken) -> QCoro::Task<> {
            auto loading = engine->loadModel(size);
            co_await loading;
        });
        QVERIFY(QTest::qWaitFor([&] { return load.isFinished(); }, 60000));
        QVERIFY2(m_engine->isReady(), qPrintable(m_engine->loadErrorText()));
    }

    void cleanupTestCase() { m_engine.reset(); }

    void spokenSentencesAreTranscribedFromTheirFiles()
    {
        const QStringList sentences = SpokenSentences::texts();
        WordErrorRate total;
        for (qsizetype i = 0; i < sentences.size(); ++i) {
            std::optional<Result<QString>> text;
            TranscriptionEngine *engine = m_engine.get();
            const QString path = m_files.at(i);
            QElapsedTimer timer;
            timer.start();
            const TaskHandle task = TaskHandle::start([engine, path, &text](CancellationToken) -> QCoro::Task<> {
                auto transcribing = engine->transcribeFile(path, Language::english);
                text = co_await transcribing;
            });
            // A second of work on an idle machine; many times that when every core is busy.
            QVERIFY(QTest::qWaitFor([&] { return task.isFinished(); }, 180000));
            QVERIFY(text.has_value());
            QVERIFY2(text->ok(), qPrintable(text->error()));
            const int errors = total.add(sentences.at(i), text->value());
            qInfo("%d/%lld word errors, %lld ms: \"%s\"", errors,
                static_cast<long long>(WordErrorRate::words(sentences.at(i)).size()),
                static_cast<long long>(timer.elapsed()), qPrintable(text->value()));
        }
        qInfo("word error rate %.1f %% (%d of %d words)", total.rate() * 100, total.errors(), total.words());
        QVERIFY2(total.rate() <= 0.2, qPrintable(QStringLiteral("word error rate %1").arg(total.rate())));
    }
};

// Eight sentences, each allowed its own wait: a busy machine stretches a second's work to minutes.
QUILLVANE_TEST_MAIN_WITH_FUNCTION_TIMEOUT(TestRealModelTranscription, 8 * 180)
#include "test_real_model_transcription.moc"
