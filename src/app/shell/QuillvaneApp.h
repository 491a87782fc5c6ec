#pragma once

#include "AppPlatform.h"
#include "ErrorNotifier.h"

#include <QObject>
#include <QPointer>

#include <memory>

class AppNotifier;
class AppState;
class ErrorNotifier;
class HistoryStore;
class HotkeyManager;
class OnboardingLauncher;
class PermissionsManager;
class QEventLoop;
class QuillvaneAppDelegate;
class TranscriptionEngine;
class TrayIcon;
class TrayMenu;
class Updater;
class WindowRouter;
namespace DesktopOpener {
class Launcher;
}

// The application: creates the objects that live for the whole process, the tray icon and the
// three windows, and runs the one-time setup that wires the services together once the tray
// icon is first shown.
class QuillvaneApp : public QObject
{
    Q_OBJECT
public:
    explicit QuillvaneApp(AppPlatform platform, QObject *parent = nullptr);
    ~QuillvaneApp() override;

    // Shows the tray icon; setup follows as soon as it is shown.
    void start();
    void setupIfNeeded();
    bool hasSetup() const { return m_hasSetup; }
    // Called as the event loop ends: a recording still running is abandoned, the final
    // transcription of a stopped one gets a few seconds to put its words into the history (else
    // its recording is kept for the next launch), and then the speech engine's passes are
    // cancelled and awaited (a few seconds at most), so that no worker computes while the
    // process tears down.
    void prepareForQuit();
    enum class QuitRequest {
        // The user or the system asks the application to end: its Quit item, SIGTERM, Ctrl+C.
        asked,
        // The session or the terminal has gone (SIGHUP). It ends the application but never
        // hurries its quit: systemd sends it right after SIGTERM at every logout.
        hangUp,
    };
    // Asks the application to end, as its Quit item does. Requests before the quit has begun are
    // one request, however many. Asked again while it quits (a second SIGTERM, Ctrl+C, a second
    // Quit), it stops waiting for the final transcription, whose words the recording's kept copy
    // holds for the next launch; without a copy, the notice that says where the recording is
    // still gets its moment.
    void requestQuit(QuitRequest request = QuitRequest::asked);

    AppState &appState() const { return *m_appState; }
    TranscriptionEngine &transcriptionEngine() const { return *m_transcriptionEngine; }
    PermissionsManager &permissionsManager() const { return *m_permissionsManager; }
    HistoryStore &historyStore() const { return *m_historyStore; }
    HotkeyManager &hotkeyManager() const { return *m_hotkeyManager; }
    QuillvaneAppDelegate &delegate() const { return *m_delegate; }
    WindowRouter &windowRouter() const { return *m_windowRouter; }
    TrayMenu &trayMenu() const { return *m_trayMenu; }
    TrayIcon &trayIcon() const { return *m_trayIcon; }

    // The overlay's name for the cancel shortcut: the shortcut manager's, or "Esc" without one.
    static QString cancelShortcutLabel();
    // Its name for the reset shortcut: the shortcut manager's, or the default one without one.
    static QString resetShortcutLabel();

private:
    void setup();
    void createWindows();
    void wireOverlay();
    // Runs the wait for the final transcription until it ends, or until the application is asked
    // again to quit; false (at once when it has been asked already) when the request ended it.
    bool waitForFinalPass(QEventLoop &wait);
    // The fate of a notice handed to the notification server: shown by it, or not (it then went
    // to the tray).
    void noticeAnswered(bool shown);
    // Whether every notice has reached the notification server, and none went to the tray since
    // the quit began.
    bool noticesDelivered() const { return m_noticesAwaitingAnswer == 0 && !m_noticeWentToTheTray; }

    AppPlatform m_platform;
    AppNotifier &m_notifier;
    std::unique_ptr<QuillvaneAppDelegate> m_delegate;
    std::unique_ptr<AppState> m_appState;
    std::shared_ptr<TranscriptionEngine> m_transcriptionEngine;
    std::shared_ptr<PermissionsManager> m_permissionsManager;
    std::shared_ptr<HistoryStore> m_historyStore;
    std::shared_ptr<HotkeyManager> m_hotkeyManager;
    std::shared_ptr<Updater> m_updater;
    bool m_hasSetup = false;
    // Asked to quit by the user or the system, or the quit came without a request.
    bool m_askedToQuit = false;
    // The session or the terminal has gone.
    bool m_hungUp = false;
    bool m_isQuitting = false;
    bool m_askedAgainToQuit = false;
    // The quit's wait for the final transcription while it runs: the one wait that a request
    // made again ends.
    QPointer<QEventLoop> m_finalPassWait;
    // Notices handed to the notification server that it has not answered yet.
    int m_noticesAwaitingAnswer = 0;
    // Since the quit began, a notice that no server showed went to the tray, where it needs a
    // moment on the screen.
    bool m_noticeWentToTheTray = false;
    // The quit's wait for its notices while it runs.
    QPointer<QEventLoop> m_noticeWait;

    // What the windows hand to the desktop; it goes after them.
    std::unique_ptr<DesktopOpener::Launcher> m_launcher;
    std::unique_ptr<WindowRouter> m_windowRouter;
    std::unique_ptr<OnboardingLauncher> m_onboardingLauncher;
    std::unique_ptr<TrayMenu> m_trayMenu;
    std::unique_ptr<TrayIcon> m_trayIcon;
    // Puts a notice in front of the user; also while quitting, when errors are no longer shown.
    ErrorNotifier::Presenter m_presentNotice;
    std::unique_ptr<ErrorNotifier> m_errorNotifier;
};
