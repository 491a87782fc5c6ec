#pragma once

#include <QColor>
#include <QWidget>

class AppState;

// The first-run window. Each time it is shown it starts the quiet load of the small model
// (unless a load already runs), so that the default model is there when the user is done;
// finishing stores "hasCompletedOnboarding" and closes the window.
class OnboardingView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int totalSteps = 8;
    static QColor accent() { return QColor(108, 99, 255); }

    explicit OnboardingView(AppState &appState, QWidget *parent = nullptr);
    ~OnboardingView() override;

    // Marks onboarding complete and closes the window.
    void finish();

protected:
    void showEvent(QShowEvent *event) override;

private:
    AppState &m_appState;
};
