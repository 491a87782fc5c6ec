#include "TestMain.h"

#include "platform/logging/Logger.h"
#include "platform/paths/Paths.h"
#include "platform/settings/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sys/stat.h>

class TestPlatformBasics : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { SettingsStore::clear(); }

    void settingsLiveInTheQuillvaneFile()
    {
        SettingsStore::setBool(QStringLiteral("hideDockIcon"), true);
        SettingsStore::sync();
        const QString file = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Quillvane/Quillvane.conf");
        QVERIFY2(QFile::exists(file), qPrintable(file));
    }

    void absentAndUnusableValuesReadAsNothing()
    {
        QCOMPARE(SettingsStore::boolValue(QStringLiteral("missing")), false);
        QVERIFY(!SettingsStore::stringValue(QStringLiteral("missing")));
        QVERIFY(SettingsStore::stringList(QStringLiteral("missing")).isEmpty());
        QVERIFY(!SettingsStore::doubleValue(QStringLiteral("missing")));
        SettingsStore::setString(QStringLiteral("gain"), QStringLiteral("loud"));
        QVERIFY(!SettingsStore::doubleValue(QStringLiteral("gain")));
    }

    void valuesSurviveTheFileFormat()
    {
        SettingsStore::setStringList(QStringLiteral("one"), {QStringLiteral("tiny")});
        SettingsStore::setStringList(QStringLiteral("two"), {QStringLiteral("tiny"), QStringLiteral("base")});
        SettingsStore::setDouble(QStringLiteral("gain"), 2.5);
        SettingsStore::setBool(QStringLiteral("flag"), true);
        SettingsStore::setData(QStringLiteral("json"), QByteArray(R"({"keyCode":49})"));
        SettingsStore::sync();
        QCOMPARE(SettingsStore::stringList(QStringLiteral("one")), QStringList {QStringLiteral("tiny")});
        QCOMPARE(SettingsStore::stringList(QStringLiteral("two")).size(), 2);
        QCOMPARE(*SettingsStore::doubleValue(QStringLiteral("gain")), 2.5);
        QVERIFY(SettingsStore::boolValue(QStringLiteral("flag")));
        QCOMPARE(*SettingsStore::dataValue(QStringLiteral("json")), QByteArray(R"({"keyCode":49})"));
    }

    void privateTemporaryFolderIsOwnerOnly()
    {
        const auto folder = Paths::privateTemporaryFolder();
        QVERIFY(folder);
        QVERIFY(folder->startsWith(QDir::tempPath()));
        struct stat info = {};
        QCOMPARE(::stat(QFile::encodeName(*folder).constData(), &info), 0);
        QCOMPARE(int(info.st_mode & 0777), 0700);
        // A loosened folder is made private again.
        ::chmod(QFile::encodeName(*folder).constData(), 0755);
        QVERIFY(Paths::privateTemporaryFolder());
        ::stat(QFile::encodeName(*folder).constData(), &info);
        QCOMPARE(int(info.st_mode & 0777), 0700);
    }

    void privateTemporaryFolderRefusesALink()
    {
        const auto folder = Paths::privateTemporaryFolder();
        QVERIFY(folder);
        QVERIFY(QDir(*folder).removeRecursively());
        const QString elsewhere = QDir::tempPath() + QStringLiteral("/elsewhere");
        QVERIFY(QDir().mkpath(elsewhere));
        QVERIFY(QFile::link(elsewhere, *folder));
        QVERIFY(!Paths::privateTemporaryFolder());
        QFile::remove(*folder);
    }

    void foldersFollowTheEnvironment()
    {
        QCOMPARE(Paths::applicationDataFolder(), qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Quillvane"));
        QVERIFY(Paths::documentsFolder().startsWith(qEnvironmentVariable("HOME")));

        // A relative XDG_DATA_HOME is no folder at all: the history must not follow the working
        // folder.
        const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", "relative/data");
        const QString relativeCase = Paths::applicationDataFolder();
        qputenv("XDG_DATA_HOME", dataHome);
        QCOMPARE(relativeCase, QDir::homePath() + QStringLiteral("/.local/share/Quillvane"));
    }

    void loggerCanBeCaptured()
    {
        QStringList lines;
        {
            Logger::Capture capture([&lines](const QString &line) { lines << line; });
            Logger::log(QStringLiteral("[HistoryStore] ✅ Saved"));
        }
        QCOMPARE(lines, QStringList {QStringLiteral("[HistoryStore] ✅ Saved")});
        QCOMPARE(logRule().size(), 50);
    }
};

QUILLVANE_TEST_MAIN(TestPlatformBasics)
#include "test_platform_basics.moc"
