/*
 * Builds the microphone permission step on top of PermissionStep. The content table fixes its
 * symbols, its texts, and the manager's flag and signal; the constructor then adds the Grant
 * button and a note before finishSetup closes the layout. Each time the step comes on screen,
 * refresh re-reads the permission flags and asks the current permission manager to follow
 * microphone availability. The handle it returns lives in m_followingInputs: it is dropped when
 * the step hides, and replaced when AppState swaps its manager while the step is visible. Pressing
 * Grant starts a detached task that asks the manager for access.
 */
#include "MicrophoneStep.h"

#include "app/AppState.h"
#include "onboarding/widgets/WizardStyle.h"
#include "platform/logging/Logger.h"
#include "platform/look/Look.h"
#include "services/permissions/PermissionsManager.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

using namespace WizardStyle;

namespace {

// Gathers the step's fixed texts and symbols with the manager's microphone flag getter and change
// signal, both as member pointers, which PermissionStep calls on whichever manager AppState holds.
PermissionStep::Content microphoneContent()
{
    PermissionStep::Content content;
    content.objectName = QStringLiteral("microphoneStep");
    content.spacing = 20;
    content.symbol = QStringLiteral("mic.slash.fill");
    content.grantedSymbol = QStringLiteral("mic.fill");
    content.title = QStringLiteral("Microphone Access");
    content.explanation = QStringLiteral("Quillvane needs your microphone to record audio. Your audio is processed "
                                         "**entirely on your device** and never sent anywhere.");
    content.grantedText = QStringLiteral("Microphone access granted");
    content.isGranted = &PermissionsManager::hasMicrophonePermission;
    content.grantedChanged = &PermissionsManager::hasMicrophonePermissionChanged;
    return content;
}

} // namespace

MicrophoneStep::MicrophoneStep(
    AppState &appState, const QColor &accent, const QColor &iconColor, const QColor &grantedColor, QWidget *parent)
    : PermissionStep(appState, microphoneContent(), iconColor, grantedColor, parent)
{
    Q_UNUSED(accent);
    m_grantButton = addRequestButton(
        QStringLiteral("Grant Microphone Access"), QStringLiteral("grantMicrophoneButton"), QStringLiteral("mic.fill"));
    connect(m_grantButton, &QPushButton::clicked, this, &MicrophoneStep::requestMicrophoneAccess);
    auto *note = plainLabel(QStringLiteral("Access is granted as soon as a microphone is connected."),
        Look::TextSize::caption, QFont::Normal, Tone::tertiary, request());
    requestLayout()->addWidget(note, 0, Qt::AlignHCenter);
    // Passing false centres the request column; this call must come after the button and note are
    // added, because it places the column and closes the layout.
    finishSetup(false);
    // A new manager replaces the availability follow only while the step is visible; a hidden step
    // starts one through refresh when it next comes on screen.
    connect(&appState, &AppState::permissionsManagerChanged, this, [this] {
        if (isVisible())
            followInputDevices();
    });
}

void MicrophoneStep::refresh()
{
    PermissionStep::refresh();
    followInputDevices();
}

void MicrophoneStep::hideEvent(QHideEvent *event)
{
    PermissionStep::hideEvent(event);
    // Drops the step's share of the follow handle once the step is off screen.
    m_followingInputs.reset();
}

void MicrophoneStep::followInputDevices()
{
    const std::shared_ptr<PermissionsManager> manager = appState().permissionsManager();
    // With no manager the handle is cleared, so a follow from a replaced manager is not kept.
    m_followingInputs = manager ? manager->followMicrophoneAvailability() : nullptr;
}

void MicrophoneStep::requestMicrophoneAccess()
{
    // The manager stores the answer; the step follows its flag. Each press asks on its own.
    TaskHandle::start([manager = std::weak_ptr<PermissionsManager>(appState().permissionsManager())](
                          CancellationToken) -> QCoro::Task<> {
        try {
            // The task holds only a weak pointer, so a manager replaced or destroyed before the
            // task runs is skipped instead of kept alive by the task.
            if (const std::shared_ptr<PermissionsManager> strong = manager.lock())
                co_await strong->requestMicrophonePermission();
        } catch (const std::exception &error) {
            // A failed request is only logged; the step's display changes only through the
            // manager's flag signal.
            Logger::log(
                QStringLiteral("[Onboarding] Microphone request failed: %1").arg(QString::fromUtf8(error.what())));
        }
    });
}
