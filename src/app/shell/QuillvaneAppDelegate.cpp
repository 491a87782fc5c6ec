/*
 * Schedules the permission re-read one second after launch on the shared clock, and turns every
 * reopen into showing the settings window through the notifier given at construction.
 */
#include "QuillvaneAppDelegate.h"

#include "app/AppState.h"
#include "app/windows/SettingsWindowFinder.h"
#include "platform/clock/Clock.h"
#include "services/permissions/PermissionsManager.h"

using namespace std::chrono_literals;

QuillvaneAppDelegate::QuillvaneAppDelegate(AppNotifier &notifier, QObject *parent)
    : QObject(parent)
    , m_notifier(notifier)
{ }

void QuillvaneAppDelegate::setAppState(AppState *appState)
{
    m_appState = appState;
}

AppState *QuillvaneAppDelegate::appState() const
{
    return m_appState;
}

void QuillvaneAppDelegate::applicationDidFinishLaunching()
{
    Clock::current().schedule(1000ms, this, [this] { refreshAccessibilityAfterLaunch(); });
}

void QuillvaneAppDelegate::refreshAccessibilityAfterLaunch()
{
    // m_appState is a QPointer: it reads null before setAppState and after the state is destroyed,
    // and then, as without a permissions manager, nothing is re-read.
    if (!m_appState || !m_appState->permissionsManager())
        return;
    const auto &permissions = m_appState->permissionsManager();
    permissions->checkMicrophonePermission();
    permissions->setHasAccessibilityPermission(permissions->isProcessTrusted());
}

bool QuillvaneAppDelegate::applicationShouldHandleReopen()
{
    showSettingsWindow();
    return true;
}

void QuillvaneAppDelegate::showSettingsWindow()
{
    ::showSettingsWindow(m_notifier);
}
