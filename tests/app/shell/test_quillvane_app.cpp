#include "MainThreadStallMeter.h"
#include "ReadOnlyBindMount.h"
#include "TestMain.h"

#include "app/AppState.h"
#include "app/shell/QuillvaneApp.h"
#include "app/shell/QuillvaneAppDelegate.h"
#include "app/shell/TrayIcon.h"
#include "app/traymenu/TrayMenu.h"
#include "app/windows/WindowRouter.h"
#include "overlay/HUDContentWrapper.h"
#include "overlay/HUDListeningContent.h"
#include "overlay/HUDSymbolButton.h"
#include "overlay/HUDView.h"
#include "overlay/HUDWindowController.h"
#include "platform/accessibility/FakeAccessibleTextInsertion.h"
#include "platform/audio/FakeAudioCapture.h"
#include "platform/audioinputs/FakeAudioInputList.h"
#include "platform/audioinputs/PulseAudioInputList.h"
#include "platform/clipboard/FakeClipboard.h"
#include "platform/clock/ManualClock.h"
#include "platform/desktopsettings/FakeDesktopSettings.h"
#include "platform/filemanager/FakeFileManager.h"
#include "platform/inputtrust/FakeInputControlTrust.h"
#include "platform/keygrab/FakeGlobalKeyGrab.h"
#include "platform/keymonitor/FakeKeyMonitor.h"
#include "platform/logging/Logger.h"
#include "platform/microphone/FakeMicrophoneAccess.h"
#include "platform/microphone/PulseMicrophoneAccess.h"
#include "platform/modelhub/FakeModelHub.h"
#include "platform/notifications/FakeDesktopNotifications.h"
#include "platform/pastekeystroke/FakePasteKeystroke.h"
#include "platform/paths/Paths.h"
#include "platform/settings/SettingsStore.h"
#include "platform/speech/FakeSpeechEngine.h"
#include "platform/taskbar/FakeTaskbarPresence.h"
#include "platform/updater/FakeUpdatePresenter.h"
#include "platform/windowsystem/FakeWindowSystem.h"
#include "services/audio/AudioRecorder.h"
#include "services/audio/KeptRecordings.h"
#include "services/history/HistoryStore.h"
#include "services/insertion/TextInjector.h"
#include "services/permissions/PermissionsManager.h"
#include "services/shortcuts/HotkeyManager.h"
#include "services/transcription/TranscriptionEngine.h"

#include <QAction>
#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <cerrno>
#include <cstring>

using namespace std::chrono_literals;

namespace {

struct Fakes
{
    std::shared_ptr<FakeTaskbarPresence> taskbar = std::make_shared<FakeTaskbarPresence>();
    std::shared_ptr<FakeInputControlTrust> trust = std::make_shared<FakeInputControlTrust>();
    std::shared_ptr<FakeGlobalKeyGrab> keyGrab = std::make_shared<FakeGlobalKeyGrab>();
    std::shared_ptr<FakeKeyMonitor> keyMonitor = std::make_shared<FakeKeyMonitor>();
    std::shared_ptr<FakeModelHub> modelHub = std::make_shared<FakeModelHub>();
    // The audio captures that the app made, in order.
    QList<FakeAudioCapture *> captures;

    AppPlatform platform()
    {
        AppPlatform platform;
        platform.taskbar = taskbar;
        platform.audioInputs = std::make_shared<FakeAudioInputList>();
        platform.speechEngine = std::make_shared<FakeSpeechEngine>();
        platform.modelHub = modelHub;
        platform.hotkeys = {keyGrab, keyMonitor, trust};
        platform.permissions = {std::make_shared<FakeMicrophoneAccess>(), trust,
            std::make_shared<FakeDesktopSettings>(), std::make_shared<FakeFileManager>()};
        platform.updatePresenter = [] { return std::make_unique<FakeUpdatePresenter>(); };
        platform.audioCapture = [this] {
            auto capture = std::make_unique<FakeAudioCapture>();
            captures.append(capture.get());
            return capture;
        };
        platform.textInjector = [] {
            return std::make_shared<TextInjector>(std::make_shared<FakeWindowSystem>(),
                std::make_shared<FakeClipboard>(), std::make_shared<FakePasteKeystroke>(),
                std::make_shared<FakeAccessibleTextInsertion>());
        };
        return platform;
    }

    // Records a second of sound and stops: the recording's final pass starts.
    [[nodiscard]] bool dictateOneSecond(AppState &state)
    {
        state.startRecording();
        if (!state.isRecording() || captures.isEmpty() || !captures.last()->feed(std::vector<float>(16000, 0.1f)))
            return false;
        state.stopRecording();
        return true;
    }
};

// A speech engine whose passes give `words`; a held pass answers only once it is released.
std::shared_ptr<FakeSpeechEngine> speechSaying(const QString &words, bool held)
{
    auto speech = std::make_shared<FakeSpeechEngine>();
    speech->setModelSetup([words, held](FakeSpeechModel &model) {
        model.setSegments({words});
        if (held)
            model.hold();
    });
    return speech;
}

// A sound server that takes every connection and never says a word, as one that hangs.
class HangingSoundServer
{
public:
    bool listen(QString *error)
    {
        m_server.setMaxPendingConnections(100);
        if (!m_server.listen(m_folder.filePath(QStringLiteral("native")))) {
            *error = m_server.errorString();
            return false;
        }
        QObject::connect(&m_server, &QLocalServer::newConnection, &m_server, [this] {
            while (QLocalSocket *client = m_server.nextPendingConnection())
                m_clients.append(client);
        });
        return true;
    }
    QByteArray address() const { return "unix:" + QFile::encodeName(m_server.fullServerName()); }
    int connections() const { return int(m_clients.size()); }

private:
    QTemporaryDir m_folder;
    QLocalServer m_server;
    QList<QLocalSocket *> m_clients;
};

} // namespace

class TestQuillvaneApp : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        SettingsStore::clear();
        modelHubFailure = QStringLiteral("Network error: the computer may be offline.");
    }

    void refusedStartIsLoggedAndHandedOn()
    {
        ManualClock clock;
        ScopedClock scoped(clock);
        Fakes fakes;
        QStringList lines;
        Logger::Capture capture([&lines](const QString &line) { lines.append(line); });
        QuillvaneApp app(fakes.platform());
        app.start();
        ManualClock::settle();
        app.appState().startRecording();
        QVERIFY(lines.contains(
            QStringLiteral("[AppState] ⚠️ Model is not ready. Please download a model in Settings first.")));
        QVERIFY(!app.appState().showError());
    }

    // Notices reach the desktop's notification server, with a tray or without one (here: the
    // offscreen platform has none), among them a history that could not be saved.
    void noticesGoToTheNotificationServer()
    {
        ManualClock clock;
        ScopedClock scoped(clock);
        Fakes fakes;
        auto notifications = std::make_shared<FakeDesktopNotifications>();
        AppPlatform platform = fakes.platform();
        platform.notifications = notifications;
        QuillvaneApp app(std::move(platform));
        app.start();
        ManualClock::settle();

        app.appState().startRecording();
        using Shown = QList<QPair<QString, QString>>;
        QCOMPARE(notifications->shown,
            (Shown {{QStringLiteral("Quillvane"),
                QStringLiteral("Model is not ready. Please download a model in Settings first.")}}));

        const QString historyFile = HistoryStore::historyFileURL();
        QVERIFY(QDir().mkpath(historyFile)); // a folder where the file belongs
        const auto cleanUp = qScopeGuard([historyFile] { QDir(historyFile).removeRecursively(); });
        app.historyStore().addRecord(TranscriptionRecord::make(
            QStringLiteral("words"), Language::english, clock.now(), 1.0, QStringLiteral("Standard")));
        QCOMPARE(notifications->shown.size(), 2);
        QVERIFY2(notifications->shown.last().second.startsWith(QStringLiteral("The history could not be saved: ")),
            qPrintable(notifications->shown.last().second));
    }

    // Recordings kept from an earlier session and no model to transcribe them at launch (here:
    // the first-run setup was never finished, so nothing is loaded): the user learns that they
    // wait.
    void keptRecordingsWaitingForAModelAreAnnouncedAtLaunch()
    {
        ManualClock clock;
        ScopedClock scoped(clock);
        Logger::Capture capture([](const QString &) {});
        QTemporaryDir source;
        const QString recording = source.filePath(QStringLiteral("zadu_recording_100.wav"));
        QFile file(recording);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(KeptRecordings::keep(recording, Language::english, clock.now(), QUuid::createUuid()));
        const auto cleanUp = qScopeGuard([] { QDir(KeptRecordings::folder()).removeRecursively(); });

        Fakes fakes;
        auto notifications = std::make_shared<FakeDesktopNotifications>();
        AppPlatform platform = fakes.platform();
        platform.notifications = notifications;
        QuillvaneApp app(std::move(platform));
        app.start();
        ManualClock::settle();
        QCOMPARE(notifications->shown.size(), 1);
        QVERIFY2(notifications->shown.first().second.contains(QStringLiteral("wait")),
            qPrintable(notifications->shown.first().second));
    }

    // A notice the notification server does not show (it refused it, or never answered) goes to
    // the tray icon's balloon.
    void aNoticeTheServerDoesNotShowGoesToTheTray()
    {
        ManualClock clock;
        ScopedClock scoped(clock);
        Fakes fakes;
        auto notifications = std::make_shared<FakeDesktopNotifications>();
        notifications->serverAvailable = false;
        AppPlatform platform = fakes.platform();
        platform.notifications = notifications;
        QuillvaneApp app(std::move(platform));
        QSignalSpy balloon(&app.trayIcon(), &TrayIcon::messageShown);
        app.start();
        ManualClock::settle();

        app.appState().startRecording();
        QTRY_COMPARE(balloon.size(), 1);
        QCOMPARE(balloon.first(),
            (QVariantList {QStringLiteral("Quillvane"),
                QStringLiteral("Model is not ready. Please download a model in Settings first.")}));
        QVERIFY(notifications->shown.isEmpty());
    }

    // A sound server that takes connections and never answers: launching (construction, setup,
    // the first-run window, the delegate's re-read a second later), listing the inputs, following
    // them as the wizard's microphone step does and asking for the microphone never hold up the
    // main thread. What is not known yet reads as no input.
    void aHangingSoundServerNeverHoldsUpTheMainThread()
    {
        HangingSoundServer server;
        QString error;
        QVERIFY2(server.listen(&error), qPrintable(error));
        // Nothing in this process has talked to a sound server before.
        const QByteArray soundServer = qgetenv("PULSE_SERVER");
        const bool soundServerWasSet = qEnvironmentVariableIsSet("PULSE_SERVER");
        qputenv("PULSE_SERVER", server.address());
        const auto restoreSoundServer = qScopeGuard([soundServer, soundServerWasSet] {
            if (soundServerWasSet)
                qputenv("PULSE_SERVER", soundServer);
            else
                qunsetenv("PULSE_SERVER");
        });
        const MainThreadStallMeter meter;

        Fakes fakes;
        fakes.modelHub->setFailure(modelHubFailure);
        AppPlatform platform = fakes.platform();
        platform.audioInputs = std::make_shared<PulseAudioInputList>();
        platform.permissions.microphone = std::make_shared<PulseMicrophoneAccess>();
        QuillvaneApp app(std::move(platform));
        app.start();
        QTRY_VERIFY(app.hasSetup());
        QTRY_VERIFY(server.connections() > 0);
        app.appState().refreshAudioInputs();
        QVERIFY(app.appState().availableAudioInputs().isEmpty());
        const std::shared_ptr<void> following = app.permissionsManager().followMicrophoneAvailability();
        // The request waits on the event loop for a first answer, a little while.
        auto request = app.permissionsManager().requestMicrophonePermission();
        QVERIFY(!QCoro::waitFor(request));
        QVERIFY(!app.permissionsManager().hasMicrophonePermission());

        const auto stall = meter.longestStall();
        qInfo("longest stall of the main thread: %lld ms", static_cast<long long>(stall.count()));
        QVERIFY2(stall < std::chrono::milliseconds(300),
            qPrintable(QStringLiteral("the main thread stood still for %1 ms").arg(stall.count())));
    }

    void firstRunOpensOnboardingAQuarterSecondLater()
    {
        ManualClock clock;
        ScopedClock scoped(clock);
        Fakes fakes;
        fakes.modelHub->setFailure(modelHubFailure);
        QuillvaneApp app(fakes.platform());
        app.start();
        ManualClock::settle();
        QVERIFY(app.hasSetup());
        QVERIFY(!app.appState().isModelLoading());
        QCOMPARE(fakes.modelHub->requests().size(), 0);

        clock.advance(249ms);
        QVERIFY(!app.windowRouter().window(QStringLiteral("onboarding")));
        clock.advance(1ms);
        QWidget *onboarding = app.windowRouter().window(QStringLiteral("onboarding"));
        QVERIFY(onboarding);
        QCOMPARE(onboarding->windowTitle(), QStringLiteral("Welcome to Quillvane"));
        QCOMPARE(onboarding->size(), QSize(520, 540));
        // The first-run window starts the default model's load itself.
        QCOMPARE(fakes.modelHub->requests().size(), 1);
    }

    void laterRunLoadsWithRetriesAndOpensNoWindow()
    {
        SettingsStore::setBool(QStringLiteral("hasCompletedOnboarding"), true);
        ManualClock clock;
        ScopedClock scoped(clock);
        Fakes fakes;
        fakes.modelHub->setFailure(modelHubFailure);
        QuillvaneApp app(fakes.platform());
        app.start();
        ManualClock::settle();
        QCOMPARE(fakes.modelHub->requests().size(), 1);
        clock.advance(5s);
        QCOMPARE(fakes.modelHub->requests().size(), 2);
        clock.advance(10s);
        QCOMPARE(fakes.modelHub->requests().size(), 3);
        clock.advance(60s);
        QCOMPARE(fakes.modelHub->requests().size(), 3);
        QVERIFY(!app.windowRouter().window(QStringLiteral("onboarding")));
        // The quiet load hid the network failures.
        QVERIFY(!app.appState().showError());
    }

    // The tray's record item shows the start shortcut the user has, and follows a new one.
    void trayMenuShowsTheStoredStartShortcut()
    {
        SettingsStore::setData(
            QStringLiteral("startShortcut"), AppShortcut {15, AppShortcut::control | AppShortcut::shift}.toJson());
        ManualClock clock;
        ScopedClock scoped(clock);
        Fakes fakes;
        QuillvaneApp app(fakes.platform());
        QAction *record = app.trayMenu().recordAction();
        QCOMPARE(record->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R));
        app.hotkeyManager().setStartShortcut(AppShortcut::defaultStart);
        QTRY_COMPARE(record->shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Space));
    }

    // The overlay's tooltips name the shortcuts bound now, not the defaults: Reset and Cancel
    // after the user rebound them.
    void overlayTooltipsNameTheBoundShortcuts()
    {
        ManualClock clock;
        ScopedClock scoped(clock);
        Fakes fakes;
        AppPlatform platform = fakes.platform();
        platform.hudController = [](AppState *state) {
            return std::make_shared<HUDWindowController>(state, std::make_shared<FakeWindowSystem>());
        };
        QuillvaneApp app(platform);
        app.setupIfNeeded();
        ManualClock::settle();
        HUDWindowController *hud = app.appState().hudController().get();
        QVERIFY(hud);
        // K and X with Ctrl+Shift.
        app.hotkeyManager().setResetShortcut(AppShortcut {40, AppShortcut::control | AppShortcut::shift});
        app.hotkeyManager().setCancelShortcut(AppShortcut {7, AppShortcut::control | AppShortcut::shift});
        app.appState().setIsRecording(true);
        hud->showHUD();
        HUDListeningContent *shown = hud->content()->view()->listeningContent();
        QCOMPARE(shown->resetButton()->toolTip(), QStringLiteral("Reset recording (Ctrl+Shift+K)"));
        QCOMPARE(shown->cancelButton()->toolTip(), QStringLiteral("Cancel (Ctrl+Shift+X)"));
        app.appState().setIsRecording(false);
    }

    void setupRunsOnceAndWiresTheServices()
    {
        SettingsStore::setBool(QStringLiteral("hideDockIcon"), true);
        ManualClock clock;
        ScopedClock scoped(clock);
        Fakes fakes;
        fakes.trust->trusted = true;
        QuillvaneApp app(fakes.platform());
        app.historyStore().addRecord(TranscriptionRecord::make(
            QStringLiteral("kept"), Language::english, clock.now(), 1.0, QStringLiteral("Standard")));
        app.start();
        ManualClock::settle();
        const auto recorder = app.appState().audioRecorder();
        app.setupIfNeeded();
        app.start();
        ManualClock::settle();
        QCOMPARE(fakes.captures.size(), 1);
        QCOMPARE(app.appState().audioRecorder(), recorder);
        QCOMPARE(fakes.keyGrab->openSessions(), 1);

        AppState &state = app.appState();
        QVERIFY(state.transcriptionEngine() && state.textInjector() && state.permissionsManager()
            && state.historyStore() && state.updater());
        QCOMPARE(state.transcriptions().size(), 1);
        QCOMPARE(state.transcriptions().first().text, QStringLiteral("kept"));
        QCOMPARE(fakes.taskbar->activationPolicy(), ActivationPolicy::accessory);
        QVERIFY(state.permissionsManager()->hasAccessibilityPermission());

        // Stop, cancel and reset are grabbed only while recording.
        const int grabbedIdle = int(fakes.keyGrab->grabbed().size());
        state.setIsRecording(true);
        QVERIFY(fakes.keyGrab->grabbed().size() > grabbedIdle);
        state.setIsRecording(false);
        QCOMPARE(int(fakes.keyGrab->grabbed().size()), grabbedIdle);
    }

    void untrustedLaunchInstallsTheGrabWhenAccessArrives()
    {
        ManualClock clock;
        ScopedClock scoped(clock);
        Fakes fakes;
        QuillvaneApp app(fakes.platform());
        app.start();
        ManualClock::settle();
        QCOMPARE(fakes.keyGrab->openSessions(), 0);
        app.permissionsManager().openAccessibilitySettings();
        // Granted after the delegate's re-read at 1 s: the poll at 2 s sees the change.
        clock.advance(1500ms);
        fakes.trust->trusted = true;
        clock.advance(500ms);
        QCOMPARE(fakes.keyGrab->openSessions(), 1);
        clock.advance(10s);
        QCOMPARE(fakes.keyGrab->openSessions(), 1);
    }

    void delegateRereadsPermissionsAfterLaunch()
    {
        ManualClock clock;
        ScopedClock scoped(clock);
        Fakes fakes;
        QuillvaneApp app(fakes.platform());
        app.start();
        ManualClock::settle();
        QVERIFY(!app.permissionsManager().hasAccessibilityPermission());
        fakes.trust->trusted = true;
        clock.advance(999ms);
        QVERIFY(!app.permissionsManager().hasAccessibilityPermission());
        clock.advance(1ms);
        QVERIFY(app.permissionsManager().hasAccessibilityPermission());
    }

    void reopenBringsTheSettingsWindow()
    {
        ManualClock clock;
        ScopedClock scoped(clock);
        Fakes fakes;
        QuillvaneApp app(fakes.platform());
        app.start();
        ManualClock::settle();
        QVERIFY(app.delegate().applicationShouldHandleReopen());
        QWidget *settings = app.windowRouter().window(QStringLiteral("settings"));
        QVERIFY(settings);
        QCOMPARE(settings->windowTitle(), QStringLiteral("Quillvane Settings"));
        QVERIFY(app.delegate().applicationShouldHandleReopen());
        QCOMPARE(app.windowRouter().window(QStringLiteral("settings")), settings);
        QVERIFY(settings->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    }

    // Quitting while the final pass of a stopped recording runs: the pass gets its time to put
    // the words into the history; a pass that cannot finish in that time leaves a kept copy,
    // which the next launch transcribes into the history once. A key bound for a paste is put
    // back as the quit begins, and again after its wait: a paste that began earlier can bind it
    // again during the wait, and the process may end at once after it. Asked again to quit (a
    // second termination signal), the quit waits no longer: the kept copy holds the words.
    void quitLetsTheFinalPassFinishOrKeepsItsRecording_data()
    {
        QTest::addColumn<bool>("finishesInTime");
        QTest::addColumn<bool>("askedAgain");
        QTest::newRow("finishes in time") << true << false;
        QTest::newRow("does not finish in time") << false << false;
        QTest::newRow("asked again to quit") << false << true;
    }

    void quitLetsTheFinalPassFinishOrKeepsItsRecording()
    {
        QFETCH(bool, finishesInTime);
        QFETCH(bool, askedAgain);
        SettingsStore::setBool(QStringLiteral("hasCompletedOnboarding"), true);
        QFile::remove(Paths::applicationDataFolder() + QStringLiteral("/history.json"));
        QDir(KeptRecordings::folder()).removeRecursively();
        ManualClock clock;
        ScopedClock scoped(clock);
        QStringList log;
        Logger::Capture capture([&log](const QString &line) { log.append(line); });
        const auto recordings = [] {
            return QDir(*Paths::privateTemporaryFolder()).entryList({QStringLiteral("zadu_recording_*")}, QDir::Files);
        };
        QVERIFY(recordings().isEmpty());

        {
            Fakes fakes;
            auto speech = speechSaying(QStringLiteral("the stopped words"), true);
            AppPlatform platform = fakes.platform();
            platform.speechEngine = speech;
            bool keyBound = true;
            std::optional<bool> boundWhenTheWaitBegan;
            platform.undoDesktopChanges = [&keyBound] { keyBound = false; };
            QuillvaneApp app(std::move(platform));
            app.start();
            ManualClock::settle();
            AppState &state = app.appState();
            QTRY_VERIFY(app.transcriptionEngine().isReady());

            QVERIFY(fakes.dictateOneSecond(state));
            const std::shared_ptr<FakeSpeechModel> model = speech->models().last();
            QTRY_COMPARE(model->pendingCount(), 1);

            QTimer::singleShot(0, [&, model] {
                boundWhenTheWaitBegan = std::exchange(keyBound, true);
                if (finishesInTime)
                    model->release();
                else if (askedAgain)
                    app.requestQuit();
                else
                    clock.advance(10s);
            });
            // Should the request not be heard, the wait ends by its limit and the test fails.
            if (askedAgain)
                QTimer::singleShot(30s, &app, [&clock] { clock.advance(10s); });
            app.prepareForQuit();
            QCOMPARE(boundWhenTheWaitBegan, std::optional<bool>(false));
            QVERIFY(!keyBound);
            QVERIFY(log.contains(QStringLiteral("[QuillvaneApp] Waiting for the final transcription before quitting")));
            QVERIFY(recordings().isEmpty());
            if (finishesInTime) {
                QCOMPARE(app.historyStore().records().size(), 1);
                QCOMPARE(app.historyStore().records().first().text, QStringLiteral("the stopped words"));
                QVERIFY(KeptRecordings::list().isEmpty());
                return;
            }
            QCOMPARE(log.contains(QStringLiteral("[QuillvaneApp] The final transcription did not finish in time")),
                !askedAgain);
            QCOMPARE(log.contains(QStringLiteral("[QuillvaneApp] Asked again to quit: waiting no longer")), askedAgain);
            QVERIFY2(!log.filter(QStringLiteral("the next launch adds them from the recording's kept copy")).isEmpty(),
                qPrintable(log.join(QLatin1Char('\n'))));
            QVERIFY(app.historyStore().records().isEmpty());
            QCOMPARE(KeptRecordings::list().size(), 1);
            // The process would end here; the pass that never answered goes with it.
            model->release();
        }

        // The next launch transcribes the kept recording into the history, with no dictation
        // around it: nothing is typed or shown.
        SettingsStore::setString(QStringLiteral("selectedModelSize"), rawValue(WhisperModelSize::tiny));
        for (int launch = 0; launch < 2; ++launch) {
            Fakes fakes;
            auto speech = std::make_shared<FakeSpeechEngine>();
            speech->setModelSetup(
                [](FakeSpeechModel &model) { model.setSegments({QStringLiteral("the kept words")}); });
            AppPlatform platform = fakes.platform();
            platform.speechEngine = speech;
            QuillvaneApp app(std::move(platform));
            app.start();
            ManualClock::settle();
            QTRY_VERIFY(app.transcriptionEngine().isReady());
            if (launch == 0) {
                QTRY_COMPARE(app.historyStore().records().size(), 1);
                QVERIFY(KeptRecordings::list().isEmpty());
                QVERIFY(QDir(KeptRecordings::folder()).isEmpty());
            }
            // Once: a later launch finds nothing to transcribe.
            ManualClock::settle();
            QCOMPARE(speech->models().last()->calls().size(), launch == 0 ? 1 : 0);
            const TranscriptionRecord record = app.historyStore().records().first();
            QCOMPARE(app.historyStore().records().size(), 1);
            QCOMPARE(record.text, QStringLiteral("the kept words"));
            QCOMPARE(record.modelUsed, QStringLiteral("Nano"));
            QVERIFY(!app.appState().isTranscribing());
            QVERIFY(!app.appState().isDoneShowingResult());
        }
    }

    // However many requests to quit come before the quit has begun, they are one request; a
    // hang-up (SIGHUP, which systemd sends right after SIGTERM at every logout) never hurries a
    // quit. Only a request made again while the quit waits ends its wait for the final pass.
    void onlyARequestMadeAgainWhileTheQuitWaitsHurriesIt_data()
    {
        QTest::addColumn<QString>("before"); // requests before the quit begins
        QTest::addColumn<QString>("during"); // requests while it waits for the final pass
        QTest::addColumn<bool>("hurried");
        QTest::newRow("asked twice before the quit") << QStringLiteral("asked asked") << QString() << false;
        QTest::newRow("asked, hung up before the quit") << QStringLiteral("asked hangUp") << QString() << false;
        QTest::newRow("hung up, asked before the quit") << QStringLiteral("hangUp asked") << QString() << false;
        QTest::newRow("hung up while it waits") << QStringLiteral("asked") << QStringLiteral("hangUp") << false;
        QTest::newRow("hung up, then asked while it waits")
            << QStringLiteral("hangUp") << QStringLiteral("asked") << false;
        QTest::newRow("asked again while it waits")
            << QStringLiteral("asked") << QStringLiteral("hangUp asked") << true;
    }

    void onlyARequestMadeAgainWhileTheQuitWaitsHurriesIt()
    {
        QFETCH(QString, before);
        QFETCH(QString, during);
        QFETCH(bool, hurried);
        SettingsStore::setBool(QStringLiteral("hasCompletedOnboarding"), true);
        QFile::remove(Paths::applicationDataFolder() + QStringLiteral("/history.json"));
        QDir(KeptRecordings::folder()).removeRecursively();
        const auto cleanUp = qScopeGuard([] {
            QFile::remove(Paths::applicationDataFolder() + QStringLiteral("/history.json"));
            QDir(KeptRecordings::folder()).removeRecursively();
        });
        ManualClock clock;
        ScopedClock scoped(clock);
        QStringList log;
        Logger::Capture capture([&log](const QString &line) { log.append(line); });
        Fakes fakes;
        auto speech = speechSaying(QStringLiteral("the stopped words"), true);
        AppPlatform platform = fakes.platform();
        platform.speechEngine = speech;
        QuillvaneApp app(std::move(platform));
        app.start();
        ManualClock::settle();
        QTRY_VERIFY(app.transcriptionEngine().isReady());
        QVERIFY(fakes.dictateOneSecond(app.appState()));
        const std::shared_ptr<FakeSpeechModel> model = speech->models().last();
        QTRY_COMPARE(model->pendingCount(), 1);
        const auto request = [&app](const QString &requests) {
            for (const QString &kind : requests.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                app.requestQuit(kind == QStringLiteral("hangUp") ? QuillvaneApp::QuitRequest::hangUp
                                                                 : QuillvaneApp::QuitRequest::asked);
        };

        request(before);
        QTimer::singleShot(0, &app, [&, model] {
            request(during);
            // A wait that goes on ends when the pass has its words.
            if (!hurried)
                model->release();
        });
        // Should a wait that must end be heard by no one, it ends by its limit and the test fails.
        QTimer::singleShot(30s, &app, [&clock] { clock.advance(10s); });
        app.prepareForQuit();
        QVERIFY(log.contains(QStringLiteral("[QuillvaneApp] Waiting for the final transcription before quitting")));
        QVERIFY2(log.contains(QStringLiteral("[QuillvaneApp] Asked again to quit: waiting no longer")) == hurried,
            qPrintable(log.filter(QStringLiteral("[QuillvaneApp]")).join(QLatin1Char('\n'))));
        QVERIFY(!log.contains(QStringLiteral("[QuillvaneApp] The final transcription did not finish in time")));
        QCOMPARE(app.historyStore().records().size(), hurried ? 0 : 1);
        QCOMPARE(KeptRecordings::list().size(), hurried ? 1 : 0);
        // The process would end here; the pass that never answered goes with it.
        model->release();
    }

    // Asked again to quit while it waits for the final pass of a dictation whose recording has no
    // kept copy (the copies' folder cannot be written), the application still tells where the
    // recording is. The quit waits for that notice until the notification server has it, and no
    // longer; without a server, the notice stays in the tray for the rest of that wait.
    void aHurriedQuitStillTellsWhereAnUnkeptRecordingIs_data()
    {
        QTest::addColumn<bool>("serverAvailable");
        QTest::newRow("notification server") << true;
        QTest::newRow("no notification server") << false;
    }

    void aHurriedQuitStillTellsWhereAnUnkeptRecordingIs()
    {
        QFETCH(bool, serverAvailable);
        SettingsStore::setBool(QStringLiteral("hasCompletedOnboarding"), true);
        const auto recordings = [] {
            return QDir(*Paths::privateTemporaryFolder()).entryList({QStringLiteral("zadu_recording_*")}, QDir::Files);
        };
        const auto cleanUp = [&recordings] {
            QFile::remove(HistoryStore::historyFileURL());
            QFile::remove(KeptRecordings::folder());
            QDir(KeptRecordings::folder()).removeRecursively();
            for (const QString &name : recordings())
                QFile::remove(*Paths::privateTemporaryFolder() + QLatin1Char('/') + name);
        };
        cleanUp();
        const auto cleanUpAtTheEnd = qScopeGuard(cleanUp);
        // A file where the folder of the copies belongs: no copy can be written.
        QFile blocker(KeptRecordings::folder());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        ManualClock clock;
        ScopedClock scoped(clock);
        QStringList log;
        Logger::Capture capture([&log](const QString &line) { log.append(line); });
        Fakes fakes;
        auto notifications = std::make_shared<FakeDesktopNotifications>();
        notifications->serverAvailable = serverAvailable;
        auto speech = speechSaying(QStringLiteral("the stopped words"), true);
        AppPlatform platform = fakes.platform();
        platform.notifications = notifications;
        platform.speechEngine = speech;
        QuillvaneApp app(std::move(platform));
        app.start();
        ManualClock::settle();
        QTRY_VERIFY(app.transcriptionEngine().isReady());
        QVERIFY(fakes.dictateOneSecond(app.appState()));
        const std::shared_ptr<FakeSpeechModel> model = speech->models().last();
        QTRY_COMPARE(model->pendingCount(), 1);
        QCOMPARE(recordings().size(), 1);
        const QString recording = *Paths::privateTemporaryFolder() + QLatin1Char('/') + recordings().constFirst();

        QTimer::singleShot(0, &app, [&app] { app.requestQuit(); });
        // Moves the clock past every limit of the quit's waits, should one still wait.
        bool limitReached = false;
        QTimer::singleShot(2s, &app, [&clock, &limitReached] {
            limitReached = true;
            clock.advance(10s);
        });
        app.prepareForQuit();
        QVERIFY(log.contains(QStringLiteral("[QuillvaneApp] Asked again to quit: waiting no longer")));
        QCOMPARE(limitReached, !serverAvailable);
        QVERIFY(app.historyStore().records().isEmpty());
        QCOMPARE(recordings(), QStringList {QFileInfo(recording).fileName()});
        const QStringList told = log.filter(QStringLiteral("The words of a dictation could not be saved: "));
        QVERIFY2(told.size() == 1 && told.first().contains(recording), qPrintable(log.join(QLatin1Char('\n'))));
        if (serverAvailable) {
            QCOMPARE(notifications->shown.size(), 1);
            QVERIFY(notifications->shown.first().second.contains(recording));
        } else {
            QVERIFY(notifications->shown.isEmpty());
        }
        // The process would end here; the pass that never answered goes with it.
        model->release();
    }

    // A kept copy whose folder will not let it go (read-only): its words are in the history once
    // over three launches, and every launch logs why the copy stays.
    void aCopyThatCannotBeRemovedAddsItsWordsOnce()
    {
        SettingsStore::setBool(QStringLiteral("hasCompletedOnboarding"), true);
        const QString historyFile = HistoryStore::historyFileURL();
        const auto cleanUp = [historyFile] {
            QFile::remove(historyFile);
            QDir(KeptRecordings::folder()).removeRecursively();
        };
        cleanUp();
        const auto cleanUpAtTheEnd = qScopeGuard(cleanUp);
        ManualClock clock;
        ScopedClock scoped(clock);
        QStringList log;
        Logger::Capture capture([&log](const QString &line) { log.append(line); });
        const QString refusal = QString::fromLocal8Bit(std::strerror(EROFS));
        ReadOnlyBindMount readOnly;
        QString copyName;

        for (int launch = 1; launch <= 3; ++launch) {
            log.clear();
            Fakes fakes;
            const std::shared_ptr<FakeSpeechEngine> speech
                = speechSaying(QStringLiteral("the words once"), launch == 1);
            AppPlatform platform = fakes.platform();
            platform.speechEngine = speech;
            QuillvaneApp app(std::move(platform));
            app.start();
            ManualClock::settle();
            QTRY_VERIFY(app.transcriptionEngine().isReady());
            if (launch == 1) {
                QVERIFY(fakes.dictateOneSecond(app.appState()));
                const std::shared_ptr<FakeSpeechModel> model = speech->models().last();
                QTRY_COMPARE(model->pendingCount(), 1);
                QCOMPARE(KeptRecordings::list().size(), 1);
                copyName = QFileInfo(KeptRecordings::list().first().path).fileName();
                QUILLVANE_MOUNT_READ_ONLY(readOnly, KeptRecordings::folder());
                model->release();
                QTRY_COMPARE(app.historyStore().records().size(), 1);
                clock.advance(3s);
            } else {
                // This launch has done what it does with the copy: transcribed it, or found its
                // record and failed to remove it.
                QTRY_VERIFY(app.historyStore().records().size() > 1 || !log.filter(copyName).isEmpty());
                ManualClock::settle();
            }
            QCOMPARE(app.historyStore().records().size(), 1);
            QCOMPARE(app.historyStore().records().first().text, QStringLiteral("the words once"));
            QCOMPARE(KeptRecordings::list().size(), 1);
            const QStringList refused = log.filter(copyName).filter(refusal);
            QVERIFY2(!refused.isEmpty(), qPrintable(log.join(QLatin1Char('\n'))));
        }
    }

    // One failed save of the history is one notice. A dictation whose recording could not be
    // kept either tells where its recording is, and that is the notice; otherwise the history's
    // failure is told as such.
    void oneFailedSaveGivesOneNotice_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("notice");
        QTest::newRow("dictation with a kept copy")
            << QStringLiteral("dictation") << QStringLiteral("The history could not be saved: ");
        QTest::newRow("dictation without a copy") << QStringLiteral("dictation, nothing kept")
                                                  << QStringLiteral("The words of a dictation could not be saved: ");
        QTest::newRow("deletion") << QStringLiteral("deletion") << QStringLiteral("The history could not be saved: ");
    }

    void oneFailedSaveGivesOneNotice()
    {
        QFETCH(QString, change);
        QFETCH(QString, notice);
        SettingsStore::setBool(QStringLiteral("hasCompletedOnboarding"), true);
        const QString historyFile = HistoryStore::historyFileURL();
        QFile::remove(historyFile);
        QDir(KeptRecordings::folder()).removeRecursively();
        const auto cleanUp = qScopeGuard([historyFile] {
            QDir(historyFile).removeRecursively();
            QFile::remove(historyFile);
            QFile::remove(KeptRecordings::folder());
            QDir(KeptRecordings::folder()).removeRecursively();
        });
        ManualClock clock;
        ScopedClock scoped(clock);
        Logger::Capture capture([](const QString &) {});
        Fakes fakes;
        auto notifications = std::make_shared<FakeDesktopNotifications>();
        auto speech = speechSaying(QStringLiteral("unsaved words"), false);
        AppPlatform platform = fakes.platform();
        platform.notifications = notifications;
        platform.speechEngine = speech;
        QuillvaneApp app(std::move(platform));
        app.start();
        ManualClock::settle();
        QTRY_VERIFY(app.transcriptionEngine().isReady());
        if (change == QStringLiteral("deletion")) {
            app.historyStore().addRecord(TranscriptionRecord::make(
                QStringLiteral("words"), Language::english, clock.now(), 1.0, QStringLiteral("Standard")));
            QVERIFY(QFile::remove(historyFile));
        }
        QVERIFY(notifications->shown.isEmpty());
        // A folder where the history file belongs: no save can replace it.
        QVERIFY(QDir().mkpath(historyFile));
        if (change == QStringLiteral("dictation, nothing kept")) {
            // A file where the folder of the copies belongs: no copy can be written.
            QFile blocker(KeptRecordings::folder());
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }

        if (change == QStringLiteral("deletion")) {
            app.historyStore().deleteRecords({0});
        } else {
            QVERIFY(fakes.dictateOneSecond(app.appState()));
            QTRY_COMPARE(app.historyStore().records().size(), 1);
            ManualClock::settle();
        }
        QCOMPARE(notifications->shown.size(), 1);
        QVERIFY2(
            notifications->shown.first().second.startsWith(notice), qPrintable(notifications->shown.first().second));
    }

private:
    QString modelHubFailure;
};

QUILLVANE_TEST_MAIN_WITH_PRIVATE_MOUNTS(TestQuillvaneApp)
#include "test_quillvane_app.moc"
