/*
 * Builds the accessibility permission step on top of PermissionStep. A Content record supplies the
 * texts, symbol, granted text, and the PermissionsManager getter and change signal that the base
 * uses to judge and follow the granted state. The constructor then adds a settings button and an
 * orange how-to panel to the base's request area, and calls finishSetup only after both are in
 * place. Refreshing re-reads the base's permission flags and starts the manager's poll while
 * access is missing. The button asks the manager to open the desktop's settings and shows a
 * message when nothing opened.
 */
#include "AccessibilityStep.h"

#include "app/AppState.h"
#include "app/windows/NothingOpenedMessage.h"
#include "onboarding/widgets/RoundedPanel.h"
#include "onboarding/widgets/WizardStyle.h"
#include "platform/look/Look.h"
#include "services/permissions/PermissionsManager.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace WizardStyle;

namespace {

// Builds the record as a free function so it can be handed to the base constructor in the
// initialiser list, before this object exists.
PermissionStep::Content accessibilityContent()
{
    PermissionStep::Content content;
    content.objectName = QStringLiteral("accessibilityStep");
    content.spacing = 18;
    content.symbol = QStringLiteral("hand.raised.fill");
    content.title = QStringLiteral("Accessibility Access");
    content.explanation = QStringLiteral("Allows Quillvane to **type transcribed text** directly into any app — "
                                         "exactly like your keyboard would.");
    content.grantedText = QStringLiteral("Accessibility access granted");
    // Pointers to PermissionsManager members rather than a value read now, so the base can query
    // and follow the state later.
    content.isGranted = &PermissionsManager::hasAccessibilityPermission;
    content.grantedChanged = &PermissionsManager::hasAccessibilityPermissionChanged;
    return content;
}

} // namespace

AccessibilityStep::AccessibilityStep(
    AppState &appState, const QColor &accent, const QColor &iconColor, const QColor &grantedColor, QWidget *parent)
    : PermissionStep(appState, accessibilityContent(), iconColor, grantedColor, parent)
{
    Q_UNUSED(accent);
    // The button lands in the base's request area; the pointer is kept for settingsButton().
    m_settingsButton = addRequestButton(QStringLiteral("Open Accessibility Settings"),
        QStringLiteral("openAccessibilitySettingsButton"), QStringLiteral("arrow.up.right.square"));
    connect(m_settingsButton, &QPushButton::clicked, this, &AccessibilityStep::openAccessibilitySettings);

    const QColor orange = Look::warningOrange();
    // Parented to request() and added to requestLayout(), so the how-to panel sits with the
    // settings button. It has a faint orange fill at 6% and an outline at 15% alpha.
    auto *howTo = new RoundedPanel({8, withAlpha(orange, 0.06), withAlpha(orange, 0.15), 0.5}, request());
    howTo->setObjectName(QStringLiteral("howToBox"));
    auto *howToLayout = new QVBoxLayout(howTo);
    howToLayout->setContentsMargins(10, 10, 10, 10);
    howToLayout->setSpacing(4);
    howToLayout->addWidget(
        plainLabel(QStringLiteral("How to enable:"), Look::TextSize::caption, QFont::DemiBold, Tone::secondary, howTo));
    // Typing for the user needs an X11 session (XTEST): there is no per-application switch.
    howToLayout->addWidget(markupLabel(QStringLiteral("1. At the login screen, pick an **X11 (Xorg)** session"),
        Look::TextSize::caption, QFont::Normal, Tone::secondary, 0, Qt::AlignLeft, howTo));
    howToLayout->addWidget(markupLabel(QStringLiteral("2. Log in and start **Quillvane** again"), 11, QFont::Normal,
        Tone::secondary, 0, Qt::AlignLeft, howTo));
    requestLayout()->addWidget(howTo);
    // Called last, once the button and panel are in the request area.
    finishSetup(true);
}

void AccessibilityStep::refresh()
{
    // The protected override forwards to the public method, so outside callers get the same
    // re-read and poll.
    refreshAccessibilityAndPoll();
}

void AccessibilityStep::refreshAccessibilityAndPoll()
{
    // Flags are re-read first, so the base's state is current before polling is considered.
    refreshPermissionFlags();
    const std::shared_ptr<PermissionsManager> manager = appState().permissionsManager();
    // With no manager nothing polls. With access already granted no poll is started.
    if (manager && !manager->hasAccessibilityPermission())
        manager->startAccessibilityPolling();
}

void AccessibilityStep::openAccessibilitySettings()
{
    const std::shared_ptr<PermissionsManager> manager = appState().permissionsManager();
    // A false result means nothing could be opened, so the user gets a message instead; with no
    // manager, nothing happens at all.
    if (manager && !manager->openAccessibilitySettings())
        NothingOpenedMessage::showNoAccessibilitySettings(this);
}
