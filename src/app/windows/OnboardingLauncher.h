#pragma once

#include <QObject>
#include <QPointer>

class AppNotifier;
class WindowRouter;

// Turns the notifier's open requests into windows: the onboarding request opens the window
// "onboarding", the settings request the window "settings".
class OnboardingLauncher : public QObject
{
    Q_OBJECT

public:
    OnboardingLauncher(AppNotifier &notifier, WindowRouter &router, QObject *parent = nullptr);

private:
    QPointer<WindowRouter> m_router;
};
