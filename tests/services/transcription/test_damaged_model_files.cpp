/*
 * Checks that damaged or wrong-sized model files on disk are caught before whisper.cpp loads them,
 * get replaced through a fresh download, and do not interrupt the model already serving. Each test
 * starts from an emptied documents folder. A fake hub serves the whole shared model, and the tiny
 * model is already loaded and ready. Each data row edits a copy of the shared model's bytes with a
 * Damage function and writes it to the base folder. The test then holds the hub's download to
 * check that tiny still transcribes, releases it, and checks that the fetched file loads and peak
 * memory stays under 1.5 GiB.
 */
#include "TestMain.h"

#include "RandomWhisperModel.h"
#include "TestAudio.h"
#include "platform/modelhub/FakeModelHub.h"
#include "platform/paths/Paths.h"
#include "platform/speech/WhisperSpeechEngine.h"
#include "platform/tasks/TaskHandle.h"
#include "services/transcription/ModelFolders.h"
#include "services/transcription/ModelRepository.h"
#include "services/transcription/TranscriptionEngine.h"

#include <QDir>
#include <QRandomGenerator>
#include <QtEndian>

#include <whisper.h>

#include <sys/resource.h>

namespace {

// Byte offsets in a generated model: magic, eleven hyper-parameters, then the mel filters.
constexpr qint64 audioHeadsOffset = 4 + 3 * 4;
// Eleventh little-endian int after the magic (4 + 10 * 4 = 44); the mel filters begin right after
// it, at 48.
constexpr qint64 fileTypeOffset = 4 + 10 * 4;
// The mel filter count is stored here, the filter width at 52, and the filters' floats follow.
constexpr qint64 melCountOffset = 48;

// Reads a little-endian int32 at a byte offset with no bounds check, so the offset must lie inside
// the bytes.
qint32 readInt(const QByteArray &bytes, qint64 offset)
{
    return qFromLittleEndian<qint32>(bytes.constData() + offset);
}

// Overwrites four bytes in place as little-endian; the array is not resized, so the offset must
// already be inside it.
void writeInt(QByteArray &bytes, qint64 offset, qint32 value)
{
    qToLittleEndian(value, bytes.data() + offset);
}

// Skips the two 4-byte counts and count × width floats of 4 bytes each; with 2 filters of width 3
// this gives 48 + 8 + 24 = 80.
qint64 vocabularyOffset(const QByteArray &model)
{
    return melCountOffset + 8 + qint64(readInt(model, melCountOffset)) * readInt(model, melCountOffset + 4) * 4;
}

// The vocabulary starts with a token count, and each token is a 4-byte length followed by that
// many bytes; the first tensor header follows the last token.
qint64 firstTensorOffset(const QByteArray &model)
{
    qint64 offset = vocabularyOffset(model);
    const qint32 tokens = readInt(model, offset);
    offset += 4;
    for (qint32 i = 0; i < tokens; ++i)
        offset += 4 + readInt(model, offset);
    return offset;
}

// Process-wide peak since start, so each check covers every earlier test row as well as the
// current one.
qint64 peakResidentBytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    // ru_maxrss is treated as kilobytes, as Linux reports it.
    return qint64(usage.ru_maxrss) * 1024;
}

using Damage = std::function<void(QByteArray &model)>;

} // namespace

// Registers the types with Qt's meta-type system so QTest data columns and QFETCH can carry them.
Q_DECLARE_METATYPE(Damage)
Q_DECLARE_METATYPE(RandomWhisperModel::HyperParameters)

// Damaged model files on disk never reach whisper.cpp: each is found out without a crash or a
// large allocation, is not taken as a downloaded model, and makes way for a fresh download;
// while the download runs, the model that was serving goes on.
class TestDamagedModelFiles : public QObject
{
    Q_OBJECT

    QByteArray m_model;
    // Created once for all tests; each new engine reuses it.
    std::shared_ptr<WhisperSpeechEngine> m_speech;
    // Recreated for each test so its content, holds, failures and recorded requests start fresh.
    std::shared_ptr<FakeModelHub> m_hub;
    std::unique_ptr<TranscriptionEngine> m_engine;

    // Path of a size's model file in the download location, built by the same helpers the engine
    // uses.
    static QString modelFile(WhisperModelSize size)
    {
        return ModelFolders::variantFolder(ModelFolders::downloadLocation(), size) + QLatin1Char('/')
            + ModelRepository::fileName(size);
    }

    // Returns only whether the load finished within 60 s, not whether it succeeded; callers check
    // isReady or loadError afterwards.
    bool load(WhisperModelSize size)
    {
        TranscriptionEngine *engine = m_engine.get();
        // The engine is captured as a raw pointer; m_engine must outlive the task, which the wait
        // below ensures.
        const TaskHandle task = TaskHandle::start([engine, size](CancellationToken) -> QCoro::Task<> {
            auto loading = engine->loadModel(size);
            co_await loading;
        });
        return QTest::qWaitFor([&] { return task.isFinished(); }, 60000);
    }

    QString transcribe()
    {
        // Stays empty until the coroutine's await completes; the wait below ensures that has
        // happened before it is read.
        std::optional<Result<QString>> text;
        TranscriptionEngine *engine = m_engine.get();
        const TaskHandle task = TaskHandle::start([engine, &text](CancellationToken) -> QCoro::Task<> {
            auto transcribing = engine->transcribeSamples(TestAudio::tone(2.0), Language::english);
            text = co_await transcribing;
        });
        if (!QTest::qWaitFor([&] { return task.isFinished(); }, 60000))
            return QStringLiteral("test: the transcription never ended");
        // Returns the error text in place of the transcript, so a failed transcription shows up in
        // the QCOMPARE message.
        return text->ok() ? text->value() : text->error();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Keeps ggml from printing backtraces when it reports failures on bad input.
        qputenv("GGML_NO_BACKTRACE", "1");
        // Installs a callback that drops every whisper.cpp log line.
        whisper_log_set([](ggml_log_level, const char *, void *) {}, nullptr);
        QFile file(RandomWhisperModel::sharedFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        m_model = file.readAll();
        // Guards the cut offsets below: they assume the model is well over a megabyte.
        QVERIFY(m_model.size() > 1000000);
        m_speech = std::make_shared<WhisperSpeechEngine>();
    }

    void init()
    {
        // Clears any model folders left by an earlier test so only this test's files exist.
        QDir(Paths::documentsFolder()).removeRecursively();
        m_hub = std::make_shared<FakeModelHub>();
        m_hub->setContent(m_model); // a whole model of a shape that fits every size
        // The engine's constructor receives the shared speech engine and this test's hub.
        m_engine = std::make_unique<TranscriptionEngine>(m_speech, m_hub);
        QDir().mkpath(QFileInfo(modelFile(WhisperModelSize::tiny)).path());
        QVERIFY(QFile::copy(RandomWhisperModel::sharedFile(), modelFile(WhisperModelSize::tiny)));
        // Every test starts with tiny loaded, so it can check that this model keeps serving while
        // another size loads or fails.
        QVERIFY(load(WhisperModelSize::tiny));
        QVERIFY2(m_engine->isReady(), qPrintable(m_engine->loadErrorText()));
    }

    void cleanup() { m_engine.reset(); }

    void damagedFileIsReplaced_data()
    {
        QTest::addColumn<Damage>("damage");
        // Each factory captures its arguments by value, so a row's Damage stays valid after this
        // function returns.
        const auto cutAt = [](qint64 offset) { return Damage([offset](QByteArray &m) { m.truncate(offset); }); };
        const auto setInt = [](qint64 offset, qint32 value) {
            return Damage([offset, value](QByteArray &m) { writeInt(m, offset, value); });
        };
        // Fixed cuts from inside the magic through the headers and into tensor data.
        for (const qint64 offset : {4, 20, 48, 100, 64376, 300000})
            QTest::addRow("cut at %lld bytes", offset) << cutAt(offset);
        // Truncation offsets are computed from the model's own headers, so these rows hit real
        // boundaries whatever the vocabulary size.
        QTest::newRow("cut before the first tensor") << Damage([](QByteArray &m) { m.truncate(firstTensorOffset(m)); });
        QTest::newRow("cut inside a tensor header")
            << Damage([](QByteArray &m) { m.truncate(firstTensorOffset(m) + 10); });
        QTest::newRow("cut inside the last tensor's data") << Damage([](QByteArray &m) { m.chop(100); });
        // 1 << 30 counts make the size the file claims far larger than what it holds; loading them
        // as stated would cost a large allocation.
        QTest::newRow("huge mel filter count") << setInt(melCountOffset, 1 << 30);
        QTest::newRow("huge filter width") << setInt(melCountOffset + 4, 1 << 30);
        QTest::newRow("huge vocabulary count")
            << Damage([](QByteArray &m) { writeInt(m, vocabularyOffset(m), 1 << 30); });
        QTest::newRow("huge token length")
            << Damage([](QByteArray &m) { writeInt(m, vocabularyOffset(m) + 4, 0x7fffffff); });
        QTest::newRow("zero heads") << setInt(audioHeadsOffset, 0);
        QTest::newRow("unknown ftype") << setInt(fileTypeOffset, 99);
        QTest::newRow("bad magic") << setInt(0, 0x12345678);
        QTest::newRow("wrong tensor name") << Damage([](QByteArray &m) {
            const qint64 tensor = firstTensorOffset(m);
            // A tensor header holds three ints, the first being the dimension count; then one int
            // per dimension, then the name, whose first byte is overwritten here.
            m[tensor + 12 + readInt(m, tensor) * 4] = 'X';
        });
        QTest::newRow("wrong tensor shape") << Damage([](QByteArray &m) {
            const qint64 tensor = firstTensorOffset(m);
            // tensor + 12 is the first dimension, right after the three header ints.
            writeInt(m, tensor + 12, readInt(m, tensor + 12) + 1);
        });
        QTest::newRow("huge tensor dimension count")
            << Damage([](QByteArray &m) { writeInt(m, firstTensorOffset(m), 1 << 20); });
        QTest::newRow("tensor missing") << Damage([](QByteArray &m) {
            // Drops the last tensor (the decoder's layer-norm bias: 64 floats).
            const qint64 size = 12 + 4 + qint64(qstrlen("decoder.ln.bias")) + 64 * 4;
            m.chop(size);
        });
        QTest::newRow("random bytes") << Damage([](QByteArray &m) {
            // Fixed seed 7 makes the random file the same on every run.
            QRandomGenerator random(7);
            m = QByteArray(100000, Qt::Uninitialized);
            for (char &byte : m)
                byte = char(random.generate());
        });
        QTest::newRow("empty file") << Damage([](QByteArray &m) { m.clear(); });
    }

    void damagedFileIsReplaced()
    {
        QFETCH(Damage, damage);
        const QString path = modelFile(WhisperModelSize::base);
        QDir().mkpath(QFileInfo(path).path());
        QByteArray bytes = m_model;
        // The damage works on a copy, so m_model stays whole for later rows and for the final
        // comparison.
        damage(bytes);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
        file.close();

        // While the fresh download runs, the model that serves goes on.
        m_hub->hold();
        TranscriptionEngine *engine = m_engine.get();
        const TaskHandle task = TaskHandle::start([engine](CancellationToken) -> QCoro::Task<> {
            auto loading = engine->loadModel(WhisperModelSize::base);
            co_await loading;
        });
        // A request to the hub shows the damaged file was rejected rather than loaded.
        QVERIFY(QTest::qWaitFor([&] { return !m_hub->requests().isEmpty(); }, 60000));
        QCOMPARE(m_hub->requests().first().variantFolderName, modelFolderName(WhisperModelSize::base));
        QVERIFY(m_engine->isReady());
        QCOMPARE(m_engine->speechPipeline()->source(), modelFile(WhisperModelSize::tiny));
        QCOMPARE(transcribe(), QStringLiteral("hello world"));
        // Lets the held download finish so the base load can complete.
        m_hub->release();
        QVERIFY(QTest::qWaitFor([&] { return task.isFinished(); }, 60000));

        QVERIFY2(!m_engine->loadError(), qPrintable(m_engine->loadErrorText()));
        QCOMPARE(m_engine->speechPipeline()->source(), path);
        QFile fetched(path);
        QVERIFY(fetched.open(QIODevice::ReadOnly));
        // The damaged file has been replaced byte for byte by the hub's content.
        QCOMPARE(fetched.readAll(), m_model);
        // 1536 MiB ceiling; a model whose header claimed huge sizes would push the process peak
        // past it.
        QVERIFY2(peakResidentBytes() < 1536LL * 1024 * 1024,
            qPrintable(QStringLiteral("peak resident size %1 MB").arg(peakResidentBytes() >> 20)));
    }

    // A whole model of another size in a size's folder is refused before whisper.cpp sees it
    // (a large one would cost its gigabytes) and makes way for the size's own download.
    void modelOfAnotherSizeIsReplaced_data()
    {
        // The folder is the size that gets loaded; the shape is the model actually written there.
        QTest::addColumn<WhisperModelSize>("folder");
        QTest::addColumn<RandomWhisperModel::HyperParameters>("shape");
        // Starts from tiny's hyper-parameters and overrides vocabulary, mel count, state, heads
        // and layers for both audio and text.
        RandomWhisperModel::HyperParameters largeV3
            = RandomWhisperModel::hyperParameters(RandomWhisperModel::Shape::tiny);
        largeV3.vocabulary = 51866;
        largeV3.mels = 128;
        largeV3.audioState = largeV3.textState = 1280;
        largeV3.audioHeads = largeV3.textHeads = 20;
        largeV3.audioLayers = largeV3.textLayers = 32;
        QTest::newRow("large-v3 in the tiny folder") << WhisperModelSize::tiny << largeV3;
        QTest::newRow("base in the tiny folder")
            << WhisperModelSize::tiny << RandomWhisperModel::hyperParameters(RandomWhisperModel::Shape::base);
        QTest::newRow("tiny in the small folder")
            << WhisperModelSize::small << RandomWhisperModel::hyperParameters(RandomWhisperModel::Shape::tiny);
    }

    void modelOfAnotherSizeIsReplaced()
    {
        QFETCH(WhisperModelSize, folder);
        QFETCH(RandomWhisperModel::HyperParameters, shape);
        // For the tiny folder this is the file the serving model was loaded from.
        const QString path = modelFile(folder);
        QDir().mkpath(QFileInfo(path).path());
        QFile::remove(path); // the serving tiny model is in memory already
        RandomWhisperModel::Options options;
        options.hyperParameters = shape;
        // Only the headers are written, so a file with large hyper-parameters costs little disk
        // and time.
        options.withoutWeights = true; // a sparse file: its headers are whole, its weights a hole
        QString error;
        QVERIFY2(RandomWhisperModel::write(path, options, &error), qPrintable(error));

        // Offline: the file that is no model of this size is gone all the same, and the
        // model that serves stays.
        m_hub->setFailure(QStringLiteral("The network is not available; the computer may be offline."));
        // The load finishes with an error rather than a model, so the check below is on
        // loadErrorText.
        QVERIFY(load(folder));
        QVERIFY2(m_engine->loadErrorText().startsWith(QStringLiteral("Network error: ")),
            qPrintable(m_engine->loadErrorText()));
        // Exactly one download attempt, made after the mismatched file was refused.
        QCOMPARE(m_hub->requests().size(), 1);
        // The mismatched file is removed even though the replacement download failed.
        QVERIFY(!QFileInfo::exists(path));
        QVERIFY(m_engine->isReady());
        QCOMPARE(m_engine->speechPipeline()->source(), modelFile(WhisperModelSize::tiny));
        QCOMPARE(transcribe(), QStringLiteral("hello world"));
        QVERIFY2(peakResidentBytes() < 1536LL * 1024 * 1024,
            qPrintable(QStringLiteral("peak resident size %1 MB").arg(peakResidentBytes() >> 20)));
    }

    // A whole model passes the check and loads.
    void wholeModelLoads()
    {
        // The base folder gets the same whole model, which the test expects to load from that
        // path.
        const QString path = modelFile(WhisperModelSize::base);
        QDir().mkpath(QFileInfo(path).path());
        QVERIFY(QFile::copy(RandomWhisperModel::sharedFile(), path));
        QVERIFY(load(WhisperModelSize::base));
        QVERIFY2(!m_engine->loadError(), qPrintable(m_engine->loadErrorText()));
        QCOMPARE(m_engine->speechPipeline()->source(), path);
    }
};

// Expands to the test executable's main function for this class.
QUILLVANE_TEST_MAIN(TestDamagedModelFiles)
#include "test_damaged_model_files.moc"
