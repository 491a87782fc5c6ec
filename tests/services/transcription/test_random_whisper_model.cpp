/*
 * Checks that RandomWhisperModel writes model files that whisper.cpp loads and decodes. Each test
 * writes a file into a temporary folder and loads it through the Context wrapper, with the GPU
 * off. It then reads the model's dimensions, vocabulary, language output and probabilities back
 * through whisper.cpp's C API. Other tests check that equal seeds give byte-identical files and
 * different seeds do not, that an unwritable path fails with a reason, and that TestAudio can
 * produce speech when the synthesis tools exist.
 */
#include "TestMain.h"

#include "RandomWhisperModel.h"
#include "TestAudio.h"

#include <QFile>
#include <QTemporaryDir>

#include <whisper.h>

#include <cmath>
#include <memory>

namespace {

// Lets the unique_ptr free the context with whisper_free whenever a test function returns,
// including the early return of a failed QVERIFY.
struct ContextDeleter
{
    void operator()(whisper_context *context) const { whisper_free(context); }
};
using Context = std::unique_ptr<whisper_context, ContextDeleter>;

// Returns an empty Context when whisper.cpp refuses the file, which callers test with
// QVERIFY(context). QFile::encodeName turns the path into the local 8-bit form the C API takes,
// and use_gpu is off so every load runs on the CPU.
Context load(const QString &path)
{
    whisper_context_params params = whisper_context_default_params();
    params.use_gpu = false;
    return Context(whisper_init_from_file_with_params(QFile::encodeName(path).constData(), params));
}

} // namespace

// The generated models must be what whisper.cpp loads and runs: every later transcription
// test stands on them.
class TestRandomWhisperModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // An empty callback silences whisper.cpp's log output for the whole test case.
        whisper_log_set([](ggml_log_level, const char *, void *) {}, nullptr);
    }

    // Each row names a shape with the audio state width and audio layer count the loaded model
    // must report.
    void loadsWithTheRealShapes_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("layers");
        QTest::newRow("micro") << QStringLiteral("micro") << 64 << 1;
        QTest::newRow("tiny") << QStringLiteral("tiny") << 384 << 4;
    }

    // The file must report exactly the size the row asks for, plus the vocabulary size,
    // multilingual flag and 80 mel bands the test expects of every shape.
    void loadsWithTheRealShapes()
    {
        QFETCH(QString, shape);
        QFETCH(int, state);
        QFETCH(int, layers);
        QTemporaryDir dir;
        const QString path = dir.filePath(shape + QStringLiteral(".bin"));
        QString error;
        QVERIFY2(
            RandomWhisperModel::write(path, *RandomWhisperModel::shapeFromName(shape), 1, &error), qPrintable(error));
        Context context = load(path);
        QVERIFY(context);
        QCOMPARE(whisper_model_n_audio_state(context.get()), state);
        QCOMPARE(whisper_model_n_audio_layer(context.get()), layers);
        QCOMPARE(whisper_model_n_vocab(context.get()), 51865);
        QVERIFY(whisper_is_multilingual(context.get()));
        QCOMPARE(whisper_model_n_mels(context.get()), 80);
        // Token 220 must read back as a single space, so the written vocabulary is laid out where
        // whisper.cpp looks for it.
        QCOMPARE(QByteArray(whisper_token_to_str(context.get(), 220)), QByteArray(" "));
    }

    // Files a and b share seed 7, and c uses seed 8.
    void sameSeedGivesTheSameFile()
    {
        QTemporaryDir dir;
        const QString a = dir.filePath(QStringLiteral("a.bin")), b = dir.filePath(QStringLiteral("b.bin")),
                      c = dir.filePath(QStringLiteral("c.bin"));
        QVERIFY(RandomWhisperModel::write(a, RandomWhisperModel::Shape::micro, 7));
        QVERIFY(RandomWhisperModel::write(b, RandomWhisperModel::Shape::micro, 7));
        QVERIFY(RandomWhisperModel::write(c, RandomWhisperModel::Shape::micro, 8));
        QFile fa(a), fb(b), fc(c);
        // All three files must open before any is read, so a failed open cannot pass as equal
        // empty contents.
        QVERIFY(fa.open(QIODevice::ReadOnly) && fb.open(QIODevice::ReadOnly) && fc.open(QIODevice::ReadOnly));
        const QByteArray bytesA = fa.readAll();
        QCOMPARE(bytesA, fb.readAll());
        // A different seed must change the bytes, or the seed would be ignored.
        QVERIFY(bytesA != fc.readAll());
    }

    void unwritablePathReportsAReason()
    {
        QString error;
        // The folder does not exist, so the write must fail and fill the error text rather than
        // leave it empty.
        QVERIFY(!RandomWhisperModel::write(
            QStringLiteral("/nonexistent-folder/model.bin"), RandomWhisperModel::Shape::micro, 1, &error));
        QVERIFY(!error.isEmpty());
    }

    // A whole decode through the real engine: no error, every probability is a number (random
    // weights that overflow would give NaN), English is detected and the model says its phrase
    // without a temperature fallback.
    void transcribesItsPhrase_data()
    {
        QTest::addColumn<QStringList>("phrase");
        QTest::addColumn<QString>("language");
        QTest::addColumn<RandomWhisperModel::Shape>("shape");
        const QStringList hello {QStringLiteral("hello"), QStringLiteral("world")};
        QTest::newRow("default, detected") << hello << QStringLiteral("auto") << RandomWhisperModel::Shape::micro;
        QTest::newRow("five words, german") << QStringList {QStringLiteral("one"), QStringLiteral("two"),
            QStringLiteral("three"), QStringLiteral("four"), QStringLiteral("five")}
                                            << QStringLiteral("de") << RandomWhisperModel::Shape::micro;
        QTest::newRow("tiny shape") << hello << QStringLiteral("auto") << RandomWhisperModel::Shape::tiny;
    }

    void transcribesItsPhrase()
    {
        QFETCH(QStringList, phrase);
        QFETCH(QString, language);
        QFETCH(RandomWhisperModel::Shape, shape);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("model.bin"));
        RandomWhisperModel::Options options;
        options.phrase = phrase;
        options.shape = shape;
        QVERIFY(RandomWhisperModel::write(path, options));
        Context context = load(path);
        QVERIFY(context);

        // The audio is only a two-second tone; the expected words come from the phrase built into
        // the model, not from the sound.
        const std::vector<float> samples = TestAudio::tone(2.0);
        whisper_full_params params = whisper_full_default_params(WHISPER_SAMPLING_GREEDY);
        params.n_threads = 2;
        params.print_progress = false;
        params.print_realtime = false;
        params.print_timestamps = false;
        params.no_timestamps = true;
        // code holds the bytes that params.language points into, so it must outlive the
        // whisper_full call.
        const QByteArray code = language.toLatin1();
        params.language = code.constData();
        QCOMPARE(whisper_full(context.get(), params, samples.data(), int(samples.size())), 0);

        QString text;
        // Every token of every segment must have a finite probability; random weights that
        // overflow would show up here as NaN.
        for (int s = 0; s < whisper_full_n_segments(context.get()); ++s) {
            text += QString::fromUtf8(whisper_full_get_segment_text(context.get(), s));
            for (int t = 0; t < whisper_full_n_tokens(context.get(), s); ++t)
                QVERIFY(std::isfinite(whisper_full_get_token_p(context.get(), s, t)));
        }
        QCOMPARE(text.trimmed(), phrase.join(QLatin1Char(' ')));
        // "auto" must detect English; any other row must keep the language it passed in.
        QCOMPARE(whisper_full_lang_id(context.get()),
            language == QStringLiteral("auto") ? whisper_lang_id("en") : whisper_lang_id(code.constData()));
        const whisper_timings *timings = whisper_get_timings(context.get());
        QVERIFY(timings);

        // One slot for each language id from 0 to whisper_lang_max_id().
        std::vector<float> languages(size_t(whisper_lang_max_id() + 1));
        // whisper_lang_auto_detect reads the mel spectrogram, so it is computed from the same
        // samples first, with 2 threads.
        QCOMPARE(whisper_pcm_to_mel(context.get(), samples.data(), int(samples.size()), 2), 0);
        QCOMPARE(whisper_lang_auto_detect(context.get(), 0, 2, languages.data()), whisper_lang_id("en"));
        double sum = 0;
        for (const float probability : languages) {
            QVERIFY(std::isfinite(probability));
            sum += probability;
        }
        // The detection probabilities must form a distribution, summing to 1 within 0.01.
        QVERIFY(std::abs(sum - 1.0) < 0.01);
    }

    // The WAV helper writes what the recorder writes and espeak-ng speech can be made when the
    // tools are there.
    void writesSpeechWav()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("speech.wav"));
        QString error;
        // The test is skipped, not failed, when no speech synthesis is available, and the skip
        // message carries the reason.
        if (!TestAudio::speak(QStringLiteral("hello world"), path, &error))
            QSKIP(qPrintable(QStringLiteral("no speech synthesis: ") + error));
        // More than 16000 bytes rules out a file that holds little beyond a header.
        QVERIFY(QFile(path).size() > 16000);
    }
};

// TestMain.h supplies the main function that runs this test class.
QUILLVANE_TEST_MAIN(TestRandomWhisperModel)
#include "test_random_whisper_model.moc"
