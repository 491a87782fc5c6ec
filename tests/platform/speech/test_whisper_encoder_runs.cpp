#include "TestMain.h"

#include "RandomWhisperModel.h"
#include "TestAudio.h"
#include "platform/speech/WhisperSpeechEngine.h"

#include <QMutex>
#include <QRegularExpression>

#include <whisper.h>

#include <memory>

namespace {

// whisper.cpp's log, kept for the test that reads it.
class WhisperLog
{
public:
    static void capture()
    {
        clear();
        whisper_log_set(
            [](ggml_log_level, const char *text, void *) {
                QMutexLocker locker(&mutex());
                buffer() += QString::fromUtf8(text);
            },
            nullptr);
    }
    static void clear()
    {
        QMutexLocker locker(&mutex());
        buffer().clear();
    }
    static QString text()
    {
        QMutexLocker locker(&mutex());
        return buffer();
    }
    // The language of the "auto-detected language" line; empty when nothing was detected.
    static QString detectedLanguage()
    {
        static const QRegularExpression line(QStringLiteral("auto-detected language: (\\w+)"));
        return line.match(text()).captured(1);
    }

private:
    static QMutex &mutex()
    {
        static QMutex instance;
        return instance;
    }
    static QString &buffer()
    {
        static QString instance;
        return instance;
    }
};

struct ContextDeleter
{
    void operator()(whisper_context *context) const { whisper_free(context); }
};
using Context = std::unique_ptr<whisper_context, ContextDeleter>;

QString modelFile(bool englishOnly, const QString &language)
{
    RandomWhisperModel::Options options;
    options.shape = RandomWhisperModel::Shape::micro;
    options.englishOnly = englishOnly;
    options.language = language;
    return RandomWhisperModel::sharedFile(options);
}

Context load(const QString &path)
{
    whisper_context_params params = whisper_context_default_params();
    params.use_gpu = false;
    return Context(whisper_init_from_file_with_params(QFile::encodeName(path).constData(), params));
}

// What one decoding produced, down to the probability of every token: equal decodings had the
// same prompt and the same encoder output.
struct Decoding
{
    int status = 0;
    QString language;
    QStringList text;
    QList<int> tokens;
    QList<float> probabilities;
    int encoderRuns = 0;
    float encodeMilliseconds = 0;

    bool sameAs(const Decoding &other) const
    {
        return text == other.text && tokens == other.tokens && probabilities == other.probabilities;
    }
};

// Decodes on the context's own state, whose timings whisper.cpp reports.
Decoding decode(whisper_context *context, const std::vector<float> &samples, const char *language,
    whisper_full_params params = whisper_full_default_params(WHISPER_SAMPLING_GREEDY))
{
    params.n_threads = 2;
    params.language = language;
    params.no_timestamps = true;
    params.print_progress = false;
    params.print_realtime = false;
    whisper_reset_timings(context);
    WhisperLog::clear();
    Decoding decoding;
    decoding.status = whisper_full(context, params, samples.data(), int(samples.size()));
    decoding.encodeMilliseconds = whisper_get_timings(context)->encode_ms;
    whisper_print_timings(context);
    static const QRegularExpression runs(QStringLiteral("encode time =\\s*[0-9.]+ ms /\\s*(\\d+) runs"));
    decoding.encoderRuns = runs.match(WhisperLog::text()).captured(1).toInt();
    if (decoding.status != 0)
        return decoding;
    decoding.language = QString::fromLatin1(whisper_lang_str(whisper_full_lang_id(context)));
    for (int segment = 0; segment < whisper_full_n_segments(context); ++segment) {
        decoding.text << QString::fromUtf8(whisper_full_get_segment_text(context, segment));
        for (int token = 0; token < whisper_full_n_tokens(context, segment); ++token) {
            decoding.tokens << whisper_full_get_token_id(context, segment, token);
            decoding.probabilities << whisper_full_get_token_p(context, segment, token);
        }
    }
    return decoding;
}

} // namespace

// How often whisper.cpp's encoder runs for one transcription, which is most of its cost: once
// per 30 s window, also when the spoken language is detected first, and never to the end once
// the transcription has been cancelled.
class TestWhisperEncoderRuns : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { WhisperLog::capture(); }

    // The decoding after a detection reuses the detection's encoding of the first window: it
    // gives exactly what decoding with the detected language given from the start gives.
    void detectionSharesTheFirstWindowsEncoding_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<int>("windows");
        QTest::newRow("one window") << 10.0 << 1;
        QTest::newRow("two windows") << 40.0 << 2;
    }

    void detectionSharesTheFirstWindowsEncoding()
    {
        QFETCH(double, seconds);
        QFETCH(int, windows);
        Context context = load(modelFile(false, QStringLiteral("de")));
        QVERIFY(context);
        const std::vector<float> audio = TestAudio::tone(seconds);

        const Decoding detected = decode(context.get(), audio, "auto");
        QCOMPARE(detected.status, 0);
        QCOMPARE(detected.language, QStringLiteral("de"));
        QVERIFY(!detected.tokens.isEmpty());
        QCOMPARE(detected.encoderRuns, windows);

        const Decoding german = decode(context.get(), audio, "de");
        QCOMPARE(german.encoderRuns, windows);
        QVERIFY(detected.sameAs(german));
        // The comparison sees what the decoder was given: another language decodes otherwise.
        const Decoding english = decode(context.get(), audio, "en");
        QCOMPARE(english.text, german.text);
        QVERIFY(!english.sameAs(german));
    }

    // An abort requested once an encoder run has begun stops that run midway: no encoder run
    // is completed.
    void abortStopsTheEncoderMidway_data()
    {
        QTest::addColumn<QByteArray>("language");
        QTest::newRow("detecting") << QByteArray("auto");
        QTest::newRow("given") << QByteArray("de");
    }

    void abortStopsTheEncoderMidway()
    {
        QFETCH(QByteArray, language);
        Context context = load(modelFile(false, QStringLiteral("de")));
        QVERIFY(context);
        bool aborting = false;
        whisper_full_params params = whisper_full_default_params(WHISPER_SAMPLING_GREEDY);
        params.encoder_begin_callback = [](whisper_context *, whisper_state *, void *data) {
            *static_cast<bool *>(data) = true;
            return true;
        };
        params.encoder_begin_callback_user_data = &aborting;
        params.abort_callback = [](void *data) { return *static_cast<bool *>(data); };
        params.abort_callback_user_data = &aborting;

        const Decoding decoding = decode(context.get(), TestAudio::tone(10.0), language.constData(), params);
        QVERIFY(aborting);
        QVERIFY(decoding.status != 0);
        QCOMPARE(decoding.encodeMilliseconds, 0.0f);
    }

    // Through the engine: English on a multilingual model detects the spoken language and
    // still encodes each window once; an English-only model and another language detect nothing.
    void engineEncodesEachWindowOnce_data()
    {
        QTest::addColumn<bool>("englishOnly");
        // The language the engine is given; none when English is selected.
        QTest::addColumn<QString>("given");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<int>("encoderRuns");
        QTest::addColumn<QString>("detected");
        QTest::newRow("English on a multilingual model") << false << QString() << 10.0 << 1 << QStringLiteral("de");
        QTest::newRow("two windows") << false << QString() << 40.0 << 2 << QStringLiteral("de");
        QTest::newRow("English-only model") << true << QString() << 10.0 << 1 << QString();
        QTest::newRow("German selected") << false << QStringLiteral("de") << 10.0 << 1 << QString();
    }

    void engineEncodesEachWindowOnce()
    {
        QFETCH(bool, englishOnly);
        QFETCH(QString, given);
        QFETCH(double, seconds);
        QFETCH(int, encoderRuns);
        QFETCH(QString, detected);
        WhisperSpeechEngine engine;
        QFuture<Result<std::shared_ptr<SpeechModel>>> loading
            = engine.loadModel(modelFile(englishOnly, QStringLiteral("de")));
        loading.waitForFinished();
        QVERIFY2(loading.result().ok(), qPrintable(loading.result().error()));
        const std::shared_ptr<SpeechModel> model = loading.result().value();

        DecodingOptions options;
        options.language = given;
        options.threads = 2;
        WhisperLog::clear();
        const quint64 before = engine.encoderRuns();
        QFuture<Result<QStringList>> transcribing = model->transcribe(TestAudio::tone(seconds), options, {});
        transcribing.waitForFinished();
        QVERIFY2(transcribing.result().ok(), qPrintable(transcribing.result().error()));
        // The phrase, from the first window (a later window's prompt carries the earlier text,
        // which moves the planted words).
        QCOMPARE(transcribing.result().value().value(0).trimmed(), QStringLiteral("hello world"));
        QCOMPARE(WhisperLog::detectedLanguage(), detected);
        QCOMPARE(int(engine.encoderRuns() - before), encoderRuns);
    }
};

QUILLVANE_TEST_MAIN(TestWhisperEncoderRuns)
#include "test_whisper_encoder_runs.moc"
