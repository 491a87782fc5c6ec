#pragma once

#include <QObject>

// The application's in-process announcements that a window should open, for code that has no
// way of its own to open one. Receivers are called at once, on the posting thread.
class AppNotifier : public QObject
{
    Q_OBJECT

public:
    static constexpr auto openSettingsName = "QuillvaneOpenSettings";
    static constexpr auto openOnboardingName = "QuillvaneOpenOnboarding";

    using QObject::QObject;

    // The process-wide notifier, made on first use.
    static AppNotifier &shared();

    void postOpenSettings() { Q_EMIT openSettingsRequested(); }
    void postOpenOnboarding() { Q_EMIT openOnboardingRequested(); }

Q_SIGNALS:
    void openSettingsRequested();
    void openOnboardingRequested();
};
