/*
 * Tracks microphone and input-control permission, reading both from the optional services in
 * Platform, where a missing service counts as no permission. Microphone access is read again on
 * demand, after a request, and, while any follower handle lives, whenever the platform's change
 * handler fires. Accessibility is read again by a RepeatingTimer poll; each firing queues
 * checkAccessibilityFromPoll(), which stops the poll and runs the granted action once access
 * appears. The setters emit their signals only when the value actually changes.
 */
#include "PermissionsManager.h"

#include "RepeatingTimer.h"

#include "platform/desktopsettings/DesktopSettings.h"
#include "platform/filemanager/FileManager.h"
#include "platform/inputtrust/InputControlTrust.h"
#include "platform/logging/Logger.h"
#include "platform/microphone/MicrophoneAccess.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>

#include <chrono>
#include <exception>

using namespace std::chrono_literals;

PermissionsManager::PermissionsManager(Platform platform, QObject *parent)
    : QObject(parent)
    , m_platform(std::move(platform))
{
    checkMicrophonePermission();
    setHasAccessibilityPermission(isProcessTrusted());
}

PermissionsManager::~PermissionsManager()
{
    // The change handler is installed only while the follower count is above zero; clearing it
    // here leaves no handler on the platform object once the manager is gone, and handles still
    // held afterwards do nothing because their deleter sees a null QPointer.
    if (m_platform.microphone && m_microphoneFollowers > 0)
        m_platform.microphone->setChangeHandler({});
    if (m_accessibilityPollTimer)
        m_accessibilityPollTimer->invalidate();
}

void PermissionsManager::setHasMicrophonePermission(bool value)
{
    if (m_hasMicrophonePermission == value)
        return;
    m_hasMicrophonePermission = value;
    Q_EMIT hasMicrophonePermissionChanged();
}

void PermissionsManager::setHasAccessibilityPermission(bool value)
{
    if (m_hasAccessibilityPermission == value)
        return;
    m_hasAccessibilityPermission = value;
    Q_EMIT hasAccessibilityPermissionChanged();
}

void PermissionsManager::setOnAccessibilityGranted(std::function<void()> action)
{
    m_onAccessibilityGranted = std::move(action);
    Q_EMIT onAccessibilityGrantedChanged();
}

void PermissionsManager::setAccessibilityPollTimer(RepeatingTimer *timer)
{
    if (m_accessibilityPollTimer == timer)
        return;
    // Replacing or clearing the poll stops the previous timer at once; a check already queued by
    // it still runs, holding a QPointer that reads null once the deferred deletion has happened.
    if (m_accessibilityPollTimer) {
        m_accessibilityPollTimer->invalidate();
        m_accessibilityPollTimer->deleteLater();
    }
    m_accessibilityPollTimer = timer;
    Q_EMIT accessibilityPollTimerChanged();
}

bool PermissionsManager::isProcessTrusted() const
{
    return m_platform.inputTrust && m_platform.inputTrust->isTrusted();
}

std::shared_ptr<void> PermissionsManager::followMicrophoneAvailability()
{
    if (!m_platform.microphone)
        return {};
    // Capture is open to every client of the sound server, so access comes and goes with the
    // input devices.
    if (m_microphoneFollowers++ == 0) {
        // Only the first follower installs the handler; later ones just raise the count. The
        // handler holds a QPointer, so a report arriving after the manager is destroyed does
        // nothing.
        m_platform.microphone->setChangeHandler([self = QPointer<PermissionsManager>(this)] {
            if (self)
                self->checkMicrophonePermission();
        });
    }
    // The handle owns no object; only its deleter matters, running when the last copy of this
    // handle is released. Example: two handles taken and then released give counts 1, 2, 1, 0,
    // with the handler installed at the first step and removed at the last.
    return std::shared_ptr<void>(nullptr, [self = QPointer<PermissionsManager>(this)](void *) {
        if (self && --self->m_microphoneFollowers == 0)
            self->m_platform.microphone->setChangeHandler({});
    });
}

void PermissionsManager::checkMicrophonePermission()
{
    setHasMicrophonePermission(m_platform.microphone && m_platform.microphone->isAuthorized());
}

QCoro::Task<bool> PermissionsManager::requestMicrophonePermission()
{
    // The pointer and the microphone service are copied before the suspension because the manager
    // may be destroyed while the request is pending; in that case the answer is returned but not
    // stored.
    const QPointer<PermissionsManager> self(this);
    const std::shared_ptr<MicrophoneAccess> microphone = m_platform.microphone;
    bool granted = false;
    try {
        if (microphone)
            granted = co_await microphone->requestAccess();
    } catch (const std::exception &error) {
        // A thrown request is logged and counts as not granted, which is how the method never
        // fails.
        Logger::log(
            QStringLiteral("[PermissionsManager] microphone request failed: %1").arg(QString::fromUtf8(error.what())));
    }
    if (self)
        self->setHasMicrophonePermission(granted);
    co_return granted;
}

bool PermissionsManager::openAccessibilitySettings()
{
    // The general settings are tried only when the accessibility page could not be opened.
    const bool opened = m_platform.desktopSettings
        && (m_platform.desktopSettings->openAccessibilitySettings() || m_platform.desktopSettings->openSettings());
    startAccessibilityPolling();
    return opened;
}

void PermissionsManager::startAccessibilityPolling()
{
    // The timer is parented to the manager, so it is destroyed, and its destructor invalidates it,
    // together with the manager; the queued call uses the manager as its context, so Qt drops it
    // when the manager is already gone.
    auto *timer = new RepeatingTimer(
        2s,
        [this](RepeatingTimer *firing) {
            // The check runs as its own main-thread task, never inside the timer's callback.
            QMetaObject::invokeMethod(
                this, [this, firing = QPointer<RepeatingTimer>(firing)] { checkAccessibilityFromPoll(firing); },
                Qt::QueuedConnection);
        },
        this);
    setAccessibilityPollTimer(timer);
}

void PermissionsManager::checkAccessibilityFromPoll(RepeatingTimer *firing)
{
    const bool before = m_hasAccessibilityPermission;
    setHasAccessibilityPermission(isProcessTrusted());
    if (!m_hasAccessibilityPermission)
        return;
    // After a restart the firing timer may not be the current one, so it is stopped on its own as
    // well as the current poll.
    if (firing)
        firing->invalidate();
    if (m_accessibilityPollTimer)
        setAccessibilityPollTimer(nullptr);
    if (!before && m_onAccessibilityGranted) {
        // The action is copied before it runs so that it can assign a new action without
        // destroying the function object being executed. It runs only on a change from missing to
        // granted, so a poll that finds access already present stops without running it.
        const auto action = m_onAccessibilityGranted;
        action();
    }
}

void PermissionsManager::revealAppInFinder(std::function<void(const QString &path)> nothingOpened)
{
    if (!m_platform.fileManager)
        return;
    // An AppImage runs from a mounted copy; the file the user keeps is the one it names.
    const QString appImage = qEnvironmentVariable("APPIMAGE");
    // An APPIMAGE value that names no existing file is ignored, and the running executable's path
    // is used instead.
    const QString path
        = !appImage.isEmpty() && QFileInfo::exists(appImage) ? appImage : QCoreApplication::applicationFilePath();
    m_platform.fileManager->revealItem(path, [nothingOpened, path] {
        if (nothingOpened)
            nothingOpened(path);
    });
}
