#include "TestMain.h"

#include "RealWhisperModel.h"
#include "SpokenSentences.h"
#include "TestAudio.h"
#include "WordErrorRate.h"
#include "platform/modelhub/FakeModelHub.h"
#include "platform/speech/AudioFileReader.h"
#include "platform/speech/SpeechPresence.h"
#include "platform/speech/WhisperSpeechEngine.h"
#include "services/transcription/DecodingSettings.h"
#include "services/transcription/ModelFolders.h"
#include "services/transcription/ModelRepository.h"
#include "services/transcription/TranscriptionEngine.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <whisper.h>

#include <bit>
#include <cmath>
#include <limits>
#include <numbers>
#include <random>

// Real Whisper weights (the English-only tiny model, installed as the tiny size) on sentences
// spoken by espeak-ng: the words must come through the whole file path (WAV reading, format,
// sample rate, language, trimming), not merely some text.
class TestRealModelTranscription : public QObject
{
    Q_OBJECT

    QTemporaryDir m_audio;
    QStringList m_files;
    std::unique_ptr<TranscriptionEngine> m_engine;

    // The text of the file at `path`, or nothing when the transcription did not end in time. A
    // second of work on an idle machine; many times that when every core is busy.
    std::optional<Result<QString>> transcribe(const QString &path)
    {
        std::optional<Result<QString>> text;
        TranscriptionEngine *engine = m_engine.get();
        const TaskHandle task = TaskHandle::start([engine, path, &text](CancellationToken) -> QCoro::Task<> {
            auto transcribing = engine->transcribeFile(path, Language::english);
            text = co_await transcribing;
        });
        QTest::qWaitFor([&] { return task.isFinished(); }, 180000);
        return text;
    }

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
            QElapsedTimer timer;
            timer.start();
            const std::optional<Result<QString>> text = transcribe(m_files.at(i));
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

    // A muted or silent microphone gives no words (Whisper alone hears "you" in silence), while
    // speech recorded far below full scale still comes through.
    void silenceGivesNoWordsAndQuietSpeechStill_data()
    {
        QTest::addColumn<int>("sentence"); // -1: no speech at all
        QTest::addColumn<float>("scale");
        QTest::addColumn<double>("noise"); // RMS of white noise added
        QTest::addColumn<double>("seconds");
        QTest::newRow("muted 1 s") << -1 << 0.0f << 0.0 << 1.0;
        QTest::newRow("muted 3 s") << -1 << 0.0f << 0.0 << 3.0;
        QTest::newRow("muted 8 s") << -1 << 0.0f << 0.0 << 8.0;
        QTest::newRow("faint hiss 3 s") << -1 << 0.0f << 0.0003 << 3.0;
        QTest::newRow("room noise 3 s") << -1 << 0.0f << 0.003 << 3.0;
        QTest::newRow("speech at -26 dB") << 1 << 0.05f << 0.0 << 0.0;
        QTest::newRow("speech at -34 dB with noise") << 3 << 0.02f << 0.0003 << 0.0;
    }
    void silenceGivesNoWordsAndQuietSpeechStill()
    {
        QFETCH(int, sentence);
        QFETCH(float, scale);
        QFETCH(double, noise);
        QFETCH(double, seconds);
        std::vector<float> audio;
        if (sentence >= 0) {
            const Result<std::vector<float>> spoken = AudioFileReader::readMono16k(m_files.at(sentence));
            QVERIFY2(spoken.ok(), qPrintable(spoken.error()));
            audio = spoken.value();
            for (float &sample : audio)
                sample *= scale;
        } else {
            audio.assign(size_t(seconds * TestAudio::sampleRate), 0.0f);
        }
        std::mt19937 random(7);
        std::normal_distribution<float> hiss(0.0f, float(noise));
        if (noise > 0)
            for (float &sample : audio)
                sample += hiss(random);
        const QString path
            = m_audio.filePath(QStringLiteral("%1.wav").arg(QString::fromLatin1(QTest::currentDataTag())));
        QString error;
        QVERIFY2(TestAudio::writeWav(path, audio, &error), qPrintable(error));

        const std::optional<Result<QString>> text = transcribe(path);
        QVERIFY(text.has_value());
        QVERIFY2(text->ok(), qPrintable(text->error()));
        qInfo("\"%s\"", qPrintable(text->value()));
        if (sentence < 0) {
            QCOMPARE(text->value(), QString());
        } else {
            WordErrorRate errors;
            errors.add(SpokenSentences::texts().at(sentence), text->value());
            QVERIFY2(errors.rate() <= 0.3, qPrintable(text->value()));
        }
    }

    // A recording file whose samples are no audio (random bytes behind a valid header, as a damaged
    // copy holds) gives no words; a few such samples inside speech leave the speech's words.
    void samplesThatAreNoAudioGiveNoWords_data()
    {
        QTest::addColumn<int>("sentence"); // -1: nothing but random bytes
        QTest::newRow("random bytes") << -1;
        QTest::newRow("speech with damaged samples") << 1;
    }
    void samplesThatAreNoAudioGiveNoWords()
    {
        QFETCH(int, sentence);
        std::mt19937 random(5);
        std::vector<float> audio;
        if (sentence < 0) {
            audio.resize(size_t(4 * TestAudio::sampleRate));
            std::uniform_int_distribution<quint32> bits;
            for (float &sample : audio)
                sample = std::bit_cast<float>(bits(random));
        } else {
            const Result<std::vector<float>> spoken = AudioFileReader::readMono16k(m_files.at(sentence));
            QVERIFY2(spoken.ok(), qPrintable(spoken.error()));
            audio = spoken.value();
            const float damaged[] {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                -std::numeric_limits<float>::infinity(), 3e38f, -1e9f};
            std::uniform_int_distribution<size_t> position(0, audio.size() - 1);
            for (const float value : damaged)
                audio[position(random)] = value;
        }
        const QString path
            = m_audio.filePath(QStringLiteral("%1.wav").arg(QString::fromLatin1(QTest::currentDataTag())));
        QString error;
        QVERIFY2(TestAudio::writeWav(path, audio, &error), qPrintable(error));

        const std::optional<Result<QString>> text = transcribe(path);
        QVERIFY(text.has_value());
        QVERIFY2(text->ok(), qPrintable(text->error()));
        qInfo("\"%s\"", qPrintable(text->value()));
        if (sentence < 0) {
            QCOMPARE(text->value(), QString());
        } else {
            WordErrorRate errors;
            errors.add(SpokenSentences::texts().at(sentence), text->value());
            QVERIFY2(errors.rate() <= 0.3, qPrintable(text->value()));
        }
    }

    // Without timestamps, as the app decodes, the model's no-speech probability of each segment
    // is what the gate that leaves out no speech reads: high for noise and hum, low for speech,
    // whatever the state decoded before. The gate would drop any words made up from the noise.
    void noSpeechIsRatedWithoutTimestamps()
    {
        whisper_context_params contextParams = whisper_context_default_params();
        contextParams.use_gpu = false;
        whisper_context *context = whisper_init_from_file_with_params(
            QFile::encodeName(RealWhisperModel::file()).constData(), contextParams);
        QVERIFY(context);
        whisper_state *state = whisper_init_state(context);
        const auto release = qScopeGuard([&] {
            whisper_free_state(state);
            whisper_free(context);
        });
        // The app's final pass with English on the English-only model.
        const DecodingOptions options
            = DecodingSettings::forPass(DecodingSettings::Pass::file, Language::english, true);
        QVERIFY(options.withoutTimestamps);
        // The probability of each segment of `samples`, decoded by one state in turn.
        const auto probabilities = [&](std::vector<float> samples) {
            whisper_full_params params = whisper_full_default_params(WHISPER_SAMPLING_GREEDY);
            params.n_threads = 2;
            params.language = "en";
            params.no_timestamps = options.withoutTimestamps;
            params.suppress_blank = options.suppressBlank;
            params.print_progress = false;
            // whisper.cpp's own no-speech test would leave some noise without a segment to read.
            params.no_speech_thold = 1.0f;
            std::vector<std::pair<float, QString>> segments;
            if (whisper_full_with_state(context, state, params, samples.data(), int(samples.size())) != 0)
                return segments;
            for (int i = 0; i < whisper_full_n_segments_from_state(state); ++i)
                segments.emplace_back(whisper_full_get_segment_no_speech_prob_from_state(state, i),
                    QString::fromUtf8(whisper_full_get_segment_text_from_state(state, i)));
            return segments;
        };

        std::mt19937 random(11);
        std::normal_distribution<float> white(0.0f, 1.0f);
        const size_t threeSeconds = 3 * TestAudio::sampleRate;
        std::vector<float> hiss(threeSeconds);
        for (float &sample : hiss)
            sample = 0.003f * white(random);
        std::vector<float> hum(threeSeconds);
        for (size_t i = 0; i < hum.size(); ++i)
            hum[i] = 0.05f * float(std::sin(2 * std::numbers::pi * 60.0 * double(i) / TestAudio::sampleRate));
        std::vector<float> rumble(threeSeconds);
        float level = 0.0f;
        for (float &sample : rumble) {
            level = 0.98f * level + 0.02f * white(random);
            sample = 0.3f * level;
        }
        struct Noise
        {
            const char *name;
            std::vector<float> samples;
            // Faint hiss reads above the decoding's no-speech threshold, which whisper.cpp's own
            // test uses; hum and rumble read above the gate's limit too.
            float above;
        };
        const QList<Noise> noises {{"hiss", hiss, float(options.noSpeechThreshold)},
            {"hum", hum, SpeechPresence::noSpeechLimit}, {"rumble", rumble, SpeechPresence::noSpeechLimit}};

        for (int round = 0; round < 2; ++round) {
            for (const qsizetype sentence : {qsizetype(0), qsizetype(3)}) {
                const Result<std::vector<float>> spoken = AudioFileReader::readMono16k(m_files.at(sentence));
                QVERIFY2(spoken.ok(), qPrintable(spoken.error()));
                const auto segments = probabilities(spoken.value());
                QVERIFY(!segments.empty());
                for (const auto &[probability, text] : segments) {
                    qInfo("speech %lld: %.3f \"%s\"", static_cast<long long>(sentence), probability, qPrintable(text));
                    QVERIFY2(probability < 0.5f, qPrintable(text));
                    QVERIFY(SpeechPresence::isSpeech(probability, text));
                }
            }
            for (const Noise &noise : noises) {
                const auto segments = probabilities(noise.samples);
                QVERIFY2(!segments.empty(), noise.name);
                for (const auto &[probability, text] : segments) {
                    qInfo("%s: %.3f \"%s\"", noise.name, probability, qPrintable(text));
                    QVERIFY2(probability > noise.above, noise.name);
                    if (noise.above >= SpeechPresence::noSpeechLimit)
                        QVERIFY(!SpeechPresence::isSpeech(probability, QStringLiteral("Thank you.")));
                }
            }
        }
    }
};

// Eight sentences, each allowed its own wait: a busy machine stretches a second's work to minutes.
QUILLVANE_TEST_MAIN_WITH_FUNCTION_TIMEOUT(TestRealModelTranscription, 8 * 180)
#include "test_real_model_transcription.moc"
