#include "LinuxPlatform.h"
#include "platform/process/ExitGuard.h"
#include "platform/settings/SettingsStore.h"
#include "platform/signals/TerminationSignals.h"
#include "platform/singleinstance/LocalSocketSingleInstance.h"
#include "shell/QuillvaneApp.h"
#include "shell/QuillvaneAppDelegate.h"

#include <QApplication>
#include <QIcon>

#include <csignal>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QString::fromLatin1(SettingsStore::organizationName));
    QApplication::setApplicationName(QString::fromLatin1(SettingsStore::applicationName));
    QApplication::setApplicationVersion(QStringLiteral(QUILLVANE_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("quillvane"));
    QApplication::setQuitOnLastWindowClosed(false);
    QIcon::setFallbackThemeName(QStringLiteral("breeze"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/images/applogo.svg")));

    // A second launch asks the running application to come forward and ends.
    LocalSocketSingleInstance instance;
    if (!instance.claim())
        return instance.requestReopen() ? 0 : 1;

    // Handled from here on; the signals wait in their socket until the event loop runs.
    TerminationSignals terminationSignals;

    // An exit() from inside the event loop (the X server gone) ends the process without its
    // exit-time destructors; what the user needs is on disk by then.
    const ExitGuard exitGuard;
    QuillvaneApp app(linuxPlatform());
    // A logout, a shutdown or Ctrl+C ends the application the way its Quit item does; a second
    // SIGTERM or Ctrl+C while it quits ends its wait for the final transcription. SIGHUP (the
    // session or the terminal gone, sent by systemd right after SIGTERM) never hurries it.
    QObject::connect(&terminationSignals, &TerminationSignals::received, &app, [&app](int signalNumber) {
        app.requestQuit(signalNumber == SIGHUP ? QuillvaneApp::QuitRequest::hangUp : QuillvaneApp::QuitRequest::asked);
    });
    QObject::connect(
        &instance, &SingleInstance::reopenRequested, &app, [&app] { app.delegate().applicationShouldHandleReopen(); });
    app.start();
    return terminationSignals.runEventLoop();
}
