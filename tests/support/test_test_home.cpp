#include "TestMain.h"

#include <QDir>
#include <QTemporaryDir>

#include <optional>

namespace {

std::optional<QByteArray> valueOf(const char *variable)
{
    return qEnvironmentVariableIsSet(variable) ? std::optional(qgetenv(variable)) : std::nullopt;
}

void setValue(const char *variable, const std::optional<QByteArray> &value)
{
    if (value)
        qputenv(variable, *value);
    else
        qunsetenv(variable);
}

// Gives the variables named back their values when it goes.
class SavedVariables
{
public:
    explicit SavedVariables(const QList<QByteArray> &variables)
    {
        for (const QByteArray &variable : variables)
            m_saved.append({variable, valueOf(variable.constData())});
    }
    ~SavedVariables()
    {
        for (const auto &[variable, value] : m_saved)
            setValue(variable.constData(), value);
    }
    SavedVariables(const SavedVariables &) = delete;
    SavedVariables &operator=(const SavedVariables &) = delete;

private:
    QList<QPair<QByteArray, std::optional<QByteArray>>> m_saved;
};

const QList<QByteArray> homeVariables {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "TMPDIR",
    "XDG_RUNTIME_DIR", "QT_QPA_PLATFORM", "DISPLAY"};

} // namespace

class TestTestHome : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A test that makes a fresh home for each of its functions gets each one inside the
    // temporary folder it started with, never one inside the home before it, which is gone.
    void homesInARowEachLiveInTheTemporaryFolderInForce()
    {
        const QString temporaryFolder = QDir::tempPath();
        for (int round = 1; round <= 3; ++round) {
            TestHome home;
            QVERIFY2(home.isValid(), qPrintable(home.errorString()));
            QVERIFY2(home.path().startsWith(temporaryFolder + QLatin1Char('/')), qPrintable(home.path()));
            QVERIFY(qEnvironmentVariable("HOME").startsWith(home.path() + QLatin1Char('/')));
            QVERIFY(QFileInfo(qEnvironmentVariable("XDG_CONFIG_HOME")).isDir());
        }
        QCOMPARE(QDir::tempPath(), temporaryFolder);
    }

    // Every variable a home sets is as it was once the home goes: set to its old value, or unset.
    void theEnvironmentComesBackAsItWas_data()
    {
        QTest::addColumn<QByteArray>("variable");
        QTest::addColumn<bool>("wasSet");
        QTest::newRow("HOME") << QByteArray("HOME") << true;
        QTest::newRow("XDG_CONFIG_HOME unset") << QByteArray("XDG_CONFIG_HOME") << false;
        QTest::newRow("XDG_DATA_HOME") << QByteArray("XDG_DATA_HOME") << true;
        QTest::newRow("XDG_CACHE_HOME") << QByteArray("XDG_CACHE_HOME") << true;
        QTest::newRow("TMPDIR") << QByteArray("TMPDIR") << true;
        QTest::newRow("TMPDIR unset") << QByteArray("TMPDIR") << false;
        // Set by the home only where none is given, and where there is no display.
        QTest::newRow("XDG_RUNTIME_DIR unset") << QByteArray("XDG_RUNTIME_DIR") << false;
        QTest::newRow("QT_QPA_PLATFORM unset") << QByteArray("QT_QPA_PLATFORM") << false;
    }

    void theEnvironmentComesBackAsItWas()
    {
        QFETCH(QByteArray, variable);
        QFETCH(bool, wasSet);
        const SavedVariables saved(homeVariables);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QByteArray before = QFile::encodeName(folder.path());
        if (variable == "QT_QPA_PLATFORM")
            qunsetenv("DISPLAY");
        setValue(variable.constData(), wasSet ? std::optional(before) : std::nullopt);
        {
            TestHome home;
            QVERIFY2(home.isValid(), qPrintable(home.errorString()));
            QVERIFY(qEnvironmentVariableIsSet(variable.constData()));
            QVERIFY(qgetenv(variable.constData()) != before);
        }
        QCOMPARE(valueOf(variable.constData()), wasSet ? std::optional(before) : std::nullopt);
    }

    // Where the temporary folder is gone, the home refuses and changes nothing: no test runs
    // with its home at the root of the file system.
    void aHomeThatCannotBeMadeChangesNothing()
    {
        const SavedVariables saved(homeVariables);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString missing = folder.filePath(QStringLiteral("gone"));
        qputenv("TMPDIR", QFile::encodeName(missing));
        QList<std::optional<QByteArray>> before;
        for (const QByteArray &variable : homeVariables)
            before.append(valueOf(variable.constData()));

        TestHome home;
        QVERIFY(!home.isValid());
        QVERIFY2(home.errorString().contains(missing), qPrintable(home.errorString()));
        for (qsizetype i = 0; i < homeVariables.size(); ++i)
            QCOMPARE(valueOf(homeVariables.at(i).constData()), before.at(i));
    }
};

QUILLVANE_TEST_MAIN(TestTestHome)
#include "test_test_home.moc"
