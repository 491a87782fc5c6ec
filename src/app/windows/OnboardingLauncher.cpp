/*
 * Connects the notifier's two open requests to router openings of the onboarding and settings
 * windows. Because the router is held by QPointer, a request that arrives after the router is gone
 * does nothing.
 */
#include "OnboardingLauncher.h"

#include "AppNotifier.h"
#include "WindowRouter.h"

OnboardingLauncher::OnboardingLauncher(AppNotifier &notifier, WindowRouter &router, QObject *parent)
    : QObject(parent)
    , m_router(&router)
{
    connect(&notifier, &AppNotifier::openOnboardingRequested, this, [this] {
        if (m_router)
            m_router->openWindow(QString::fromLatin1(WindowRouter::onboardingId));
    });
    connect(&notifier, &AppNotifier::openSettingsRequested, this, [this] {
        if (m_router)
            m_router->openWindow(QString::fromLatin1(WindowRouter::settingsId));
    });
}
