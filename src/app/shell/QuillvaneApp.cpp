#include "QuillvaneApp.h"

#include "ErrorNotifier.h"
#include "QuillvaneAppDelegate.h"
#include "TrayIcon.h"
#include "app/AppState.h"
#include "app/traymenu/TrayMenu.h"
#include "app/windows/AppNotifier.h"
#include "app/windows/OnboardingLauncher.h"
#include "app/windows/ReleasePageOpener.h"
#include "app/windows/WindowRouter.h"
#include "historywindow/HistoryView.h"
#include "onboarding/OnboardingView.h"
#include "overlay/HUDWindowController.h"
#include "platform/audio/AudioCapture.h"
#include "platform/clock/Clock.h"
#include "platform/floating/DesktopOpener.h"
#include "platform/logging/Logger.h"
#include "platform/notifications/DesktopNotifications.h"
#include "platform/settings/SettingsStore.h"
#include "platform/speech/SpeechEngine.h"
#include "platform/taskbar/TaskbarPresence.h"
#include "platform/tasks/TaskHandle.h"
#include "platform/updater/UpdatePresenter.h"
#include "platform/updater/Updater.h"
#include "services/audio/AudioRecorder.h"
#include "services/history/HistoryStore.h"
#include "services/insertion/TextInjector.h"
#include "services/permissions/PermissionsManager.h"
#include "services/shortcuts/HotkeyManager.h"
#include "services/shortcuts/ShortcutKeySequence.h"
#include "services/transcription/TranscriptionEngine.h"
#include "settings/SettingsView.h"

#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <utility>

using namespace std::chrono_literals;

namespace {

// How long quitting waits for the speech engine: a pass stops within moments of its
// cancellation, a model load cannot be interrupted.
constexpr std::chrono::milliseconds speechShutDownLimit = 5s;
// The same once the user has asked again to quit: time for passes to stop, none for a load.
constexpr std::chrono::milliseconds hurriedSpeechShutDownLimit = 250ms;
// How long quitting waits for the final transcription of a stopped recording. A logout or
// shutdown gives the session's programs a while, but not without end.
constexpr std::chrono::milliseconds finalPassQuitLimit = 10s;
// How long a notice given while quitting may take to reach the desktop's notification server (a
// running server answers within moments, one that the bus starts first within a second or so),
// and how long one that went to the tray stays there.
constexpr std::chrono::milliseconds quitNoticeLimit = 2s;

} // namespace

QuillvaneApp::QuillvaneApp(AppPlatform platform, QObject *parent)
    : QObject(parent)
    , m_platform(std::move(platform))
    , m_notifier(AppNotifier::shared())
    , m_delegate(std::make_unique<QuillvaneAppDelegate>(m_notifier))
    , m_appState(std::make_unique<AppState>(*m_platform.taskbar, *m_platform.audioInputs))
    , m_transcriptionEngine(std::make_shared<TranscriptionEngine>(m_platform.speechEngine, m_platform.modelHub))
    , m_permissionsManager(std::make_shared<PermissionsManager>(m_platform.permissions))
    , m_historyStore(std::make_shared<HistoryStore>())
    , m_hotkeyManager(std::make_shared<HotkeyManager>(m_platform.hotkeys))
    , m_updater(std::make_shared<Updater>(
          m_platform.updatePresenter ? m_platform.updatePresenter() : nullptr, &openReleasePage))
{
    m_updater->startUpdater();
    createWindows();
    connect(qApp, &QCoreApplication::aboutToQuit, this, &QuillvaneApp::prepareForQuit);
}

QuillvaneApp::~QuillvaneApp()
{
    // Windows and the overlay panel go before the state they show.
    m_errorNotifier.reset();
    m_trayIcon.reset();
    m_trayMenu.reset();
    m_onboardingLauncher.reset();
    m_windowRouter.reset();
    if (m_appState)
        m_appState->setHudController(nullptr);
}

void QuillvaneApp::createWindows()
{
    // What the windows hand to the desktop reports when nothing could open it.
    m_launcher = std::make_unique<DesktopOpener::Launcher>();
    m_windowRouter = std::make_unique<WindowRouter>();
    AppState *state = m_appState.get();
    m_windowRouter->registerFactory(
        QString::fromLatin1(WindowRouter::settingsId), [state] { return new SettingsView(*state); });
    m_windowRouter->registerFactory(
        QString::fromLatin1(WindowRouter::historyId), [state] { return new HistoryView(*state); });
    m_windowRouter->registerFactory(
        QString::fromLatin1(WindowRouter::onboardingId), [state] { return new OnboardingView(*state); });
    m_onboardingLauncher = std::make_unique<OnboardingLauncher>(m_notifier, *m_windowRouter);

    TrayMenu::Actions actions;
    actions.startRecording = [state] { state->startRecording(); };
    actions.stopRecording = [state] { state->stopRecording(); };
    actions.openWindow = [router = m_windowRouter.get()](const QString &id) { router->openWindow(id); };
    // Settings and history are saved as they change; prepareForQuit ends the running work.
    actions.quit = [this] { requestQuit(); };
    m_trayMenu = std::make_unique<TrayMenu>(*m_appState, std::move(actions));
    const auto showStartShortcut = [this] { m_trayMenu->setRecordShortcut(m_hotkeyManager->startShortcut()); };
    showStartShortcut();
    // The manager announces a change before it assigns the new shortcut: read it afterwards.
    connect(m_hotkeyManager.get(), &HotkeyManager::aboutToChange, m_trayMenu.get(), showStartShortcut,
        Qt::QueuedConnection);
    m_trayIcon = std::make_unique<TrayIcon>(m_trayMenu->menu());
    connect(m_trayIcon.get(), &TrayIcon::firstShown, this, &QuillvaneApp::setupIfNeeded);
    // Notices go to the desktop's notification server, tray or not; the tray's balloon stands
    // in where there is no such server, or where it refuses the notice or does not answer.
    m_presentNotice = [this, notifications = m_platform.notifications, tray = QPointer<TrayIcon>(m_trayIcon.get())](
                          const QString &title, const QString &message) {
        const auto showInTray = [tray, title, message] {
            if (tray)
                tray->showMessage(title, message);
        };
        if (!notifications) {
            showInTray();
            m_noticeWentToTheTray = true;
            return;
        }
        ++m_noticesAwaitingAnswer;
        notifications->notify(title, message, [self = QPointer<QuillvaneApp>(this), showInTray](bool shown) {
            if (!shown)
                showInTray();
            if (self)
                self->noticeAnswered(shown);
        });
    };
    m_errorNotifier = std::make_unique<ErrorNotifier>(*m_appState, m_presentNotice);
    // The state's notices, also those of its quit.
    connect(m_appState.get(), &AppState::noticeRequested, this,
        [this](const QString &message) { m_presentNotice(QStringLiteral("Quillvane"), message); });
}

void QuillvaneApp::requestQuit(QuitRequest request)
{
    const bool askedBefore = m_askedToQuit;
    if (request == QuitRequest::asked)
        m_askedToQuit = true;
    else
        m_hungUp = true;
    if (!m_isQuitting) {
        // However many come before the quit has begun (a logout's SIGTERM and SIGHUP arrive
        // together), they are one request. Once the quit's waits run, the event loop has left
        // exec(), and quit() no longer acts.
        QCoreApplication::quit();
        return;
    }
    // A hang-up may be read only once the quit waits, though it came with the request that
    // began it: it never hurries the quit.
    if (request == QuitRequest::hangUp || !askedBefore || m_askedAgainToQuit)
        return;
    m_askedAgainToQuit = true;
    Logger::log(QStringLiteral("[QuillvaneApp] Asked again to quit: waiting no longer"));
    if (m_finalPassWait)
        m_finalPassWait->quit();
}

void QuillvaneApp::noticeAnswered(bool shown)
{
    --m_noticesAwaitingAnswer;
    if (!shown)
        m_noticeWentToTheTray = true;
    if (m_noticeWait && noticesDelivered())
        m_noticeWait->quit();
}

bool QuillvaneApp::waitForFinalPass(QEventLoop &wait)
{
    if (m_askedAgainToQuit)
        return false;
    m_finalPassWait = &wait;
    wait.exec();
    m_finalPassWait = nullptr;
    return !m_askedAgainToQuit;
}

void QuillvaneApp::prepareForQuit()
{
    m_isQuitting = true;
    // A quit that came without a request counts as asked: a request made now is made again. One
    // that a hang-up alone began is not.
    if (!m_hungUp)
        m_askedToQuit = true;
    m_noticeWentToTheTray = false;
    // The desktop is put back before anything else: waiting below runs the event loop, where a
    // paste that began before the quit can bind a key again, and the process may end early.
    const auto undoDesktopChanges = [this] {
        if (m_platform.undoDesktopChanges)
            m_platform.undoDesktopChanges();
    };
    undoDesktopChanges();
    AppState &state = *m_appState;
    // A pass cut short is nothing to tell the user about; words that cannot be kept are.
    m_errorNotifier.reset();
    bool toldWhileQuitting = false;
    const QMetaObject::Connection told
        = connect(&state, &AppState::noticeRequested, this, [&toldWhileQuitting] { toldWhileQuitting = true; });
    state.prepareForQuit();
    if (state.hasFinalPassRunning()) {
        // The user has stopped the recording: its words are theirs. They get a while to reach the
        // history; what cannot finish in that time is transcribed at the next launch.
        Logger::log(QStringLiteral("[QuillvaneApp] Waiting for the final transcription before quitting"));
        QEventLoop waiting;
        connect(&state, &AppState::finalPassEnded, &waiting, [&state, &waiting] {
            if (!state.hasFinalPassRunning())
                waiting.quit();
        });
        Clock::current().schedule(finalPassQuitLimit, &waiting, [&waiting] { waiting.quit(); });
        const bool waited = waitForFinalPass(waiting);
        if (state.hasFinalPassRunning()) {
            if (waited)
                Logger::log(QStringLiteral("[QuillvaneApp] The final transcription did not finish in time"));
            state.abandonFinalPasses();
        }
    }
    disconnect(told);
    if (toldWhileQuitting && !noticesDelivered()) {
        // The notice goes to the notification server through the event loop: a moment for it,
        // also when the quit is hurried. Without it, words that no copy holds would be lost
        // without a word.
        QEventLoop sending;
        m_noticeWait = &sending;
        Clock::current().schedule(quitNoticeLimit, &sending, [&sending] { sending.quit(); });
        sending.exec();
        m_noticeWait = nullptr;
    }
    undoDesktopChanges();
    const std::chrono::milliseconds speechLimit = m_askedAgainToQuit ? hurriedSpeechShutDownLimit : speechShutDownLimit;
    if (m_platform.speechEngine && !m_platform.speechEngine->shutDown(speechLimit)) {
        // A worker still computing would meet the process's exit-time destructors.
        Logger::log(QStringLiteral("[QuillvaneApp] The speech engine is still busy; quitting without waiting for it"));
        std::fflush(stdout);
        std::_Exit(EXIT_SUCCESS);
    }
}

void QuillvaneApp::start()
{
    m_delegate->applicationDidFinishLaunching();
    m_trayIcon->show();
}

void QuillvaneApp::setupIfNeeded()
{
    if (m_hasSetup)
        return;
    m_hasSetup = true;
    setup();
}

void QuillvaneApp::setup()
{
    AppState &state = *m_appState;

    auto recorder = std::make_shared<AudioRecorder>(m_platform.audioCapture());
    recorder->cleanupOldRecordings();
    std::shared_ptr<TextInjector> injector = m_platform.textInjector();
    if (injector) {
        injector->setNoticeHandler([notifier = QPointer<ErrorNotifier>(m_errorNotifier.get())](const QString &message) {
            if (notifier)
                notifier->presentNotice(message);
        });
    }
    std::shared_ptr<HUDWindowController> hud = m_platform.hudController ? m_platform.hudController(&state) : nullptr;

    state.setAudioRecorder(std::move(recorder));
    state.setTranscriptionEngine(m_transcriptionEngine);
    state.setTextInjector(std::move(injector));
    state.setPermissionsManager(m_permissionsManager);
    state.setHistoryStore(m_historyStore);
    state.setHudController(std::move(hud));
    wireOverlay();

    state.setTranscriptions(m_historyStore->records());
    state.setUpdater(m_updater);
    m_platform.taskbar->setActivationPolicy(
        state.hideDockIcon() ? ActivationPolicy::accessory : ActivationPolicy::regular);
    m_delegate->setAppState(&state);

    m_permissionsManager->checkMicrophonePermission();
    m_permissionsManager->setHasAccessibilityPermission(m_permissionsManager->isProcessTrusted());

    HotkeyManager &hotkeys = *m_hotkeyManager;
    AppState *statePointer = &state;
    hotkeys._startAction = [statePointer] { statePointer->startRecording(); };
    hotkeys._stopAction = [statePointer] { statePointer->stopRecording(); };
    hotkeys._cancelAction = [statePointer] { statePointer->cancelRecording(); };
    hotkeys._resetAction = [statePointer] { statePointer->resetRecording(); };
    hotkeys._isRecording = [statePointer] { return statePointer->isRecording(); };
    // Stop, cancel and reset are grabbed only while a recording runs.
    connect(&state, &AppState::isRecordingChanged, this,
        [this, statePointer] { m_hotkeyManager->setRecording(statePointer->isRecording()); });
    connect(&hotkeys, &HotkeyManager::shortcutUnavailable, m_errorNotifier.get(), &ErrorNotifier::presentNotice);
    hotkeys.installLocalMonitor();
    hotkeys.installEventTapIfTrusted();

    m_permissionsManager->setOnAccessibilityGranted([hotkeys = m_hotkeyManager] {
        QTimer::singleShot(0, hotkeys.get(), [hotkeys] { hotkeys->installEventTapIfTrusted(); });
    });

    state.syncDownloadedModels();

    // Recordings kept from an earlier session whose words did not reach the history get there as
    // soon as a model is ready.
    const auto transcribeKeptRecordings = [statePointer = QPointer<AppState>(statePointer)] {
        if (!statePointer || !statePointer->transcriptionEngine() || !statePointer->transcriptionEngine()->isReady())
            return;
        TaskHandle::start([statePointer](CancellationToken) -> QCoro::Task<> {
            if (!statePointer)
                co_return;
            auto transcription = statePointer->transcribeKeptRecordings();
            co_await transcription;
        });
    };
    connect(m_transcriptionEngine.get(), &TranscriptionEngine::isReadyChanged, &state, transcribeKeptRecordings);
    transcribeKeptRecordings();

    if (SettingsStore::boolValue(QStringLiteral("hasCompletedOnboarding"))) {
        TaskHandle::start([statePointer = QPointer<AppState>(statePointer)](CancellationToken) -> QCoro::Task<> {
            if (!statePointer)
                co_return;
            co_await statePointer->autoLoadModel();
            if (statePointer)
                statePointer->announceKeptRecordingsWaitingForAModel();
        });
    } else {
        Clock::current().schedule(250ms, this, [this] { m_notifier.postOpenOnboarding(); });
        state.announceKeptRecordingsWaitingForAModel();
    }
}

void QuillvaneApp::wireOverlay()
{
    HUDWindowController *hud = m_appState->hudController().get();
    if (!hud)
        return;
    AppState *state = m_appState.get();
    connect(hud, &HUDWindowController::stopRequested, state, &AppState::stopRecording);
    connect(hud, &HUDWindowController::cancelRequested, state, &AppState::cancelRecording);
    connect(hud, &HUDWindowController::resetRequested, state, &AppState::resetRecording);
    hud->setCancelShortcutLabelProvider(&QuillvaneApp::cancelShortcutLabel);
    hud->setResetShortcutLabelProvider(&QuillvaneApp::resetShortcutLabel);
}

QString QuillvaneApp::cancelShortcutLabel()
{
    HotkeyManager *hotkeys = HotkeyManager::shared();
    return hotkeys ? shortcutText(hotkeys->cancelShortcut()) : QStringLiteral("Esc");
}

QString QuillvaneApp::resetShortcutLabel()
{
    HotkeyManager *hotkeys = HotkeyManager::shared();
    return shortcutText(hotkeys ? hotkeys->resetShortcut() : AppShortcut::defaultReset);
}
