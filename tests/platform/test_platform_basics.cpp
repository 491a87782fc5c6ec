/*
 * Tests the platform layer's small services: colour helpers that make text readable on a
 * background, where settings are stored and how their values read back, the private temporary
 * folder's permissions and its refusal of a link, folders derived from the environment, and log
 * capture. init clears the settings store before each test, so no test sees values written by
 * another and the order of tests does not matter. The colour tests are data-driven: each row gives
 * a start colour, a background and a minimum ratio, and the result is measured only after it has
 * been blended over that background. The settings and folder checks build their expected paths
 * from XDG_CONFIG_HOME, XDG_DATA_HOME and HOME, so they follow whatever those variables hold while
 * the test runs.
 */
#include "TestMain.h"

#include "platform/logging/Logger.h"
#include "platform/look/Look.h"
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
    // Runs before every test function, so a key such as gain or flag written by one test cannot
    // leak into the next.
    void init() { SettingsStore::clear(); }

    // The readable variant of a colour reaches the contrast asked for on its background, from
    // any start: pure white or black on a background of its own kind, a translucent colour, a
    // colour that already reads (kept as it is).
    void readableOnReachesTheContrast_data()
    {
        QTest::addColumn<QColor>("role");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<double>("minimum");
        // The role colour is the same as its background, so readableOn has to move far from it to
        // reach the minimum.
        QTest::newRow("white on white") << QColor(Qt::white) << QColor(Qt::white) << 4.5;
        QTest::newRow("white on light grey") << QColor(Qt::white) << QColor(0xef, 0xef, 0xef) << 4.5;
        QTest::newRow("black on black") << QColor(Qt::black) << QColor(Qt::black) << 4.5;
        QTest::newRow("black on dark grey") << QColor(Qt::black) << QColor(0x35, 0x35, 0x35) << 3.0;
        // An alpha of 56 out of 255 leaves this black mostly transparent, so what is seen is
        // mostly the grey beneath it.
        QTest::newRow("faint black on light grey") << QColor(0, 0, 0, 56) << QColor(0xef, 0xef, 0xef) << 4.5;
        QTest::newRow("accent on dark grey") << Look::brandAccent() << QColor(0x35, 0x35, 0x35) << 3.0;
        QTest::newRow("green for white text") << Look::successGreen() << QColor(Qt::white) << 3.0;
        // Unlike the rows above, this start colour should meet the minimum on its own, so it
        // reaches the comparison that requires it back unchanged.
        QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 4.5;
    }

    void readableOnReachesTheContrast()
    {
        QFETCH(QColor, role);
        QFETCH(QColor, background);
        QFETCH(double, minimum);
        const QColor readable = Look::readableOn(role, background, minimum);
        // The readable colour may carry alpha, so it is first composited over the background with
        // Look::over; measuring the raw colour would ignore how much of the background shows
        // through.
        const double ratio = Look::contrast(Look::over(readable, background), background);
        QVERIFY2(ratio >= minimum, qPrintable(QStringLiteral("%1 at %2:1").arg(readable.name()).arg(ratio)));
        // The role must come back unchanged only when it already meets the minimum after blending;
        // otherwise any colour that passes the ratio check is accepted.
        if (Look::contrast(Look::over(role, background), background) >= minimum)
            QCOMPARE(readable, role);
    }

    // A button whose text carries its colour (the alert red) keeps a red that reads, on a light
    // palette, Adwaita-dark's and qt6ct's grey buttons alike: where only a pale pink would read on
    // the face, the face turns darker.
    void inkButtonKeepsItsColour_data()
    {
        QTest::addColumn<QColor>("button");
        QTest::newRow("light") << QColor(0xef, 0xef, 0xef);
        QTest::newRow("Adwaita-dark") << QColor(0x35, 0x35, 0x35);
        QTest::newRow("qt6ct darker") << QColor(0x42, 0x42, 0x45);
    }

    void inkButtonKeepsItsColour()
    {
        QFETCH(QColor, button);
        // Button and window colours both start as the row's grey, so whatever face
        // inkButtonPalette settles on begins from that grey.
        QPalette palette(button, button);
        const QPalette red = Look::inkButtonPalette(palette, Look::alertRed(), Look::Contrast::bodyText);
        const QColor text = red.color(QPalette::Active, QPalette::ButtonText);
        // The text is measured against Look::buttonFace of the returned palette, not against the
        // row's grey, because the face may have been darkened so that the red can read.
        QVERIFY(Look::contrast(text, Look::buttonFace(red)) >= Look::Contrast::bodyText);
        QVERIFY2(Look::keepsItsColour(text, Look::alertRed()), qPrintable(text.name()));
        // Red sits at hue 0, so the allowed band wraps around 360: a hue of 350 or 10 passes,
        // while an orange near 30 fails.
        QVERIFY(text.hsvHue() <= 15 || text.hsvHue() >= 345);
    }

    void settingsLiveInTheQuillvaneFile()
    {
        // The file is only expected on disk after sync has written it; the path is built from
        // XDG_CONFIG_HOME plus the application's folder and file name.
        SettingsStore::setBool(QStringLiteral("hideDockIcon"), true);
        SettingsStore::sync();
        const QString file = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Quillvane/Quillvane.conf");
        QVERIFY2(QFile::exists(file), qPrintable(file));
    }

    void absentAndUnusableValuesReadAsNothing()
    {
        // Absent keys read as false, as an empty optional, as an empty list and again as an empty
        // optional, rather than as defaults that look like stored values.
        QCOMPARE(SettingsStore::boolValue(QStringLiteral("missing")), false);
        QVERIFY(!SettingsStore::stringValue(QStringLiteral("missing")));
        QVERIFY(SettingsStore::stringList(QStringLiteral("missing")).isEmpty());
        QVERIFY(!SettingsStore::doubleValue(QStringLiteral("missing")));
        SettingsStore::setString(QStringLiteral("gain"), QStringLiteral("loud"));
        // A stored string that does not parse as a number reads as no double at all, not as 0.
        QVERIFY(!SettingsStore::doubleValue(QStringLiteral("gain")));
    }

    void valuesSurviveTheFileFormat()
    {
        // A list of one and a list of two are checked separately, so that reading back tells a
        // single-element list apart from a plain string.
        SettingsStore::setStringList(QStringLiteral("one"), {QStringLiteral("tiny")});
        SettingsStore::setStringList(QStringLiteral("two"), {QStringLiteral("tiny"), QStringLiteral("base")});
        SettingsStore::setDouble(QStringLiteral("gain"), 2.5);
        SettingsStore::setBool(QStringLiteral("flag"), true);
        // The JSON bytes hold quotes, braces and a colon, and they must come back byte for byte.
        SettingsStore::setData(QStringLiteral("json"), QByteArray(R"({"keyCode":49})"));
        SettingsStore::sync();
        // Each value is read back only after sync has written it out.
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
        // The folder has to lie under the system temporary directory reported by Qt.
        QVERIFY(folder->startsWith(QDir::tempPath()));
        struct stat info = {};
        QCOMPARE(::stat(QFile::encodeName(*folder).constData(), &info), 0);
        // Masking with 0777 drops the file-type bits of st_mode; 0700 means read, write and search
        // for the owner and nothing for group or others.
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
        // The folder is removed first, so that a symbolic link can take over its name.
        QVERIFY(QDir(*folder).removeRecursively());
        const QString elsewhere = QDir::tempPath() + QStringLiteral("/elsewhere");
        QVERIFY(QDir().mkpath(elsewhere));
        // The private folder's path now leads to a folder the call itself did not create.
        QVERIFY(QFile::link(elsewhere, *folder));
        // Faced with the link, the call returns an empty optional rather than a path through it.
        QVERIFY(!Paths::privateTemporaryFolder());
        // QFile::remove deletes the link itself, not the folder it points at.
        QFile::remove(*folder);
    }

    void foldersFollowTheEnvironment()
    {
        // Application data is XDG_DATA_HOME with the application's folder name appended.
        QCOMPARE(Paths::applicationDataFolder(), qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Quillvane"));
        QVERIFY(Paths::documentsFolder().startsWith(qEnvironmentVariable("HOME")));

        // A relative XDG_DATA_HOME is no folder at all: the history must not follow the working
        // folder.
        const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
        // The original value was saved above and is put back right after the call, so later tests
        // see the environment unchanged.
        qputenv("XDG_DATA_HOME", "relative/data");
        const QString relativeCase = Paths::applicationDataFolder();
        qputenv("XDG_DATA_HOME", dataHome);
        // Once the relative value is ignored, the path falls back to .local/share under the home
        // folder, the XDG default.
        QCOMPARE(relativeCase, QDir::homePath() + QStringLiteral("/.local/share/Quillvane"));
    }

    void loggerCanBeCaptured()
    {
        QStringList lines;
        {
            // The capture exists only inside this block: lines logged while it lives go to the
            // lambda, and destroying it at the closing brace ends the capture before the
            // comparison.
            Logger::Capture capture([&lines](const QString &line) { lines << line; });
            Logger::log(QStringLiteral("[HistoryStore] ✅ Saved"));
        }
        QCOMPARE(lines, QStringList {QStringLiteral("[HistoryStore] ✅ Saved")});
        // The rule line's length is fixed at 50 characters here, so any change to it shows up in
        // this test.
        QCOMPARE(logRule().size(), 50);
    }
};

QUILLVANE_TEST_MAIN(TestPlatformBasics)
#include "test_platform_basics.moc"
