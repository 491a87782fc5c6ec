/*
 * Builds the first-run wizard: the step indicator on top, a StepArea in the middle that holds one
 * freshly built step view, and a bar of Back, Skip, Continue and Finish buttons. Every move goes
 * through goToStep, which moves the indicator, hands a new step view to the area (which deletes
 * the old one), then recomputes the bar. The bar depends on the current step and also on the
 * microphone permission and the engine's readiness. followServices reconnects to whichever
 * permissions manager and engine AppState holds, so the bar follows them as they change. The first
 * show starts the quiet load of the small model.
 */
#include "OnboardingView.h"

#include "frame/StepArea.h"
#include "frame/StepIndicator.h"
#include "steps/AccessibilityStep.h"
#include "steps/InjectionStep.h"
#include "steps/LanguageStep.h"
#include "steps/LoginStep.h"
#include "steps/MicrophoneStep.h"
#include "steps/OverlayStep.h"
#include "steps/ReadyStep.h"
#include "steps/WelcomeStep.h"
#include "widgets/WizardStyle.h"

#include "app/AppState.h"
#include "platform/loginitem/XdgAutostartLoginItem.h"
#include "platform/look/FocusMark.h"
#include "platform/look/Look.h"
#include "platform/settings/SettingsStore.h"
#include "services/permissions/PermissionsManager.h"
#include "services/transcription/TranscriptionEngine.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

using namespace WizardStyle;

QColor OnboardingView::accent()
{
    return Look::brandAccent();
}

bool OnboardingView::offersSkip(int step)
{
    return step == 2 || step == 4 || step == 5 || step == 6;
}

OnboardingView::OnboardingView(AppState &appState, QWidget *parent)
    : OnboardingView(appState, std::make_shared<XdgAutostartLoginItem>(), parent)
{ }

OnboardingView::OnboardingView(AppState &appState, std::shared_ptr<LoginItem> loginItem, QWidget *parent)
    : QWidget(parent)
    , m_appState(appState)
    , m_loginItem(std::move(loginItem))
{
    setObjectName(QStringLiteral("onboardingView"));
    setFixedSize(520, 540);
    FocusMark::install(this);
    setAutoFillBackground(true);
    // autoFillBackground together with this palette makes the window paint its own background
    // colour behind every step.
    QPalette background = palette();
    background.setColor(QPalette::Window, windowBackground());
    setPalette(background);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto *indicatorRow = new QHBoxLayout;
    indicatorRow->setContentsMargins(44, 22, 44, 16);
    m_indicator = new StepIndicator(totalSteps, accent(), this);
    indicatorRow->addWidget(m_indicator, 0, Qt::AlignCenter);
    root->addLayout(indicatorRow);

    m_stepArea = new StepArea(this);
    root->addWidget(m_stepArea, 1);

    auto *navigation = new QHBoxLayout;
    navigation->setContentsMargins(36, 4, 36, 28);
    navigation->setSpacing(12);
    m_backButton = plainButton(QStringLiteral("Back"), this);
    m_backButton->setObjectName(QStringLiteral("backButton"));
    connect(m_backButton, &QPushButton::clicked, this, &OnboardingView::goBack);
    navigation->addWidget(m_backButton);
    navigation->addStretch(1);
    m_skipButton = plainButton(QStringLiteral("Skip"), this);
    m_skipButton->setObjectName(QStringLiteral("skipButton"));
    // Skip uses the same slot as Continue, so skipping just advances one step; the two differ only
    // in which steps show them.
    connect(m_skipButton, &QPushButton::clicked, this, &OnboardingView::goForward);
    navigation->addWidget(m_skipButton);
    m_continueButton = prominentButton(QStringLiteral("Get Started"), accent(), this);
    m_continueButton->setObjectName(QStringLiteral("continueButton"));
    connect(m_continueButton, &QPushButton::clicked, this, &OnboardingView::goForward);
    navigation->addWidget(m_continueButton);
    m_finishButton = prominentButton(QStringLiteral("Start Using Quillvane"), accent(), this);
    m_finishButton->setObjectName(QStringLiteral("finishButton"));
    connect(m_finishButton, &QPushButton::clicked, this, &OnboardingView::finishOnboarding);
    navigation->addWidget(m_finishButton);
    root->addLayout(navigation);

    // No view is there yet, so StepArea has nothing to slide from and shows the first step at
    // once.
    m_stepArea->setView(stepContent(m_currentStep), true);

    connect(&appState, &AppState::permissionsManagerChanged, this, &OnboardingView::followServices);
    connect(&appState, &AppState::transcriptionEngineChanged, this, &OnboardingView::followServices);
    // Called once here because the two signals fire only on later changes; this call also sets the
    // first visibility and text of the buttons.
    followServices();
}

OnboardingView::~OnboardingView() = default;

QWidget *OnboardingView::currentStepView() const
{
    return m_stepArea->currentView();
}

// Builds a new widget on each call and StepArea takes ownership, so revisiting a step constructs
// it afresh rather than reusing an earlier instance.
QWidget *OnboardingView::stepContent(int step)
{
    const QColor green = rgb(0.22, 0.55, 0.35);
    switch (step) {
    case 0:
        return new WelcomeStep(accent());
    case 1:
        return new MicrophoneStep(m_appState, accent(), rgb(0.28, 0.42, 0.68), green);
    case 2:
        return new AccessibilityStep(m_appState, accent(), rgb(0.60, 0.38, 0.22), green);
    case 3:
        return new LanguageStep(m_appState, accent());
    case 4:
        return new OverlayStep(m_appState, accent());
    case 5:
        return new InjectionStep(m_appState, accent());
    case 6:
        return new LoginStep(m_loginItem, accent(), rgb(0.28, 0.42, 0.68));
    case 7:
        return new ReadyStep(m_appState, accent(), green);
    default:
        return new QWidget;
    }
}

// With totalSteps 8, step 6 (launch at login) reads "Almost Done"; on step 7 Continue is hidden
// and Finish shows instead.
QString OnboardingView::continueButtonTitle() const
{
    if (m_currentStep == 0)
        return QStringLiteral("Get Started");
    if (m_currentStep == totalSteps - 2)
        return QStringLiteral("Almost Done");
    return QStringLiteral("Continue");
}

QColor OnboardingView::progressCapsuleColor(int index) const
{
    return m_indicator->capsuleColor(index);
}

void OnboardingView::goToStep(int target)
{
    // The direction is judged before the step changes: going from 3 to 2 gives false, so the new
    // view slides in from the leading edge.
    m_slideForward = m_currentStep < target;
    m_currentStep = target;
    m_indicator->setCurrentIndex(target);
    m_stepArea->setView(stepContent(target), m_slideForward);
    // Runs after m_currentStep is set, because the bar reads it for visibility, title and the
    // microphone check.
    updateNavigationBar();
}

void OnboardingView::goBack()
{
    goToStep(m_currentStep - 1);
}

void OnboardingView::goForward()
{
    goToStep(m_currentStep + 1);
}

void OnboardingView::finishOnboarding()
{
    SettingsStore::setBool(QStringLiteral("hasCompletedOnboarding"), true);
    // Written to storage at once, before the window closes.
    SettingsStore::sync();
    close();
}

void OnboardingView::followServices()
{
    // Reconnects to the service AppState holds now, which may be null, so the bar follows the
    // current instance's microphone permission and readiness.
    m_permissions.rebind(m_appState.permissionsManager().get(), this,
        {&PermissionsManager::hasMicrophonePermissionChanged}, [this] { updateNavigationBar(); });
    m_engine.rebind(m_appState.transcriptionEngine().get(), this, {&TranscriptionEngine::isReadyChanged},
        [this] { updateNavigationBar(); });
    updateNavigationBar();
}

void OnboardingView::updateNavigationBar()
{
    // last is true from step 7 on; there Continue gives way to Finish.
    const bool last = m_currentStep >= totalSteps - 1;
    m_backButton->setVisible(m_currentStep >= 1);
    m_skipButton->setVisible(offersSkip(m_currentStep));
    m_continueButton->setVisible(!last);
    m_finishButton->setVisible(last);

    m_continueButton->setText(continueButtonTitle());
    const auto &manager = m_appState.permissionsManager();
    // On the microphone step, Continue stays disabled while there is no permissions manager or
    // permission is not granted; every other step leaves it enabled.
    const bool waitsForMicrophone = m_currentStep == 1 && (!manager || !manager->hasMicrophonePermission());
    m_continueButton->setEnabled(!waitsForMicrophone);

    const auto &engine = m_appState.transcriptionEngine();
    // Finish is tinted green once an engine exists and reports ready, otherwise it keeps the
    // accent colour.
    setProminentTint(m_finishButton, engine && engine->isReady() ? Look::successGreen() : accent());
    // The buttons take their new widths now, not on the next pass of the event loop.
    layout()->activate();
}

void OnboardingView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Later shows, such as after the window was hidden, do not start the load again.
    if (m_appeared)
        return;
    m_appeared = true;
    startModelDownloadIfNeeded();
}

void OnboardingView::startModelDownloadIfNeeded()
{
    if (!m_appState.transcriptionEngine() || m_appState.isModelLoading())
        return;
    ReadyStep::startSmallModelLoad(m_appState);
}
