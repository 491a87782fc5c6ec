/*
 * Lays out the shared body of a permission step and keeps it in line with the permission manager.
 * The constructor adds the icon, title, explanation and badge, and creates an empty request
 * column. A subclass fills that column before finishSetup places it and closes the layout.
 * finishSetup binds the Content's change signal on the current manager and rebinds whenever
 * AppState replaces the manager. Every such signal leads to redraw, which sets the icon's symbol
 * and colour and shows either the badge or the request column. A show made by the program calls
 * refresh to re-read the manager's flags.
 */
#include "PermissionStep.h"

#include "GrantedBadge.h"
#include "StepLayout.h"

#include "app/AppState.h"
#include "onboarding/widgets/StepIcon.h"
#include "onboarding/widgets/WizardIcons.h"
#include "onboarding/widgets/WizardStyle.h"
#include "platform/look/Look.h"
#include "services/permissions/PermissionsManager.h"

#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

using namespace WizardStyle;

PermissionStep::PermissionStep(
    AppState &appState, const Content &content, const QColor &iconColor, const QColor &grantedColor, QWidget *parent)
    : QWidget(parent)
    , m_appState(appState)
    , m_content(content)
    , m_iconColor(iconColor)
    , m_grantedColor(grantedColor)
    , m_layout(std::make_unique<StepLayout>(this, content.spacing, 48))
{
    setObjectName(content.objectName);
    m_icon = new StepIcon(content.symbol, iconColor, 64, this);
    m_layout->addCentered(m_icon);

    auto *title = plainLabel(content.title, Look::TextSize::title, QFont::Bold, Tone::primary, this);
    auto *explanation = markupLabel(
        content.explanation, Look::TextSize::body, QFont::Normal, Tone::secondary, 3, Qt::AlignHCenter, this);
    explanation->setObjectName(QStringLiteral("explanation"));
    m_layout->addTextStack(8, {title, explanation});

    m_badge = new GrantedBadge(content.grantedText, Look::successGreen(), this);
    m_layout->addCentered(m_badge);

    // Created here but not placed; finishSetup adds the column to the layout, centred or at full
    // width.
    m_request = new QWidget(this);
    m_requestLayout = new QVBoxLayout(m_request);
    m_requestLayout->setContentsMargins(0, 0, 0, 0);
    m_requestLayout->setSpacing(10);
}

PermissionStep::~PermissionStep() = default;

QPushButton *PermissionStep::addRequestButton(const QString &text, const QString &objectName, const QString &symbol)
{
    // The button takes the step's icon colour, and its white symbol is rendered at the device
    // pixel ratio.
    QPushButton *button = prominentButton(text, m_iconColor, m_request);
    button->setObjectName(objectName);
    button->setIcon(QIcon(WizardIcons::tinted(symbol, 14, Qt::white, devicePixelRatioF())));
    button->setIconSize(QSize(14, 14));
    m_requestLayout->addWidget(button, 0, Qt::AlignHCenter);
    return button;
}

void PermissionStep::finishSetup(bool requestAtFullWidth)
{
    if (requestAtFullWidth)
        m_layout->addFull(m_request);
    else
        m_layout->addCentered(m_request);
    m_layout->finish();

    connect(&m_appState, &AppState::permissionsManagerChanged, this, &PermissionStep::followManager);
    // A direct first call draws the current state without waiting for a signal.
    followManager();
}

bool PermissionStep::isGranted() const
{
    const auto &manager = m_appState.permissionsManager();
    // No manager counts as not granted; otherwise the Content's getter is called on the current
    // manager.
    return manager && (manager.get()->*m_content.isGranted)();
}

void PermissionStep::followManager()
{
    // Binds to whatever manager AppState holds now, possibly none, and then redraws so the view
    // matches that manager's flag at once.
    m_manager.rebind(m_appState.permissionsManager().get(), this, {m_content.grantedChanged}, [this] { redraw(); });
    redraw();
}

void PermissionStep::redraw()
{
    const bool granted = isGranted();
    // An empty grantedSymbol keeps the missing-permission symbol in both states, so only the
    // colour changes.
    if (!m_content.grantedSymbol.isEmpty())
        m_icon->setSymbol(granted ? m_content.grantedSymbol : m_content.symbol);
    m_icon->setColor(granted ? m_grantedColor : m_iconColor);
    m_badge->setVisible(granted);
    m_request->setVisible(!granted);
}

void PermissionStep::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Shows from outside the application, such as restoring a minimised window, skip refresh; only
    // shows the program makes re-read the flags.
    if (!event->spontaneous())
        refresh();
}

void PermissionStep::refresh()
{
    refreshPermissionFlags();
}

void PermissionStep::refreshPermissionFlags()
{
    const std::shared_ptr<PermissionsManager> manager = m_appState.permissionsManager();
    if (!manager)
        return;
    manager->checkMicrophonePermission();
    // Every permission step re-reads accessibility too, storing the process trust state in the
    // manager, whose change signal redraw follows.
    manager->setHasAccessibilityPermission(manager->isProcessTrusted());
}
