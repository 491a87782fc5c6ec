#include "AccessibilityStep.h"

#include "GrantedBadge.h"
#include "StepLayout.h"

#include "app/AppState.h"
#include "onboarding/widgets/RoundedPanel.h"
#include "onboarding/widgets/StepIcon.h"
#include "onboarding/widgets/WizardIcons.h"
#include "onboarding/widgets/WizardStyle.h"
#include "services/permissions/PermissionsManager.h"

#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

using namespace WizardStyle;

AccessibilityStep::AccessibilityStep(
    AppState &appState, const QColor &accent, const QColor &iconColor, const QColor &grantedColor, QWidget *parent)
    : QWidget(parent)
    , m_appState(appState)
    , m_iconColor(iconColor)
    , m_grantedColor(grantedColor)
{
    Q_UNUSED(accent);
    setObjectName(QStringLiteral("accessibilityStep"));
    StepLayout layout(this, 18, 48);
    m_icon = new StepIcon(QStringLiteral("hand.raised.fill"), iconColor, 64, this);
    layout.addCentered(m_icon);

    auto *title = plainLabel(QStringLiteral("Accessibility Access"), 22, QFont::Bold, Tone::primary, this);
    auto *explanation = markupLabel(QStringLiteral("Allows Quillvane to **type transcribed text** directly into any "
                                                   "app — exactly like your keyboard would."),
        13, QFont::Normal, Tone::secondary, 3, Qt::AlignHCenter, this);
    explanation->setObjectName(QStringLiteral("explanation"));
    layout.addTextStack(8, {title, explanation});

    m_badge = new GrantedBadge(QStringLiteral("Accessibility access granted"), systemGreen(), this);
    layout.addCentered(m_badge);

    m_request = new QWidget(this);
    auto *requestLayout = new QVBoxLayout(m_request);
    requestLayout->setContentsMargins(0, 0, 0, 0);
    requestLayout->setSpacing(10);
    m_settingsButton = prominentButton(QStringLiteral("Open Accessibility Settings"), iconColor, m_request);
    m_settingsButton->setObjectName(QStringLiteral("openAccessibilitySettingsButton"));
    m_settingsButton->setIcon(
        QIcon(WizardIcons::tinted(QStringLiteral("arrow.up.right.square"), 14, Qt::white, devicePixelRatioF())));
    m_settingsButton->setIconSize(QSize(14, 14));
    connect(m_settingsButton, &QPushButton::clicked, this, &AccessibilityStep::openAccessibilitySettings);
    requestLayout->addWidget(m_settingsButton, 0, Qt::AlignHCenter);

    const QColor orange = systemOrange();
    auto *howTo = new RoundedPanel({8, withAlpha(orange, 0.06), withAlpha(orange, 0.15), 0.5}, m_request);
    howTo->setObjectName(QStringLiteral("howToBox"));
    auto *howToLayout = new QVBoxLayout(howTo);
    howToLayout->setContentsMargins(10, 10, 10, 10);
    howToLayout->setSpacing(4);
    howToLayout->addWidget(plainLabel(QStringLiteral("How to enable:"), 11, QFont::DemiBold, Tone::secondary, howTo));
    howToLayout->addWidget(markupLabel(QStringLiteral("1. Find **Quillvane** in the list and toggle it on"), 11,
        QFont::Normal, Tone::secondary, 0, Qt::AlignLeft, howTo));
    howToLayout->addWidget(markupLabel(QStringLiteral("2. If missing, click **\uFF0B** and add the app from its "
                                                      "installation folder"),
        11, QFont::Normal, Tone::secondary, 0, Qt::AlignLeft, howTo));
    requestLayout->addWidget(howTo);
    layout.addFull(m_request);
    layout.finish();

    connect(&appState, &AppState::permissionsManagerChanged, this, &AccessibilityStep::followManager);
    followManager();
}

bool AccessibilityStep::isAccessibilityGranted() const
{
    const auto &manager = m_appState.permissionsManager();
    return manager && manager->hasAccessibilityPermission();
}

void AccessibilityStep::followManager()
{
    m_manager.rebind(m_appState.permissionsManager().get(), this,
        {&PermissionsManager::hasAccessibilityPermissionChanged}, [this] { redraw(); });
    redraw();
}

void AccessibilityStep::redraw()
{
    const bool granted = isAccessibilityGranted();
    m_icon->setColor(granted ? m_grantedColor : m_iconColor);
    m_badge->setVisible(granted);
    m_request->setVisible(!granted);
}

void AccessibilityStep::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        refreshAccessibilityAndPoll();
}

void AccessibilityStep::refreshAccessibilityAndPoll()
{
    if (const std::shared_ptr<PermissionsManager> manager = m_appState.permissionsManager()) {
        manager->checkMicrophonePermission();
        manager->setHasAccessibilityPermission(manager->isProcessTrusted());
    }
    const std::shared_ptr<PermissionsManager> manager = m_appState.permissionsManager();
    if (manager && manager->hasAccessibilityPermission())
        return;
    if (manager)
        manager->startAccessibilityPolling();
}

void AccessibilityStep::openAccessibilitySettings()
{
    if (const std::shared_ptr<PermissionsManager> manager = m_appState.permissionsManager())
        manager->openAccessibilitySettings();
}
