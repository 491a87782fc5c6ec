#pragma once

#include "onboarding/widgets/ServiceConnections.h"

#include <QColor>
#include <QWidget>

#include <memory>

class AppState;
class LoginItem;
class PermissionsManager;
class QPushButton;
class StepArea;
class StepIndicator;
class TranscriptionEngine;

// The first-run window: a row of step capsules, one of eight steps (welcome, microphone,
// accessibility, language, overlay style, insertion method, launch at login, ready) and the
// navigation bar. The first time it is shown it starts the quiet load of the small model
// (unless a load already runs), so that the model downloads while the user goes through the
// steps. Every choice on a step takes effect when it is made; finishing only stores
// "hasCompletedOnboarding" and closes the window.
class OnboardingView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int totalSteps = 8;
    static QColor accent();
    // The steps that offer Skip: accessibility, overlay style, insertion method, launch at login.
    static bool offersSkip(int step);

    // Uses the desktop's autostart entry as the login item.
    explicit OnboardingView(AppState &appState, QWidget *parent = nullptr);
    OnboardingView(AppState &appState, std::shared_ptr<LoginItem> loginItem, QWidget *parent = nullptr);
    ~OnboardingView() override;

    int currentStep() const { return m_currentStep; }
    bool slideForward() const { return m_slideForward; }
    // The view of the current step (an empty widget for an index outside 0…7).
    QWidget *currentStepView() const;

    QString continueButtonTitle() const;
    QColor progressCapsuleColor(int index) const;

    void goToStep(int target);
    void goBack();
    void goForward();
    // Stores "hasCompletedOnboarding" = true and closes the window.
    void finishOnboarding();
    // Starts the quiet load of the small model unless there is no engine or a load runs.
    void startModelDownloadIfNeeded();

    StepIndicator *indicator() const { return m_indicator; }
    QPushButton *backButton() const { return m_backButton; }
    QPushButton *skipButton() const { return m_skipButton; }
    QPushButton *continueButton() const { return m_continueButton; }
    QPushButton *finishButton() const { return m_finishButton; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *stepContent(int step);
    void updateNavigationBar();
    void followServices();

    AppState &m_appState;
    std::shared_ptr<LoginItem> m_loginItem;
    int m_currentStep = 0;
    bool m_slideForward = true;
    bool m_appeared = false;

    StepIndicator *m_indicator = nullptr;
    StepArea *m_stepArea = nullptr;
    QPushButton *m_backButton = nullptr;
    QPushButton *m_skipButton = nullptr;
    QPushButton *m_continueButton = nullptr;
    QPushButton *m_finishButton = nullptr;
    ServiceConnections<PermissionsManager> m_permissions;
    ServiceConnections<TranscriptionEngine> m_engine;
};
