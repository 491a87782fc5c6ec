#include "MicrophoneStep.h"

#include "GrantedBadge.h"
#include "StepLayout.h"

#include "app/AppState.h"
#include "onboarding/widgets/StepIcon.h"
#include "onboarding/widgets/WizardIcons.h"
#include "onboarding/widgets/WizardStyle.h"
#include "platform/logging/Logger.h"
#include "services/permissions/PermissionsManager.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>

#include <exception>

using namespace WizardStyle;

MicrophoneStep::MicrophoneStep(
    AppState &appState, const QColor &accent, const QColor &iconColor, const QColor &grantedColor, QWidget *parent)
    : QWidget(parent)
    , m_appState(appState)
    , m_iconColor(iconColor)
    , m_grantedColor(grantedColor)
{
    Q_UNUSED(accent);
    setObjectName(QStringLiteral("microphoneStep"));
    StepLayout layout(this, 20, 48);
    m_icon = new StepIcon(QStringLiteral("mic.slash.fill"), iconColor, 64, this);
    layout.addCentered(m_icon);

    auto *title = plainLabel(QStringLiteral("Microphone Access"), 22, QFont::Bold, Tone::primary, this);
    auto *explanation = markupLabel(
        QStringLiteral("Quillvane needs your microphone to record audio. Your audio is processed **entirely on your "
                       "device** and never sent anywhere."),
        13, QFont::Normal, Tone::secondary, 3, Qt::AlignHCenter, this);
    explanation->setObjectName(QStringLiteral("explanation"));
    layout.addTextStack(8, {title, explanation});

    m_badge = new GrantedBadge(QStringLiteral("Microphone access granted"), systemGreen(), this);
    layout.addCentered(m_badge);

    m_request = new QWidget(this);
    auto *requestLayout = new QVBoxLayout(m_request);
    requestLayout->setContentsMargins(0, 0, 0, 0);
    requestLayout->setSpacing(10);
    m_grantButton = prominentButton(QStringLiteral("Grant Microphone Access"), iconColor, m_request);
    m_grantButton->setObjectName(QStringLiteral("grantMicrophoneButton"));
    m_grantButton->setIcon(QIcon(WizardIcons::tinted(QStringLiteral("mic.fill"), 14, Qt::white, devicePixelRatioF())));
    m_grantButton->setIconSize(QSize(14, 14));
    connect(m_grantButton, &QPushButton::clicked, this, &MicrophoneStep::requestMicrophoneAccess);
    requestLayout->addWidget(m_grantButton, 0, Qt::AlignHCenter);
    auto *note = plainLabel(QStringLiteral("A system dialog will appear requesting permission."), 11, QFont::Normal,
        Tone::tertiary, m_request);
    requestLayout->addWidget(note, 0, Qt::AlignHCenter);
    layout.addCentered(m_request);
    layout.finish();

    connect(&appState, &AppState::permissionsManagerChanged, this, &MicrophoneStep::followManager);
    followManager();
}

bool MicrophoneStep::isMicrophoneGranted() const
{
    const auto &manager = m_appState.permissionsManager();
    return manager && manager->hasMicrophonePermission();
}

void MicrophoneStep::followManager()
{
    m_manager.rebind(m_appState.permissionsManager().get(), this, {&PermissionsManager::hasMicrophonePermissionChanged},
        [this] { redraw(); });
    redraw();
}

void MicrophoneStep::redraw()
{
    const bool granted = isMicrophoneGranted();
    m_icon->setSymbol(granted ? QStringLiteral("mic.fill") : QStringLiteral("mic.slash.fill"));
    m_icon->setColor(granted ? m_grantedColor : m_iconColor);
    m_badge->setVisible(granted);
    m_request->setVisible(!granted);
}

void MicrophoneStep::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        refreshPermissionFlags();
}

void MicrophoneStep::refreshPermissionFlags()
{
    const std::shared_ptr<PermissionsManager> manager = m_appState.permissionsManager();
    if (!manager)
        return;
    manager->checkMicrophonePermission();
    manager->setHasAccessibilityPermission(manager->isProcessTrusted());
}

void MicrophoneStep::requestMicrophoneAccess()
{
    // The manager stores the answer; the step follows its flag. Each press asks on its own.
    TaskHandle::start([manager = std::weak_ptr<PermissionsManager>(m_appState.permissionsManager())](
                          CancellationToken) -> QCoro::Task<> {
        try {
            if (const std::shared_ptr<PermissionsManager> strong = manager.lock())
                co_await strong->requestMicrophonePermission();
        } catch (const std::exception &error) {
            Logger::log(
                QStringLiteral("[Onboarding] Microphone request failed: %1").arg(QString::fromUtf8(error.what())));
        }
    });
}
