/*
 * Checks the model folder helpers against paths built here independently: the download location
 * and an alternative one under the documents folder, each holding one folder per model variant and
 * a hidden download cache. Every test starts with the documents folder emptied and recreated. Log
 * lines are captured to check exactly which folders were prepared, removed or deleted. Tests cover
 * which paths are listed, what preparation creates and removes, what counts as downloaded, and
 * what deletion removes.
 */
#include "TestMain.h"

#include "platform/logging/Logger.h"
#include "platform/paths/Paths.h"
#include "services/transcription/ModelFolders.h"

#include <QDir>
#include <QFile>

namespace {

// All expected paths are built from this folder, which init wipes before each test.
QString documents()
{
    return Paths::documentsFolder();
}

QString downloadLocation()
{
    return documents() + QStringLiteral("/huggingface/models/ggerganov/whisper.cpp");
}

QString alternativeLocation()
{
    return documents() + QStringLiteral("/ggerganov__whisper.cpp");
}

// The cache folder for one variant inside a location; preparation and deletion act on it.
QString cacheOf(const QString &location, const QString &variant)
{
    return location + QStringLiteral("/.cache/huggingface/download/") + variant;
}

// Fails the calling test, not only this helper, when the folder cannot be made.
void makeFolder(const QString &path)
{
    QVERIFY(QDir().mkpath(path));
}

} // namespace

class TestModelFolders : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // Removes folders left by the previous test so each one starts from an empty documents
        // folder.
        QDir(documents()).removeRecursively();
        QDir().mkpath(documents());
    }

    void locationsFollowTheRepository()
    {
        // The download location is listed first and the alternative second; the expected order is
        // fixed here.
        QCOMPARE(ModelFolders::modelFolders(), (QStringList {downloadLocation(), alternativeLocation()}));
        QCOMPARE(ModelFolders::variantFolder(downloadLocation(), WhisperModelSize::small),
            downloadLocation() + QStringLiteral("/openai_whisper-small"));
        // Listing creates nothing.
        QVERIFY(!QFileInfo::exists(downloadLocation()));
    }

    void prepareCreatesBothLocationsAndRemovesOnlyStaleCaches()
    {
        // small: cache without its variant (stale); base: cache beside its variant (kept).
        makeFolder(cacheOf(downloadLocation(), QStringLiteral("openai_whisper-small")) + QStringLiteral("/x"));
        makeFolder(cacheOf(downloadLocation(), QStringLiteral("openai_whisper-base")));
        makeFolder(downloadLocation() + QStringLiteral("/openai_whisper-base"));
        // Collects every log line written while the capture object exists.
        QStringList lines;
        Logger::Capture capture([&lines](const QString &line) { lines << line; });

        ModelFolders::prepareDownloadPaths(WhisperModelSize::small);
        ModelFolders::prepareDownloadPaths(WhisperModelSize::base);

        // Preparation also creates the alternative location, and leaves it empty.
        QVERIFY(QFileInfo(alternativeLocation()).isDir());
        QVERIFY(QDir(alternativeLocation()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot));
        QVERIFY(!QFileInfo::exists(cacheOf(downloadLocation(), QStringLiteral("openai_whisper-small"))));
        QVERIFY(QFileInfo::exists(cacheOf(downloadLocation(), QStringLiteral("openai_whisper-base"))));
        // Exactly one line: the kept base cache is not logged.
        QCOMPARE(lines,
            QStringList {QStringLiteral("[TranscriptionEngine] 🧹 Removed stale cache folder: ")
                + cacheOf(downloadLocation(), QStringLiteral("openai_whisper-small"))});
    }

    void prepareLogsALocationThatCannotBeCreated()
    {
        // A plain file where the download location's parent should be.
        QDir().mkpath(documents() + QStringLiteral("/huggingface"));
        // A plain file named "models" makes creating the download location below it fail.
        QFile blocker(documents() + QStringLiteral("/huggingface/models"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QStringList lines;
        Logger::Capture capture([&lines](const QString &line) { lines << line; });
        ModelFolders::prepareDownloadPaths(WhisperModelSize::tiny);
        // The failure is logged as a single warning rather than aborting, and the alternative
        // location is still created.
        QCOMPARE(lines.size(), 1);
        QVERIFY(
            lines.first().startsWith(QStringLiteral("[TranscriptionEngine] ⚠️ Failed preparing download paths: ")));
        // The other location is still prepared.
        QVERIFY(QFileInfo(alternativeLocation()).isDir());
    }

    void downloadedMeansAnItemInEitherLocation_data()
    {
        // An empty item means nothing is created; otherwise the medium variant entry is made
        // inside that location.
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("asFile");
        QTest::addColumn<bool>("downloaded");
        QTest::newRow("nothing") << QString() << false << false;
        QTest::newRow("download location") << downloadLocation() << false << true;
        QTest::newRow("alternative location only") << alternativeLocation() << false << true;
        // A plain file named like the variant folder still counts as downloaded.
        QTest::newRow("plain file named like the folder") << downloadLocation() << true << true;
    }

    void downloadedMeansAnItemInEitherLocation()
    {
        QFETCH(QString, item);
        QFETCH(bool, asFile);
        QFETCH(bool, downloaded);
        if (!item.isEmpty()) {
            const QString path = item + QStringLiteral("/openai_whisper-medium");
            // The parent location is made as a folder and the variant as an empty file inside it.
            if (asFile) {
                makeFolder(item);
                QFile file(path);
                QVERIFY(file.open(QIODevice::WriteOnly));
            } else {
                makeFolder(path);
            }
        }
        QCOMPARE(ModelFolders::isModelDownloaded(WhisperModelSize::medium), downloaded);
        // Only the entry's own size is affected: tiny never has an entry in these rows.
        QVERIFY(!ModelFolders::isModelDownloaded(WhisperModelSize::tiny));
    }

    void deleteRemovesEverythingInBothLocationsWithOneLineEach()
    {
        // Each location gets a tiny variant with content plus its cache, so both kinds of removal
        // are logged for both locations.
        for (const QString &location : {downloadLocation(), alternativeLocation()}) {
            makeFolder(location + QStringLiteral("/openai_whisper-tiny/inner"));
            makeFolder(cacheOf(location, QStringLiteral("openai_whisper-tiny")));
        }
        // Base is left alone by deletion, as the check below confirms.
        makeFolder(downloadLocation() + QStringLiteral("/openai_whisper-base"));
        QStringList lines;
        Logger::Capture capture([&lines](const QString &line) { lines << line; });

        ModelFolders::deleteModelFiles(WhisperModelSize::tiny);

        const QString t = QStringLiteral("[TranscriptionEngine] ");
        // Order is folder then cache, download location before the alternative one.
        QCOMPARE(lines,
            (QStringList {t + QStringLiteral("🗑️ Deleted model folder at: ") + downloadLocation()
                    + QStringLiteral("/openai_whisper-tiny"),
                t + QStringLiteral("🧹 Deleted model cache at: ")
                    + cacheOf(downloadLocation(), QStringLiteral("openai_whisper-tiny")),
                t + QStringLiteral("🗑️ Deleted model folder at: ") + alternativeLocation()
                    + QStringLiteral("/openai_whisper-tiny"),
                t + QStringLiteral("🧹 Deleted model cache at: ")
                    + cacheOf(alternativeLocation(), QStringLiteral("openai_whisper-tiny"))}));
        QVERIFY(!ModelFolders::isModelDownloaded(WhisperModelSize::tiny));
        QVERIFY(ModelFolders::isModelDownloaded(WhisperModelSize::base));

        // Nothing left: no line, no change.
        lines.clear();
        // Repeating the deletion on nothing must stay silent.
        ModelFolders::deleteModelFiles(WhisperModelSize::tiny);
        QVERIFY(lines.isEmpty());
    }
};

QUILLVANE_TEST_MAIN(TestModelFolders)
#include "test_model_folders.moc"
