#pragma once

#include "RepeatingTimer.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class DesktopSettings;
class FileManager;
class InputControlTrust;
class MicrophoneAccess;

// The two permissions the application needs: microphone access (audio capture) and accessibility,
// which on this platform means control of input (global key grabs and synthesized key presses).
// Both are read at construction. Sending the user to the desktop's accessibility settings
// starts a poll every 2 s that runs `onAccessibilityGranted` once when it sees access arrive.
class PermissionsManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool hasMicrophonePermission READ hasMicrophonePermission WRITE setHasMicrophonePermission NOTIFY
            hasMicrophonePermissionChanged)
    Q_PROPERTY(bool hasAccessibilityPermission READ hasAccessibilityPermission WRITE setHasAccessibilityPermission
            NOTIFY hasAccessibilityPermissionChanged)
    Q_PROPERTY(RepeatingTimer *accessibilityPollTimer READ accessibilityPollTimer NOTIFY accessibilityPollTimerChanged)

public:
    struct Platform
    {
        std::shared_ptr<MicrophoneAccess> microphone;
        std::shared_ptr<InputControlTrust> inputTrust;
        std::shared_ptr<DesktopSettings> desktopSettings;
        std::shared_ptr<FileManager> fileManager;
    };

    explicit PermissionsManager(Platform platform, QObject *parent = nullptr);
    ~PermissionsManager() override;

    bool hasMicrophonePermission() const { return m_hasMicrophonePermission; }
    void setHasMicrophonePermission(bool value);
    bool hasAccessibilityPermission() const { return m_hasAccessibilityPermission; }
    // Callers that re-read access assign isProcessTrusted() here.
    void setHasAccessibilityPermission(bool value);

    // Run by the poll when its own check sees access turn from missing to granted.
    const std::function<void()> &onAccessibilityGranted() const { return m_onAccessibilityGranted; }
    void setOnAccessibilityGranted(std::function<void()> action);

    // The running poll, or null.
    RepeatingTimer *accessibilityPollTimer() const { return m_accessibilityPollTimer; }

    // The current answer of the platform's check (input control), without storing it.
    virtual bool isProcessTrusted() const;

    virtual void checkMicrophonePermission();
    // While the returned handle lives (and any other such handle), microphone access is read again
    // whenever the platform reports that input devices came or went. Null without a microphone.
    [[nodiscard]] std::shared_ptr<void> followMicrophoneAvailability();
    // Asks for microphone access, stores the answer and returns it. Never fails.
    virtual QCoro::Task<bool> requestMicrophonePermission();
    // Opens the desktop's accessibility settings (or its settings without a page) and starts the
    // poll in any case. False when no settings tool could be started.
    virtual bool openAccessibilitySettings();
    // Starts, or restarts, the 2 s poll; the first check comes 2 s after the call.
    virtual void startAccessibilityPolling();
    // Shows the application's file selected in the file manager. `nothingOpened` gets the file's
    // path, possibly later, when the desktop has nothing to show it with.
    virtual void revealAppInFinder(std::function<void(const QString &path)> nothingOpened = {});

Q_SIGNALS:
    void hasMicrophonePermissionChanged();
    void hasAccessibilityPermissionChanged();
    void onAccessibilityGrantedChanged();
    void accessibilityPollTimerChanged();

private:
    void setAccessibilityPollTimer(RepeatingTimer *timer);
    void checkAccessibilityFromPoll(RepeatingTimer *firing);

    Platform m_platform;
    bool m_hasMicrophonePermission = false;
    bool m_hasAccessibilityPermission = false;
    std::function<void()> m_onAccessibilityGranted;
    RepeatingTimer *m_accessibilityPollTimer = nullptr;
    int m_microphoneFollowers = 0;
};
