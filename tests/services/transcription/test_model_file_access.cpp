#include "TestMain.h"

#include "RandomWhisperModel.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The user that loads the model when the tests run as root: without its privileges a file of
// mode 000 really cannot be read.
constexpr int unprivilegedId = 65534;

const QString variantPath = QStringLiteral("Documents/huggingface/models/ggerganov/whisper.cpp/openai_whisper-tiny");

// Builds the C library's German locale into `folder` (for LOCPATH), so that the system's
// messages (strerror) come in German. False with the reason when it cannot be built.
bool buildGermanLocale(const QString &folder, QString *reason)
{
    QProcess localedef;
    localedef.setProcessChannelMode(QProcess::MergedChannels);
    localedef.start(QStringLiteral("localedef"),
        {QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"), QStringLiteral("UTF-8"),
            folder + QStringLiteral("/de_DE.UTF-8")});
    if (localedef.waitForFinished(60000) && localedef.exitStatus() == QProcess::NormalExit && localedef.exitCode() == 0)
        return true;
    *reason = QStringLiteral("The German locale cannot be built (localedef from libc-bin, locale data from the "
                             "locales package): ")
        + QString::fromLocal8Bit(localedef.readAll()) + localedef.errorString();
    return false;
}

} // namespace

// What a user is told when the tiny model's files are there but cannot be used: the real cause
// with advice that fits it, never the advice to delete good files. Files that are no model
// (a named pipe or a folder in place of the file, a file missing from its folder) are no
// downloaded model: they make way for a fresh download, which fails here as it does offline.
// The load runs in a separate process of an unprivileged user (the probe), as the application
// would.
class TestModelFileAccess : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void loadErrorNamesTheCause_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("german");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("kept"); // the variant folder is left as it was
        const QString permission = QStringLiteral(
            "No permission to use the model files for Nano. Check the permissions of %1 and the folders that "
            "contain it.");
        const QString offline = QStringLiteral(
            "Network error: The network is not available; the computer may be offline. Check your internet and "
            "ensure your firewall allows outgoing connections.");
        QTest::newRow("file without read permission") << QStringLiteral("file 000") << false << permission << true;
        QTest::newRow("folder without permission") << QStringLiteral("folder 000") << false << permission << true;
        QTest::newRow("named pipe in place of the file") << QStringLiteral("fifo") << false << offline << false;
        QTest::newRow("folder in place of the file") << QStringLiteral("directory") << false << offline << false;
        QTest::newRow("file missing from its folder") << QStringLiteral("missing") << false << offline << false;
        QTest::newRow("readable file loads") << QStringLiteral("readable") << false << QStringLiteral("ready") << true;
        // The system's messages follow the user's language ("Keine Berechtigung", "Datei oder
        // Verzeichnis nicht gefunden"); the cause is the same.
        QTest::newRow("German: file without read permission (EACCES)")
            << QStringLiteral("file 000") << true << permission << true;
        QTest::newRow("German: folder without permission (EACCES)")
            << QStringLiteral("folder 000") << true << permission << true;
        QTest::newRow("German: file missing from its folder (ENOENT)")
            << QStringLiteral("missing") << true << offline << false;
    }

    void loadErrorNamesTheCause()
    {
        QFETCH(QString, setup);
        QFETCH(bool, german);
        QFETCH(QString, expected);
        QFETCH(bool, kept);
        const bool root = ::geteuid() == 0;
        const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        if (root && setpriv.isEmpty())
            QSKIP("setpriv (util-linux) is missing: the load cannot run as an unprivileged user.");

        // Outside the private test home, which another user cannot enter.
        QTemporaryDir home(QStringLiteral("/tmp/quillvane-access-XXXXXX"));
        QVERIFY(home.isValid());
        // A copy the other user can run wherever the build lies.
        const QString probe = home.filePath(QStringLiteral("quillvane-model-probe"));
        QVERIFY(QFile::copy(QStringLiteral(QUILLVANE_MODEL_PROBE), probe));
        const QString folder = home.filePath(variantPath);
        const QString file = folder + QStringLiteral("/ggml-tiny.bin");
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QDir().mkpath(home.filePath(QStringLiteral(".config"))));
        const QString locales = home.filePath(QStringLiteral("locales"));
        if (german) {
            QVERIFY(QDir().mkpath(locales));
            QString reason;
            if (!buildGermanLocale(locales, &reason)) {
                if (insideTestSession())
                    QFAIL(qPrintable(reason));
                QSKIP(qPrintable(reason));
            }
        }
        if (setup == QStringLiteral("fifo")) {
            QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0644), 0);
        } else if (setup == QStringLiteral("directory")) {
            QVERIFY(QDir().mkpath(file));
        } else if (setup != QStringLiteral("missing")) {
            QVERIFY(QFile::copy(RandomWhisperModel::sharedFile(), file));
        }
        if (root)
            QCOMPARE(QProcess::execute(QStringLiteral("chown"),
                         {QStringLiteral("-R"), QStringLiteral("%1:%1").arg(unprivilegedId), home.path()}),
                0);
        QVERIFY(QFile::setPermissions(home.path(),
            QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther
                | QFile::ReadGroup | QFile::ExeGroup));
        const auto restore = qScopeGuard([folder, file] {
            ::chmod(QFile::encodeName(folder).constData(), 0755);
            ::chmod(QFile::encodeName(file).constData(), 0644);
        });
        if (setup == QStringLiteral("file 000"))
            QCOMPARE(::chmod(QFile::encodeName(file).constData(), 0), 0);
        if (setup == QStringLiteral("folder 000"))
            QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0), 0);

        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral(".local/share")));
        environment.insert(QStringLiteral("TMPDIR"), home.path());
        environment.insert(QStringLiteral("GGML_NO_BACKTRACE"), QStringLiteral("1"));
        environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        if (german) {
            environment.insert(QStringLiteral("LOCPATH"), locales);
            environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("de_DE.UTF-8"));
            environment.insert(QStringLiteral("LANG"), QStringLiteral("de_DE.UTF-8"));
            environment.remove(QStringLiteral("LANGUAGE"));
        }
        process.setProcessEnvironment(environment);
        if (root)
            process.start(setpriv,
                {QStringLiteral("--reuid=%1").arg(unprivilegedId), QStringLiteral("--regid=%1").arg(unprivilegedId),
                    QStringLiteral("--clear-groups"), QStringLiteral("--"), probe, QStringLiteral("tiny")});
        else
            process.start(probe, {QStringLiteral("tiny")});
        QVERIFY(process.waitForFinished(120000));
        const QString output = QString::fromUtf8(process.readAllStandardOutput());
        QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
            qPrintable(output + QString::fromUtf8(process.readAllStandardError())));
        const QString result = output.trimmed().section(QLatin1Char('\n'), -1);
        // The system spoke German: the cause was not read from English words.
        if (german)
            QVERIFY2(output.contains(QStringLiteral("Keine Berechtigung"))
                    || output.contains(QStringLiteral("Datei oder Verzeichnis nicht gefunden")),
                qPrintable(output));
        QCOMPARE(result, QStringLiteral("result: ") + QString(expected).replace(QStringLiteral("%1"), folder));

        // Good files that cannot be used are left as they were: nothing of them was deleted on
        // the user's behalf.
        QCOMPARE(QFileInfo::exists(folder), kept);
    }
};

QUILLVANE_TEST_MAIN(TestModelFileAccess)
#include "test_model_file_access.moc"
