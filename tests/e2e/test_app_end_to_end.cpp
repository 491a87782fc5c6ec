#include "TestMain.h"

#include "AppProcess.h"
#include "DesktopTools.h"
#include "EditorWindow.h"
#include "FakeNotificationServer.h"
#include "FakeStatusNotifierWatcher.h"
#include "FileText.h"
#include "KeyboardLayout.h"
#include "KillWhenFileAppears.h"
#include "PrivateXServer.h"
#include "RandomWhisperModel.h"
#include "RealWhisperModel.h"
#include "SmallFileSystem.h"
#include "SpokenSentences.h"
#include "TestAudio.h"
#include "TrayIconFinder.h"
#include "WordErrorRate.h"

#include "services/model/WhisperModelSize.h"
#include "services/transcription/ModelFolders.h"
#include "services/transcription/ModelRepository.h"

#include <QDBusConnection>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScopeGuard>
#include <QSettings>
#include <QThread>

#include <csignal>
#include <memory>

#include <algorithm>

#include <csignal>
#include <sched.h>
#include <unistd.h>

using namespace std::chrono_literals;

// The application binary as a user runs it, in the test session: its tray icon under the
// window manager's tray, its global shortcuts, the default microphone, whisper.cpp on a
// generated model, and text typed into a real editor. Every test starts from a fresh home.
class TestAppEndToEnd : public QObject
{
    Q_OBJECT

private:
    const QString m_temporaryFolder = QDir::tempPath();
    std::unique_ptr<TestHome> m_home;

    static QString configFile()
    {
        return qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Quillvane/Quillvane.conf");
    }

    static QString historyFile()
    {
        return qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Quillvane/history.json");
    }

    static QString privateTemporaryFolder()
    {
        return QDir::tempPath() + QStringLiteral("/quillvane-%1").arg(::getuid());
    }

    static QStringList recordings()
    {
        return QDir(privateTemporaryFolder()).entryList({QStringLiteral("*.wav")}, QDir::Files);
    }

    // Stopped recordings that a quit kept for the next launch to transcribe.
    static QStringList keptRecordings()
    {
        return QDir(qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Quillvane/unfinished-recordings"))
            .entryList({QStringLiteral("*.wav")}, QDir::Files);
    }

    static QJsonArray historyRecords()
    {
        QFile file(historyFile());
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).array() : QJsonArray();
    }

    // The first-run setup done, and the size the app loads at launch (the standard one when empty).
    static void completeOnboarding(const QString &modelSize = QString())
    {
        QSettings settings(configFile(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("hasCompletedOnboarding"), true);
        if (!modelSize.isEmpty())
            settings.setValue(QStringLiteral("selectedModelSize"), modelSize);
        settings.sync();
        QCOMPARE(settings.status(), QSettings::NoError);
    }

    // A micro-shaped model under the small size's real folder and file name: the app's standard
    // model, fast enough for a test, which transcribes any speech as `phrase`.
    static void installStandardModel(const QString &phrase)
    {
        const QString folder = ModelFolders::variantFolder(ModelFolders::downloadLocation(), WhisperModelSize::small);
        QCOMPARE(QFileInfo(folder).fileName(), QStringLiteral("openai_whisper-small"));
        QVERIFY(QDir().mkpath(folder));
        RandomWhisperModel::Options model;
        model.phrase = phrase.split(QLatin1Char(' '));
        QString error;
        QVERIFY2(RandomWhisperModel::write(
                     folder + QLatin1Char('/') + ModelRepository::fileName(WhisperModelSize::small), model, &error),
            qPrintable(error));
    }

    // A sound file of `words` spoken by espeak-ng.
    QString speak(const QString &words) const
    {
        const QString speech = m_home->path() + QStringLiteral("/speech.wav");
        if (DesktopTools::run(QStringLiteral("espeak-ng"), {QStringLiteral("-w"), speech, words}) != 0)
            qWarning("espeak-ng failed");
        return speech;
    }

    static QString modelFile(WhisperModelSize size)
    {
        return ModelFolders::variantFolder(ModelFolders::downloadLocation(), size) + QLatin1Char('/')
            + ModelRepository::fileName(size);
    }

    // One dictation by the global shortcuts into the active window: start, `speech` played into
    // the microphone, stop.
    static void dictate(AppProcess &app, const QString &speech)
    {
        QVERIFY(recordings().isEmpty());
        QVERIFY(DesktopTools::pressKeys(QStringLiteral("ctrl+alt+space")));
        // The recording file is created when capture starts; speech played before would be lost.
        QTRY_VERIFY2_WITH_TIMEOUT(recordings().size() == 1, qPrintable(app.report()), 10000);
        const QString recording = privateTemporaryFolder() + QLatin1Char('/') + recordings().constFirst();
        QCOMPARE(DesktopTools::run(QStringLiteral("paplay"),
                     {QStringLiteral("--device=") + qEnvironmentVariable("QUILLVANE_TEST_SPEAKER"), speech}),
            0);
        // The end of the speech reaches the recording a moment after paplay ends (the latency of
        // the sound server and of the capture): wait until the recording has taken in another half
        // second of the microphone (16 kHz mono, 32-bit float samples).
        constexpr qint64 halfSecondOfAudio = 16000 * 4 / 2;
        const qint64 playedUpTo = QFileInfo(recording).size();
        QTRY_VERIFY2_WITH_TIMEOUT(
            QFileInfo(recording).size() >= playedUpTo + halfSecondOfAudio, qPrintable(app.report()), 10000);
        QVERIFY(DesktopTools::pressKeys(QStringLiteral("space")));
    }

    // The records of the history file once there is one.
    static QJsonArray waitForHistory(AppProcess &app, int timeoutMs)
    {
        QJsonArray records;
        const QDeadlineTimer deadline(timeoutMs);
        while (records.isEmpty() && !deadline.hasExpired()) {
            QFile file(historyFile());
            if (file.open(QIODevice::ReadOnly))
                records = QJsonDocument::fromJson(file.readAll()).array();
            if (records.isEmpty())
                QTest::qWait(100);
        }
        if (records.isEmpty())
            qWarning("no history record:\n%s", qPrintable(app.report()));
        return records;
    }

    static void quitApp(AppProcess &app)
    {
        QString failure;
        QVERIFY2(quitThroughTrayMenu(app, &failure), qPrintable(failure + QLatin1Char('\n') + app.report()));
        // A final transcription that runs gets a few seconds to finish before the process ends.
        QVERIFY2(app.waitForExit(30s), qPrintable(app.report()));
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), 0);
    }

    static std::unique_ptr<AppProcess> startApp()
    {
        auto app = std::make_unique<AppProcess>(QStringLiteral(QUILLVANE_APP_BINARY));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // A model that is missing is fetched from a closed local port, never from the network.
        environment.insert(QStringLiteral("HF_ENDPOINT"), QStringLiteral("http://127.0.0.1:9"));
        app->setEnvironment(environment);
        QString error;
        if (!app->start(&error))
            qWarning("%s", qPrintable(error));
        return app;
    }

    // The app with every thread on one processor, as on a single-core machine: its passes take
    // seconds.
    static std::unique_ptr<AppProcess> startOnOneProcessor()
    {
        cpu_set_t previous;
        CPU_ZERO(&previous);
        if (::sched_getaffinity(0, sizeof previous, &previous) != 0)
            return startApp();
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (CPU_ISSET(cpu, &previous)) {
                CPU_SET(cpu, &one);
                break;
            }
        }
        // The child takes the test's affinity with it; the test gets its own back at once.
        ::sched_setaffinity(0, sizeof one, &one);
        std::unique_ptr<AppProcess> app = startApp();
        ::sched_setaffinity(0, sizeof previous, &previous);
        return app;
    }

    // The window of `app` that appears within five seconds, beside those in `shownBefore`.
    static std::optional<QRect> newWindow(AppProcess &app, const QList<quint32> &shownBefore)
    {
        const QDeadlineTimer deadline(5000);
        while (!deadline.hasExpired()) {
            for (const auto &[window, geometry] : DesktopTools::visibleWindows(app.processId())) {
                if (!shownBefore.contains(window))
                    return geometry;
            }
            QTest::qWait(100);
        }
        return std::nullopt;
    }

    static QList<quint32> shownWindows(AppProcess &app)
    {
        QList<quint32> windows;
        for (const auto &[window, geometry] : DesktopTools::visibleWindows(app.processId()))
            windows.append(window);
        return windows;
    }

    // Opens the tray menu with a right click on the icon and clicks its last item, "Quit
    // Quillvane".
    static bool quitThroughTrayMenu(AppProcess &app, QString *failure)
    {
        TrayIconFinder tray;
        // An app that has just started may not have docked its icon yet: the tray's client
        // reparents it in its own time.
        std::optional<TrayIconFinder::Icon> icon;
        const QDeadlineTimer docked(20000);
        while (!(icon = tray.find(app.processId())) && app.isRunning() && !docked.hasExpired())
            QTest::qWait(50);
        if (!icon) {
            *failure = QStringLiteral("no tray icon");
            return false;
        }
        const QPoint clickPoint = icon->geometry.center();
        QList<quint32> shownBefore;
        for (const auto &[window, geometry] : DesktopTools::visibleWindows(app.processId()))
            shownBefore.append(window);
        if (!DesktopTools::click(clickPoint, 3)) {
            *failure = QStringLiteral("xdotool click failed");
            return false;
        }
        // The menu is the window that appears: near the icon, but moved to fit inside the screen.
        std::optional<QRect> menu;
        const QDeadlineTimer deadline(5000);
        while (!menu && !deadline.hasExpired()) {
            for (const auto &[window, geometry] : DesktopTools::visibleWindows(app.processId())) {
                if (!shownBefore.contains(window))
                    menu = geometry;
            }
            if (!menu)
                QThread::msleep(100);
        }
        if (!menu) {
            *failure = QStringLiteral("the tray menu did not open after a click at %1,%2; windows:")
                           .arg(clickPoint.x())
                           .arg(clickPoint.y());
            for (const auto &[window, geometry] : DesktopTools::visibleWindows(app.processId()))
                *failure += QStringLiteral(" %1 at %2,%3 %4x%5")
                                .arg(window)
                                .arg(geometry.x())
                                .arg(geometry.y())
                                .arg(geometry.width())
                                .arg(geometry.height());
            return false;
        }
        // The last item's centre: its rows are about 20 px high above a small frame.
        if (!DesktopTools::click(QPoint(menu->center().x(), menu->bottom() - 12))) {
            *failure = QStringLiteral("xdotool click failed");
            return false;
        }
        return true;
    }

private Q_SLOTS:
    void init()
    {
        QUILLVANE_REQUIRE(SessionFeature::windowManager);
        // Each test's home is a fresh folder in the temporary folder the executable started with,
        // whatever the tests before it did.
        QCOMPARE(QDir::tempPath(), m_temporaryFolder);
        m_home = std::make_unique<TestHome>();
        QVERIFY2(m_home->isValid(), qPrintable(m_home->errorString()));
        QVERIFY2(m_home->path().startsWith(m_temporaryFolder + QLatin1Char('/')), qPrintable(m_home->path()));
        QVERIFY(QDir().mkpath(QFileInfo(configFile()).path()));
    }

    void cleanup() { m_home.reset(); }

    void dictationIsTypedIntoTheFrontmostEditor()
    {
        QUILLVANE_REQUIRE(SessionFeature::soundServer);
        const QString phrase = QStringLiteral("spoken words reach the editor");
        completeOnboarding();

        installStandardModel(phrase);
        const QString speech = speak(QStringLiteral("Please write this into the editor"));
        QString error;

        EditorWindow editor(m_home->path() + QStringLiteral("/document.txt"));
        QVERIFY2(editor.start(&error), qPrintable(error));
        QVERIFY2(editor.waitUntilActive(20000), "the editor's window did not become active");

        const std::unique_ptr<AppProcess> app = startApp();
        QVERIFY(app->isRunning());
        QVERIFY2(app->waitForLine(QStringLiteral("✅ SUCCESS — swapped to Standard"), 60s), qPrintable(app->report()));
        QVERIFY2(app->hasLine(QStringLiteral("global shortcuts active")), qPrintable(app->report()));

        QVERIFY2(editor.activate(), "the editor is not the active window");
        dictate(*app, speech);
        if (QTest::currentTestFailed())
            return;

        // One record in the history file, with the standard model's name.
        const QJsonArray records = waitForHistory(*app, 30000);
        QCOMPARE(records.size(), 1);
        const QJsonObject record = records.first().toObject();
        QCOMPARE(record.value(QStringLiteral("text")).toString(), phrase);
        QCOMPARE(record.value(QStringLiteral("modelUsed")).toString(), QStringLiteral("Standard"));
        QCOMPARE(record.value(QStringLiteral("language")).toString(), QStringLiteral("english"));

        // Exactly the phrase in the editor: the stop key was taken by the app's grab and did
        // not type a blank into the document.
        std::optional<QString> typed;
        QTRY_VERIFY2_WITH_TIMEOUT((typed = editor.savedText()) == phrase,
            qPrintable(QStringLiteral("editor holds \"%1\"\n").arg(typed.value_or(QString())) + app->report()), 15000);

        // The recording goes once the result has been shown for 3 s.
        QTRY_VERIFY2_WITH_TIMEOUT(recordings().isEmpty(), qPrintable(recordings().join(QLatin1Char(' '))), 15000);

        quitApp(*app);
    }

    // Without a window manager nobody publishes the active window: the window with the keyboard
    // focus is the target, and it is focused directly again for the paste.
    void dictationReachesTheFocusedTerminalWithoutAWindowManager()
    {
        QUILLVANE_REQUIRE(SessionFeature::soundServer);
        const QString phrase = QStringLiteral("typed without a window manager");
        completeOnboarding();
        installStandardModel(phrase);
        if (QTest::currentTestFailed())
            return;
        const QString speech = speak(QStringLiteral("Please write this into the terminal"));

        PrivateXServer desktop;
        QString error;
        QVERIFY2(desktop.start(&error), qPrintable(error));
        const PrivateXServer::Use onDesktop(desktop);

        // xterm running `cat` on a raw line: every byte pasted into it lands in a file.
        const QString ready = m_home->path() + QStringLiteral("/ready");
        const QString received = m_home->path() + QStringLiteral("/received");
        QProcess xterm;
        xterm.setProcessChannelMode(QProcess::ForwardedChannels);
        xterm.start(QStringLiteral("xterm"),
            {QStringLiteral("-u8"), QStringLiteral("-e"), QStringLiteral("sh"), QStringLiteral("-c"),
                QStringLiteral("stty raw -echo && : > %1 && exec cat > %2").arg(ready, received)});
        QVERIFY2(xterm.waitForStarted(10000), qPrintable(xterm.errorString()));
        const auto stopXterm = qScopeGuard([&xterm] {
            xterm.kill();
            xterm.waitForFinished(5000);
        });
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(ready), 20000);
        QString window;
        QCOMPARE(DesktopTools::run(QStringLiteral("xdotool"),
                     {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--pid"),
                         QString::number(xterm.processId())},
                     &window),
            0);
        window = window.split(QLatin1Char('\n')).first().trimmed();
        QCOMPARE(DesktopTools::run(
                     QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), window}),
            0);

        const std::unique_ptr<AppProcess> app = startApp();
        QVERIFY2(app->waitForLine(QStringLiteral("✅ SUCCESS — swapped to Standard"), 60s), qPrintable(app->report()));
        QVERIFY2(app->hasLine(QStringLiteral("global shortcuts active")), qPrintable(app->report()));
        dictate(*app, speech);
        if (QTest::currentTestFailed())
            return;

        QTRY_COMPARE_WITH_TIMEOUT(fileText(received), phrase, 60000);
        QVERIFY2(
            app->hasLine(QStringLiteral("[TextInjector] Remembered target app: XTerm")), qPrintable(app->report()));
        QVERIFY2(app->waitForLine(QStringLiteral("[TextInjector] ✅ Shift+Insert sent to frontmost app"), 10s),
            qPrintable(app->report()));
        // Nothing more arrives.
        QTest::qWait(500);
        QCOMPARE(fileText(received), phrase);
        app->stop();
    }

    void spokenWordsReachTheEditorWithTheRealModel()
    {
        QUILLVANE_REQUIRE(SessionFeature::soundServer);
        QUILLVANE_REQUIRE_REAL_MODEL();
        // The English-only tiny model, installed as the tiny size ("Nano") that the app loads.
        completeOnboarding(QStringLiteral("tiny"));
        QString error;
        QVERIFY2(RealWhisperModel::installAt(modelFile(WhisperModelSize::tiny), &error), qPrintable(error));

        // Two sentences in one dictation.
        const QStringList sentences = SpokenSentences::texts();
        const QString said = sentences.at(1) + QLatin1Char(' ') + sentences.at(5);
        const QString speech = m_home->path() + QStringLiteral("/speech.wav");
        QVERIFY2(TestAudio::speak(said, speech, &error), qPrintable(error));

        EditorWindow editor(m_home->path() + QStringLiteral("/document.txt"));
        QVERIFY2(editor.start(&error), qPrintable(error));
        QVERIFY2(editor.waitUntilActive(20000), "the editor's window did not become active");

        const std::unique_ptr<AppProcess> app = startApp();
        QVERIFY(app->isRunning());
        QVERIFY2(app->waitForLine(QStringLiteral("✅ SUCCESS — swapped to Nano"), 120s), qPrintable(app->report()));
        QVERIFY2(app->hasLine(QStringLiteral("global shortcuts active")), qPrintable(app->report()));

        QVERIFY2(editor.activate(), "the editor is not the active window");
        dictate(*app, speech);
        if (QTest::currentTestFailed())
            return;

        // The machine may be busy: the final pass on real weights gets time.
        const QJsonArray records = waitForHistory(*app, 180000);
        QCOMPARE(records.size(), 1);
        const QJsonObject record = records.first().toObject();
        const QString heard = record.value(QStringLiteral("text")).toString();
        QCOMPARE(record.value(QStringLiteral("modelUsed")).toString(), QStringLiteral("Nano"));
        QCOMPARE(record.value(QStringLiteral("language")).toString(), QStringLiteral("english"));
        const int recordErrors = WordErrorRate::errors(said, heard);
        const auto words = WordErrorRate::words(said).size();
        qInfo("said \"%s\"\nrecord %d/%lld errors: \"%s\"", qPrintable(said), recordErrors,
            static_cast<long long>(words), qPrintable(heard));
        QVERIFY2(recordErrors <= 0.2 * double(words), qPrintable(heard));

        // The editor receives the same words.
        std::optional<QString> typed;
        QTRY_VERIFY2_WITH_TIMEOUT((typed = editor.savedText()) == heard,
            qPrintable(QStringLiteral("editor holds \"%1\"\n").arg(typed.value_or(QString())) + app->report()), 15000);
        QVERIFY(WordErrorRate::errors(said, *typed) <= 0.2 * double(words));

        quitApp(*app);
    }

    // A logout, a shutdown or Ctrl+C in a terminal: the application ends through its own quit
    // path and exits normally, where the signal's default action would kill it.
    void terminationSignalEndsTheProcessLikeQuit_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGHUP") << SIGHUP;
        QTest::newRow("SIGINT") << SIGINT;
    }

    void terminationSignalEndsTheProcessLikeQuit()
    {
        QFETCH(int, signalNumber);
        completeOnboarding();
        const std::unique_ptr<AppProcess> app = startApp();
        QVERIFY2(app->waitForLine(QStringLiteral("[HotkeyManager]"), 20s), qPrintable(app->report()));
        QCOMPARE(::kill(pid_t(app->processId()), signalNumber), 0);
        QVERIFY2(app->waitForExit(10s), qPrintable(app->report()));
        QCOMPARE(app->exitStatus(), QProcess::NormalExit);
        QCOMPARE(app->exitCode(), 0);
    }

    void quitFromTheTrayMenuEndsTheProcess()
    {
        completeOnboarding();
        const std::unique_ptr<AppProcess> app = startApp();
        TrayIconFinder tray;
        QVERIFY(tray.hasTray());
        QTRY_VERIFY2_WITH_TIMEOUT(tray.find(app->processId()).has_value(), qPrintable(app->report()), 20000);
        const QRect icon = tray.find(app->processId())->geometry;
        QVERIFY2(icon.width() >= 16 && icon.width() <= 64 && icon.height() >= 16 && icon.height() <= 64,
            qPrintable(QStringLiteral("icon geometry %1x%2").arg(icon.width()).arg(icon.height())));

        quitApp(*app);
    }

    // The user stopped the recording, then quits from the tray or logs out while the final pass
    // runs on real speech: the words still reach the history, before the process ends or, when
    // the pass could not finish in time, at the next launch, once.
    void quitDuringTheFinalPassKeepsTheWords_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("tray menu") << 0;
        QTest::newRow("SIGTERM") << SIGTERM;
    }

    void quitDuringTheFinalPassKeepsTheWords()
    {
        QFETCH(int, signalNumber);
        QUILLVANE_REQUIRE(SessionFeature::soundServer);
        QUILLVANE_REQUIRE_REAL_MODEL();
        completeOnboarding(QStringLiteral("tiny"));
        QString error;
        QVERIFY2(RealWhisperModel::installAt(modelFile(WhisperModelSize::tiny), &error), qPrintable(error));
        // Three sentences: a pass long enough for the quit to land inside it.
        const QStringList sentences = SpokenSentences::texts();
        const QString said = sentences.at(1) + QLatin1Char(' ') + sentences.at(4) + QLatin1Char(' ') + sentences.at(5);
        const QString speech = m_home->path() + QStringLiteral("/speech.wav");
        QVERIFY2(TestAudio::speak(said, speech, &error), qPrintable(error));

        const auto quit = [signalNumber](AppProcess &app) {
            if (signalNumber == 0) {
                QString failure;
                QVERIFY2(quitThroughTrayMenu(app, &failure), qPrintable(failure + QLatin1Char('\n') + app.report()));
            } else {
                QCOMPARE(::kill(pid_t(app.processId()), signalNumber), 0);
            }
            QVERIFY2(app.waitForExit(30s), qPrintable(app.report()));
            QCOMPARE(app.exitStatus(), QProcess::NormalExit);
            QCOMPARE(app.exitCode(), 0);
        };

        {
            // On one processor the pass takes seconds, the quit through the tray menu a fraction of
            // one: the quit lands inside the pass.
            const std::unique_ptr<AppProcess> app = startOnOneProcessor();
            QVERIFY2(app->waitForLine(QStringLiteral("✅ SUCCESS — swapped to Nano"), 120s), qPrintable(app->report()));
            QVERIFY2(app->hasLine(QStringLiteral("global shortcuts active")), qPrintable(app->report()));
            dictate(*app, speech);
            if (QTest::currentTestFailed())
                return;
            QVERIFY2(app->waitForLine(QStringLiteral("🎙️ Transcribing file:"), 30s), qPrintable(app->report()));
            quit(*app);
            if (QTest::currentTestFailed())
                return;
            QVERIFY2(app->hasLine(QStringLiteral("[QuillvaneApp] Waiting for the final transcription before quitting")),
                qPrintable(app->report()));
            qInfo("kept for the next launch: %lld", static_cast<long long>(keptRecordings().size()));
            // The stopped recording left the temporary folder either way.
            QVERIFY2(recordings().isEmpty(), qPrintable(recordings().join(QLatin1Char(' '))));
            QCOMPARE(historyRecords().size() + keptRecordings().size(), 1);
        }

        if (!keptRecordings().isEmpty()) {
            const std::unique_ptr<AppProcess> next = startApp();
            // The model's load and the pass on real weights.
            QVERIFY2(waitForHistory(*next, 240000).size() == 1, qPrintable(next->report()));
            QVERIFY2(next->hasLine(QStringLiteral("Transcribing a recording kept from an earlier session")),
                qPrintable(next->report()));
            QTRY_VERIFY_WITH_TIMEOUT(keptRecordings().isEmpty(), 10000);
            quitApp(*next);
        }

        const QJsonArray records = historyRecords();
        QCOMPARE(records.size(), 1);
        const QJsonObject record = records.first().toObject();
        QCOMPARE(record.value(QStringLiteral("modelUsed")).toString(), QStringLiteral("Nano"));
        QCOMPARE(record.value(QStringLiteral("language")).toString(), QStringLiteral("english"));
        const QString heard = record.value(QStringLiteral("text")).toString();
        const auto words = WordErrorRate::words(said).size();
        const int errors = WordErrorRate::errors(said, heard);
        qInfo("said \"%s\"\nrecord %d/%lld errors: \"%s\"", qPrintable(said), errors, static_cast<long long>(words),
            qPrintable(heard));
        QVERIFY2(errors <= 0.2 * double(words), qPrintable(heard));
        QVERIFY(recordings().isEmpty());
    }

    // The user stopped a dictation, and the process ends during its final pass in a way that runs
    // none of the quit path: the X server goes (a logout without a session manager, an X crash),
    // or the process is killed. The recording was kept when the user stopped it: the next launch
    // puts its words into the history, once. With a full data folder neither a copy nor a record
    // can be written: the recording stays where it is, and the user is told where.
    void aStoppedDictationOutlivesTheEndOfTheProcess_data()
    {
        QTest::addColumn<QString>("end");
        QTest::newRow("X server killed") << QStringLiteral("X server killed");
        QTest::newRow("SIGKILL") << QStringLiteral("SIGKILL");
        QTest::newRow("data folder full") << QStringLiteral("data folder full");
    }

    void aStoppedDictationOutlivesTheEndOfTheProcess()
    {
        QFETCH(QString, end);
        QUILLVANE_REQUIRE(SessionFeature::soundServer);
        // The base shape with a long phrase: a final pass of a few seconds, time enough for the
        // end to land inside it.
        completeOnboarding(QStringLiteral("base"));
        RandomWhisperModel::Options model;
        model.shape = RandomWhisperModel::Shape::base;
        model.phrase.clear();
        for (int i = 0; i < 60; ++i)
            model.phrase << QStringLiteral("word%1").arg(i);
        const QString phrase = model.phrase.join(QLatin1Char(' '));
        const QString file = modelFile(WhisperModelSize::base);
        QVERIFY(QDir().mkpath(QFileInfo(file).path()));
        QString error;
        QVERIFY2(RandomWhisperModel::write(file, model, &error), qPrintable(error));
        const QString speech = speak(QStringLiteral("one two three four five six seven eight nine ten"));

        // The data folder on a small file system of its own, filled once the model is loaded.
        const QString dataFolder = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Quillvane");
        QVERIFY(QDir().mkpath(dataFolder));
        const bool fullDisk = end == QStringLiteral("data folder full");
        SmallFileSystem dataDisk(dataFolder);
        if (fullDisk)
            QUILLVANE_MOUNT_SMALL_FILE_SYSTEM(dataDisk, 64 * 1024);
        FakeNotificationServer notifications;
        QVERIFY2(notifications.registerOn(QDBusConnection::sessionBus(), &error), qPrintable(error));

        QString recording;
        {
            PrivateXServer desktop;
            QVERIFY2(desktop.start(&error), qPrintable(error));
            const PrivateXServer::Use onDesktop(desktop);
            const std::unique_ptr<AppProcess> app = startApp();
            QVERIFY2(app->waitForLine(QStringLiteral("✅ SUCCESS — swapped to Lite"), 60s), qPrintable(app->report()));
            QVERIFY2(app->waitForLine(QStringLiteral("global shortcuts active"), 10s), qPrintable(app->report()));
            if (fullDisk)
                QVERIFY(dataDisk.fill());
            dictate(*app, speech);
            if (QTest::currentTestFailed())
                return;
            recording = recordings().constFirst();
            QVERIFY2(app->waitForLine(QStringLiteral("🎙️ Transcribing file:"), 30s), qPrintable(app->report()));
            if (end == QStringLiteral("X server killed"))
                desktop.kill();
            else if (end == QStringLiteral("SIGKILL"))
                QCOMPARE(::kill(pid_t(app->processId()), SIGKILL), 0);
            else
                QCOMPARE(::kill(pid_t(app->processId()), SIGTERM), 0);
            // With the event loop running: the notification server here answers the app.
            QTRY_VERIFY_WITH_TIMEOUT(!app->isRunning(), 30000);
            QVERIFY(app->waitForExit(1s));
            if (end != QStringLiteral("SIGKILL")) {
                // No crash on the way out.
                QVERIFY2(app->exitStatus() == QProcess::NormalExit, qPrintable(app->report()));
            }
            if (!fullDisk) {
                // The end came while the pass ran: its words never reached the history.
                QVERIFY2(!app->hasLine(QStringLiteral("✅ Transcribed")), qPrintable(app->report()));
                QVERIFY(historyRecords().isEmpty());
                QCOMPARE(keptRecordings(), QStringList {recording});
            } else {
                // Nothing could be written: the recording is where it was, and the user knows.
                QCOMPARE(recordings(), QStringList {recording});
                QVERIFY(keptRecordings().isEmpty());
                QVERIFY(historyRecords().isEmpty());
                QString told;
                for (const FakeNotificationServer::Notification &shown : notifications.notifications())
                    told += shown.body + QLatin1Char('\n');
                QVERIFY2(told.contains(recording), qPrintable(told + app->outputLines().join(QLatin1Char('\n'))));
                const QStringList lines = app->outputLines();
                QVERIFY2(!lines.filter(recording).isEmpty(), qPrintable(app->report()));
                QVERIFY2(lines.filter(QStringLiteral("next launch")).isEmpty(), qPrintable(app->report()));
                return;
            }
        }

        const std::unique_ptr<AppProcess> next = startApp();
        QVERIFY2(waitForHistory(*next, 60000).size() == 1, qPrintable(next->report()));
        QTRY_VERIFY_WITH_TIMEOUT(keptRecordings().isEmpty(), 10000);
        // The recording left behind in the temporary folder goes with its copy.
        QVERIFY2(recordings().isEmpty(), qPrintable(recordings().join(QLatin1Char(' '))));
        quitApp(*next);
        const QJsonArray records = historyRecords();
        QCOMPARE(records.size(), 1);
        QCOMPARE(records.first().toObject().value(QStringLiteral("text")).toString(), phrase);
        QCOMPARE(records.first().toObject().value(QStringLiteral("modelUsed")).toString(), QStringLiteral("Lite"));
    }

    // The user quits while the final pass of a stopped dictation runs: by a logout's SIGTERM, sent
    // alone or with the SIGHUP that systemd sends right after it, or by the tray menu. The quit
    // waits for the pass, and the words reach the history before the process ends. Asked again
    // while it waits (a second SIGTERM, Ctrl+C), the process ends at once: the recording's kept
    // copy holds the words, which the next launch puts into the history, once. Where no copy could
    // be kept (its folder cannot be written), the recording stays where it is, and the user is
    // told where.
    void aQuitWaitsForTheFinalPassUnlessAskedAgain_data()
    {
        QTest::addColumn<QString>("first"); // "SIGTERM", "SIGTERM+SIGHUP" (sent together), "tray menu"
        QTest::addColumn<int>("again"); // sent once the quit waits; 0 for none
        QTest::addColumn<bool>("copyKept");
        for (const bool copyKept : {true, false}) {
            const QByteArray copy = copyKept ? ", copy kept" : ", no copy";
            QTest::newRow("SIGTERM" + copy) << QStringLiteral("SIGTERM") << 0 << copyKept;
            QTest::newRow("SIGTERM+SIGHUP at once" + copy) << QStringLiteral("SIGTERM+SIGHUP") << 0 << copyKept;
            QTest::newRow("SIGTERM, SIGTERM while it waits" + copy)
                << QStringLiteral("SIGTERM") << int(SIGTERM) << copyKept;
        }
        QTest::newRow("tray menu, SIGINT while it waits, copy kept")
            << QStringLiteral("tray menu") << int(SIGINT) << true;
    }

    void aQuitWaitsForTheFinalPassUnlessAskedAgain()
    {
        QFETCH(QString, first);
        QFETCH(int, again);
        QFETCH(bool, copyKept);
        QUILLVANE_REQUIRE(SessionFeature::soundServer);
        // The tiny shape with a long phrase on one processor: a final pass of a second or two, time
        // for a request to land inside it, and well inside the quit's wait on a busy machine.
        completeOnboarding(QStringLiteral("tiny"));
        RandomWhisperModel::Options model;
        model.shape = RandomWhisperModel::Shape::tiny;
        model.phrase.clear();
        for (int i = 0; i < 60; ++i)
            model.phrase << QStringLiteral("word%1").arg(i);
        const QString phrase = model.phrase.join(QLatin1Char(' '));
        const QString file = modelFile(WhisperModelSize::tiny);
        QVERIFY(QDir().mkpath(QFileInfo(file).path()));
        QString error;
        QVERIFY2(RandomWhisperModel::write(file, model, &error), qPrintable(error));
        const QString speech = speak(QStringLiteral("one two three four five six seven eight nine ten"));
        if (!copyKept) {
            // A file where the folder of the kept copies belongs: no copy can be written, by root
            // either.
            QFile blocker(qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Quillvane/unfinished-recordings"));
            QVERIFY(QDir().mkpath(QFileInfo(blocker).path()));
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        FakeNotificationServer notifications;
        QVERIFY2(notifications.registerOn(QDBusConnection::sessionBus(), &error), qPrintable(error));
        // The notices that say words could not be saved.
        const auto told = [&notifications] {
            QStringList bodies;
            for (const FakeNotificationServer::Notification &shown : notifications.notifications()) {
                if (shown.body.startsWith(QStringLiteral("The words of a dictation could not be saved: ")))
                    bodies.append(shown.body);
            }
            return bodies;
        };
        const bool hurried = again != 0;

        {
            const std::unique_ptr<AppProcess> app = startOnOneProcessor();
            QVERIFY2(app->waitForLine(QStringLiteral("✅ SUCCESS — swapped to Nano"), 120s), qPrintable(app->report()));
            QVERIFY2(app->waitForLine(QStringLiteral("global shortcuts active"), 10s), qPrintable(app->report()));
            dictate(*app, speech);
            if (QTest::currentTestFailed())
                return;
            const QString recording = recordings().constFirst();
            QVERIFY2(app->waitForLine(QStringLiteral("🎙️ Transcribing file:"), 30s), qPrintable(app->report()));
            QCOMPARE(app->hasLine(QStringLiteral("No copy of the recording")), !copyKept);
            QElapsedTimer sinceTheRequest;
            sinceTheRequest.start();
            if (first == QStringLiteral("tray menu")) {
                QString failure;
                QVERIFY2(quitThroughTrayMenu(*app, &failure), qPrintable(failure + QLatin1Char('\n') + app->report()));
            } else {
                QCOMPARE(::kill(pid_t(app->processId()), SIGTERM), 0);
                if (first == QStringLiteral("SIGTERM+SIGHUP"))
                    QCOMPARE(::kill(pid_t(app->processId()), SIGHUP), 0);
            }
            QVERIFY2(app->waitForLine(
                         QStringLiteral("[QuillvaneApp] Waiting for the final transcription before quitting"), 10s),
                qPrintable(app->report()));
            QVERIFY2(app->isRunning(), qPrintable(app->report()));
            const qint64 waitBegan = sinceTheRequest.elapsed();
            if (hurried)
                QCOMPARE(::kill(pid_t(app->processId()), again), 0);
            // With the event loop running: the notification server here answers the app.
            QTRY_VERIFY2_WITH_TIMEOUT(!app->isRunning(), qPrintable(app->report()), 30000);
            qInfo("the quit waited from %lld ms to %lld ms after the first request", static_cast<long long>(waitBegan),
                static_cast<long long>(sinceTheRequest.elapsed()));
            QVERIFY(app->waitForExit(1s));
            QCOMPARE(app->exitStatus(), QProcess::NormalExit);
            QCOMPARE(app->exitCode(), 0);
            QCOMPARE(app->hasLine(QStringLiteral("[QuillvaneApp] Asked again to quit: waiting no longer")), hurried);
            const QStringList notices = told();
            if (!hurried) {
                // The quit waited: the words are in the history, and nothing is left to tell.
                QVERIFY2(app->hasLine(QStringLiteral("✅ Transcribed")), qPrintable(app->report()));
                const QJsonArray records = historyRecords();
                QCOMPARE(records.size(), 1);
                QCOMPARE(records.first().toObject().value(QStringLiteral("text")).toString(), phrase);
                QVERIFY(keptRecordings().isEmpty());
                QVERIFY2(recordings().isEmpty(), qPrintable(recordings().join(QLatin1Char(' '))));
                QVERIFY2(notices.isEmpty(), qPrintable(notices.join(QLatin1Char('\n'))));
                return;
            }
            QVERIFY2(!app->hasLine(QStringLiteral("✅ Transcribed")), qPrintable(app->report()));
            QVERIFY(historyRecords().isEmpty());
            if (!copyKept) {
                // The recording is where it was, and the user knows where.
                QCOMPARE(recordings(), QStringList {recording});
                QVERIFY(keptRecordings().isEmpty());
                const QString path = privateTemporaryFolder() + QLatin1Char('/') + recording;
                QVERIFY2(notices.size() == 1 && notices.first().contains(path),
                    qPrintable(notices.join(QLatin1Char('\n')) + QLatin1Char('\n') + app->report()));
                return;
            }
            QCOMPARE(keptRecordings(), QStringList {recording});
            QVERIFY2(recordings().isEmpty(), qPrintable(recordings().join(QLatin1Char(' '))));
            QVERIFY2(notices.isEmpty(), qPrintable(notices.join(QLatin1Char('\n'))));
        }

        const std::unique_ptr<AppProcess> next = startApp();
        QVERIFY2(waitForHistory(*next, 120000).size() == 1, qPrintable(next->report()));
        QTRY_VERIFY_WITH_TIMEOUT(keptRecordings().isEmpty(), 10000);
        quitApp(*next);
        const QJsonArray records = historyRecords();
        QCOMPARE(records.size(), 1);
        QCOMPARE(records.first().toObject().value(QStringLiteral("text")).toString(), phrase);
        QCOMPARE(records.first().toObject().value(QStringLiteral("modelUsed")).toString(), QStringLiteral("Nano"));
    }

    // A kill at the worst moments of storing a stopped dictation: as the history file that holds
    // its record is moved into place (its kept copy is still there), as the kept copy's note is
    // written at the stop, and as the next launch's recovery of a copy saves its record. The kill
    // is aimed by a watch on the folder, at the instant the file appears. Whatever the disk held
    // at the kill, the launch after it holds the words exactly once, and no copy or note is left.
    void aKillWhileADictationIsStoredLeavesItsWordsOnce_data()
    {
        QTest::addColumn<QString>("firstKillAt");
        QTest::addColumn<bool>("killTheRecovery");
        QTest::newRow("history file renamed after the dictation") << QStringLiteral("history.json") << false;
        QTest::newRow("kept note written at the stop") << QStringLiteral(".wav.json") << false;
        // The copy's audio written at the stop, then the next launch killed as it saves the record.
        QTest::newRow("history file renamed by the next launch's recovery") << QStringLiteral(".wav") << true;
    }

    void aKillWhileADictationIsStoredLeavesItsWordsOnce()
    {
        QFETCH(QString, firstKillAt);
        QFETCH(bool, killTheRecovery);
        QUILLVANE_REQUIRE(SessionFeature::soundServer);
        const QString phrase = QStringLiteral("stored once whatever the kill");
        completeOnboarding();
        installStandardModel(phrase);
        if (QTest::currentTestFailed())
            return;
        const QString speech = speak(QStringLiteral("Please keep these words"));
        const QString dataFolder = QFileInfo(historyFile()).path();
        const QString keptFolder = dataFolder + QStringLiteral("/unfinished-recordings");
        QVERIFY(QDir().mkpath(keptFolder));
        const auto folderOf = [&](const QString &nameEnding) {
            return nameEnding == QStringLiteral("history.json") ? dataFolder : keptFolder;
        };
        const auto keptFiles = [&keptFolder] {
            return QDir(keptFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(QLatin1Char(' '));
        };

        // A launch that the watch kills at the file's appearance, after a dictation or during
        // whatever the launch does by itself.
        const auto killedLaunch = [&](const QString &nameEnding, bool dictating) {
            const std::unique_ptr<AppProcess> app = startApp();
            KillWhenFileAppears kill;
            QString error;
            QVERIFY2(kill.watch(folderOf(nameEnding), nameEnding, app->processId(), &error), qPrintable(error));
            if (dictating) {
                QVERIFY2(app->waitForLine(QStringLiteral("✅ SUCCESS — swapped to Standard"), 60s),
                    qPrintable(app->report()));
                QVERIFY2(app->waitForLine(QStringLiteral("global shortcuts active"), 10s), qPrintable(app->report()));
                dictate(*app, speech);
                if (QTest::currentTestFailed())
                    return;
            }
            QVERIFY2(app->waitForExit(60s), qPrintable(app->report()));
            QVERIFY2(kill.hasFired(), qPrintable(app->report()));
            qInfo("killed as %s appeared; kept: %s; records: %lld", qPrintable(nameEnding), qPrintable(keptFiles()),
                static_cast<long long>(historyRecords().size()));
        };
        killedLaunch(firstKillAt, true);
        if (QTest::currentTestFailed())
            return;
        if (killTheRecovery) {
            killedLaunch(QStringLiteral("history.json"), false);
            if (QTest::currentTestFailed())
                return;
        }

        const std::unique_ptr<AppProcess> last = startApp();
        // Settled: the copy has been transcribed, or found in the history, and is gone.
        QTRY_VERIFY2_WITH_TIMEOUT(!historyRecords().isEmpty() && keptFiles().isEmpty(),
            qPrintable(QStringLiteral("kept: ") + keptFiles() + QLatin1Char('\n') + last->report()), 60000);
        quitApp(*last);
        const QJsonArray records = historyRecords();
        QCOMPARE(records.size(), 1);
        QCOMPARE(records.first().toObject().value(QStringLiteral("text")).toString(), phrase);
        QVERIFY2(keptFiles().isEmpty(), qPrintable(keptFiles()));
    }

    // Quitting from the tray while whisper.cpp works on a pass: the process ends cleanly (a
    // worker that still computed while the process tore down crashed it now and then). A
    // recording still running is abandoned to the start-up sweep; the words of a stopped one
    // reach the history, or a kept copy waits for the next launch. Launched again and again, to
    // catch a crash of one run in ten.
    void quitDuringAPassEndsCleanly_data()
    {
        QTest::addColumn<bool>("finalPass");
        QTest::newRow("live pass") << false;
        QTest::newRow("final pass") << true;
    }

    void quitDuringAPassEndsCleanly()
    {
        QFETCH(bool, finalPass);
        QUILLVANE_REQUIRE(SessionFeature::soundServer);
        // The base shape costs a second or more a pass, and a long phrase keeps the decoder busy:
        // time enough for the tray menu's click to land inside the pass.
        completeOnboarding(QStringLiteral("base"));
        RandomWhisperModel::Options model;
        model.shape = RandomWhisperModel::Shape::base;
        model.phrase.clear();
        for (int i = 0; i < 60; ++i)
            model.phrase << QStringLiteral("word%1").arg(i);
        const QString file = modelFile(WhisperModelSize::base);
        QVERIFY(QDir().mkpath(QFileInfo(file).path()));
        QString error;
        QVERIFY2(RandomWhisperModel::write(file, model, &error), qPrintable(error));

        // Speech, so that the passes run whisper.cpp: silence never reaches it. The live
        // preview's first pass starts 2 s into the recording, while this still plays.
        const QString speech = speak(QStringLiteral("one two three four five six seven eight nine ten"));
        const auto play = [&speech] {
            return DesktopTools::run(QStringLiteral("paplay"),
                       {QStringLiteral("--device=") + qEnvironmentVariable("QUILLVANE_TEST_SPEAKER"), speech})
                == 0;
        };

        constexpr int launches = 12;
        int quitInsideTheFinalPass = 0;
        for (int launch = 0; launch < launches; ++launch) {
            const std::unique_ptr<AppProcess> app = startApp();
            QVERIFY2(app->waitForLine(QStringLiteral("✅ SUCCESS — swapped to Lite"), 60s), qPrintable(app->report()));
            QVERIFY(recordings().isEmpty());
            QVERIFY(DesktopTools::pressKeys(QStringLiteral("ctrl+alt+space")));
            QTRY_VERIFY2_WITH_TIMEOUT(recordings().size() == 1, qPrintable(app->report()), 10000);
            QVERIFY(play());
            if (finalPass) {
                QVERIFY(DesktopTools::pressKeys(QStringLiteral("space")));
                QVERIFY2(
                    app->waitForLine(QStringLiteral("🎙️ Transcribing file:"), 10s), qPrintable(app->report()));
            }
            quitApp(*app);
            if (QTest::currentTestFailed()) {
                qWarning("launch %d of %d", launch + 1, launches);
                return;
            }
            if (finalPass) {
                if (app->hasLine(QStringLiteral("Waiting for the final transcription before quitting")))
                    ++quitInsideTheFinalPass;
                QVERIFY2(recordings().isEmpty(), qPrintable(recordings().join(QLatin1Char(' ')) + app->report()));
                // Every stopped dictation is in the history or waits for the next launch.
                QCOMPARE(historyRecords().size() + keptRecordings().size(), launch + 1);
            } else {
                QCOMPARE(recordings().size(), 1);
                QVERIFY(keptRecordings().isEmpty());
                QVERIFY(historyRecords().isEmpty());
                // Left for the sweep of a later launch; this test's next dictation wants a clean folder.
                QVERIFY(QFile::remove(privateTemporaryFolder() + QLatin1Char('/') + recordings().constFirst()));
            }
        }
        if (finalPass) {
            qInfo("%d of %d quits landed inside the final pass", quitInsideTheFinalPass, launches);
            QVERIFY2(quitInsideTheFinalPass > 0, "no quit landed inside a final pass");
        }
    }

    // A paste that its target never takes keeps a key bound to "v" under a layout without
    // Latin letters until the target has had its time. The application ends meanwhile, by a
    // logout's or a shutdown's signal or by its menu: the user's keyboard is as it was before.
    void keyboardIsRestoredWhenTheAppEndsDuringAPaste_data()
    {
        QTest::addColumn<QString>("layouts");
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("endSignal");
        QTest::newRow("ru, SIGTERM") << QStringLiteral("ru") << 0 << int(SIGTERM);
        QTest::newRow("us,ru, SIGTERM") << QStringLiteral("us,ru") << 1 << int(SIGTERM);
        QTest::newRow("ru, SIGHUP") << QStringLiteral("ru") << 0 << int(SIGHUP);
        QTest::newRow("us,ru, SIGHUP") << QStringLiteral("us,ru") << 1 << int(SIGHUP);
        QTest::newRow("us,ru, Quit") << QStringLiteral("us,ru") << 1 << 0;
    }

    void keyboardIsRestoredWhenTheAppEndsDuringAPaste()
    {
        QFETCH(QString, layouts);
        QFETCH(int, group);
        QFETCH(int, endSignal);
        QUILLVANE_REQUIRE(SessionFeature::soundServer);
        const QString phrase = QStringLiteral("words nobody takes");
        completeOnboarding();
        installStandardModel(phrase);
        const QString speech = speak(QStringLiteral("Please write this somewhere"));

        KeyboardLayout layout(layouts, group);
        QVERIFY(layout.ok());
        const KeyboardState before = KeyboardState::current();

        // The target: a window that logs its key presses, never pastes and answers no pings, so
        // the paste waits the longest.
        QProcess target;
        target.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        target.start(QStringLiteral(QUILLVANE_KEYLOG_WINDOW), {QStringLiteral("--no-ping")});
        const auto closeTarget = qScopeGuard([&target] {
            target.kill();
            target.waitForFinished(5000);
        });
        QByteArray targetOutput;
        const auto targetLogged = [&target, &targetOutput](const QByteArray &text) {
            targetOutput += target.readAllStandardOutput();
            return targetOutput.contains(text);
        };
        QVERIFY2(QTest::qWaitFor([&] { return targetLogged("ready"); }, 20000), "the key log window did not come up");
        const std::optional<quint32> targetWindow = DesktopTools::activeWindow();
        QVERIFY(targetWindow);

        const std::unique_ptr<AppProcess> app = startApp();
        QVERIFY2(app->waitForLine(QStringLiteral("✅ SUCCESS — swapped to Standard"), 60s), qPrintable(app->report()));
        QVERIFY2(app->waitForLine(QStringLiteral("global shortcuts active"), 10s), qPrintable(app->report()));
        QVERIFY(DesktopTools::activate(*targetWindow));
        QTRY_COMPARE_WITH_TIMEOUT(DesktopTools::activeWindow(), targetWindow, 10000);
        dictate(*app, speech);
        if (QTest::currentTestFailed())
            return;

        // The paste's key press with Ctrl (Qt's ControlModifier, 0x04000000) reaches the target.
        const qsizetype pressesBefore = targetOutput.size();
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         targetLogged({});
                         const QList<QByteArray> lines = targetOutput.mid(pressesBefore).split('\n');
                         return std::any_of(lines.begin(), lines.end(), [](const QByteArray &line) {
                             const QList<QByteArray> fields = line.split(' ');
                             return fields.size() == 4 && fields[0] == "press" && fields[2] == "4000000"
                                 && fields[1] != "37" && fields[1] != "105";
                         });
                     },
                     30000),
            qPrintable(QString::fromUtf8(targetOutput) + app->report()));
        // The target never fetches nor answers, so the paste holds its key for a while yet: the
        // application is told to end inside that hold, or the row shows nothing.
        QVERIFY2(KeyboardState::current() != before,
            "the paste had put the keyboard back before the application was told to end");
        if (endSignal != 0) {
            QCOMPARE(::kill(pid_t(app->processId()), endSignal), 0);
            QVERIFY2(app->waitForExit(30s), qPrintable(app->report()));
        } else {
            quitApp(*app);
        }
        const KeyboardState after = KeyboardState::current();
        QVERIFY2(after == before, qPrintable(after.differencesTo(before) + QLatin1Char('\n') + app->report()));
    }

    // At login the application can start before the desktop's panel: its icon docks in the tray
    // that appears later, and the menu works from there.
    void iconDocksInATrayThatAppearsLater()
    {
        PrivateXServer desktop;
        QString error;
        QVERIFY2(desktop.start(&error), qPrintable(error));
        const PrivateXServer::Use onDesktop(desktop);
        completeOnboarding();
        const std::unique_ptr<AppProcess> app = startApp();
        // Setup runs once the icon has been shown, with no tray anywhere.
        QVERIFY2(app->waitForLine(QStringLiteral("[HotkeyManager]"), 20s), qPrintable(app->report()));
        QVERIFY(!TrayIconFinder().hasTray());

        QProcess trayHost;
        trayHost.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        trayHost.setStandardOutputFile(QProcess::nullDevice());
        trayHost.start(QStringLiteral("trayer"),
            {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"), QStringLiteral("right"),
                QStringLiteral("--widthtype"), QStringLiteral("request"), QStringLiteral("--height"),
                QStringLiteral("24")});
        QVERIFY2(trayHost.waitForStarted(10000), qPrintable(trayHost.errorString()));
        const auto stopTrayHost = qScopeGuard([&trayHost] {
            trayHost.terminate();
            if (!trayHost.waitForFinished(5000))
                trayHost.kill();
            trayHost.waitForFinished(5000);
        });

        TrayIconFinder tray;
        QTRY_VERIFY2_WITH_TIMEOUT(tray.find(app->processId()).has_value(), qPrintable(app->report()), 20000);
        QString failure;
        QVERIFY2(quitThroughTrayMenu(*app, &failure), qPrintable(failure + QLatin1Char('\n') + app->report()));
        QVERIFY2(app->waitForExit(10s), qPrintable(app->report()));
        QCOMPARE(app->exitCode(), 0);
    }

    // Without a tray an error still reaches the user: the desktop's notification server shows it.
    void errorsReachTheNotificationServerWithoutATray()
    {
        PrivateXServer desktop;
        QString error;
        QVERIFY2(desktop.start(&error), qPrintable(error));
        const PrivateXServer::Use onDesktop(desktop);
        FakeNotificationServer server;
        QVERIFY2(server.registerOn(QDBusConnection::sessionBus(), &error), qPrintable(error));
        completeOnboarding();
        // A plain file where the model's folder belongs: the launch's load fails, and that is no
        // network failure that a quiet load keeps to itself. (A damaged model file would make way
        // for a download, which fails here as it does offline.)
        const QString folder = QFileInfo(modelFile(WhisperModelSize::small)).path();
        QVERIFY(QDir().mkpath(QFileInfo(folder).path()));
        QFile inTheWay(folder);
        QVERIFY(inTheWay.open(QIODevice::WriteOnly));
        inTheWay.close();

        const std::unique_ptr<AppProcess> app = startApp();
        QTRY_VERIFY2_WITH_TIMEOUT(!server.notifications().isEmpty(), qPrintable(app->report()), 60000);
        QVERIFY(!TrayIconFinder().hasTray());
        const FakeNotificationServer::Notification &shown = server.notifications().first();
        QCOMPARE(shown.summary, QStringLiteral("Quillvane"));
        QVERIFY2(shown.body.startsWith(QStringLiteral("Model loading failed: ")), qPrintable(shown.body));
        app->stop();
    }

    // Under a StatusNotifier host (KDE Plasma, GNOME with AppIndicator) the icon has no geometry
    // of its own: a left click, which the host sends as Activate(x, y) at the pointer, opens
    // the menu at the pointer.
    void leftClickOnAStatusNotifierItemOpensTheMenuAtThePointer()
    {
        FakeStatusNotifierWatcher watcher;
        QString error;
        QVERIFY2(watcher.registerOnBus(&error), qPrintable(error));
        completeOnboarding();
        const std::unique_ptr<AppProcess> app = startApp();
        // The application asks the watcher while it starts: keep answering the bus.
        QTRY_VERIFY2_WITH_TIMEOUT(!watcher.registeredStatusNotifierItems().isEmpty(), qPrintable(app->report()), 20000);
        QTRY_VERIFY2_WITH_TIMEOUT(app->hasLine(QStringLiteral("[HotkeyManager]")), qPrintable(app->report()), 20000);
        // Not docked into the X11 tray as well.
        QVERIFY(!TrayIconFinder().find(app->processId()));

        const QPoint pointer(1500, 300);
        QCOMPARE(DesktopTools::run(QStringLiteral("xdotool"),
                     {QStringLiteral("mousemove"), QString::number(pointer.x()), QString::number(pointer.y())}),
            0);
        const QList<quint32> before = shownWindows(*app);
        watcher.activate(watcher.registeredStatusNotifierItems().first(), pointer.x(), pointer.y());
        const std::optional<QRect> menu = newWindow(*app, before);
        QVERIFY2(menu, qPrintable(app->report()));
        QVERIFY2((menu->topLeft() - pointer).manhattanLength() <= 40,
            qPrintable(QStringLiteral("menu at %1,%2").arg(menu->x()).arg(menu->y())));
        DesktopTools::pressKeys(QStringLiteral("Escape"));
        app->stop();
    }
};

// The longest function, a quit during a final pass on real weights whose words only the next
// launch can transcribe, waits up to 120 + 20 + 30 + 30 + 240 + 10 + 30 s in turn (the
// real-model dictation up to 20 + 120 + 20 + 180 + 15 + 10 s).
QUILLVANE_TEST_MAIN_WITH_PRIVATE_MOUNTS_AND_FUNCTION_TIMEOUT(TestAppEndToEnd, 120 + 20 + 30 + 30 + 240 + 10 + 30)
#include "test_app_end_to_end.moc"
