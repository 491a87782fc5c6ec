#pragma once

#include "onboarding/widgets/ServiceConnections.h"

#include <QColor>
#include <QWidget>

#include <memory>

class AppState;
class QHBoxLayout;
class QLabel;
class QPushButton;
class StepIcon;
class TranscriptionEngine;
class WizardProgressBar;

// Step 7: the default model's download and load. Shows the engine's progress while it runs,
// a load that failed with its reason and a way to try again, and, once the engine is ready,
// three pills that sum up the language, overlay style and insertion method. Coming on screen
// starts the load when none runs and no model is ready.
class ReadyStep : public QWidget
{
    Q_OBJECT
public:
    ReadyStep(AppState &appState, const QColor &accent, const QColor &readyColor, QWidget *parent = nullptr);

    bool isModelReady() const;
    // The last load ended without a model and none runs: the step shows why and offers a retry.
    // A retry shows the download starting for a second before a failure is shown again.
    bool hasLoadFailed() const;

    // The status line's text while not ready (for a load running or not). No percentage before
    // the download's first bytes.
    static QString statusText(bool loading, double progress);
    // Starts loading the small model quietly. The load is not tied to any window: closing the
    // wizard leaves it running.
    static void startSmallModelLoad(AppState &appState);

    StepIcon *icon() const { return m_icon; }
    QLabel *title() const { return m_title; }
    QLabel *subtitle() const { return m_subtitle; }
    WizardProgressBar *progressBar() const { return m_bar; }
    QLabel *statusLabel() const { return m_status; }
    QLabel *hintLabel() const { return m_hint; }
    QWidget *readyLabel() const { return m_ready; }
    QLabel *readyText() const { return m_readyText; }
    QWidget *summaryPills() const { return m_pills; }
    QLabel *failureReason() const { return m_failureReason; }
    QPushButton *retryButton() const { return m_retry; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void followEngine();
    void redraw();
    void rebuildPills();
    void retryLoad();

    AppState &m_appState;
    QColor m_accent;
    QColor m_readyColor;
    StepIcon *m_icon = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
    WizardProgressBar *m_bar = nullptr;
    QWidget *m_ready = nullptr;
    QLabel *m_readyText = nullptr;
    QLabel *m_status = nullptr;
    QLabel *m_hint = nullptr;
    QLabel *m_failureReason = nullptr;
    QPushButton *m_retry = nullptr;
    QWidget *m_pills = nullptr;
    QHBoxLayout *m_pillsLayout = nullptr;
    bool m_shownReady = false;
    bool m_retryShowing = false;
    // While the step is in front of the user, it is where a failed load is shown.
    std::shared_ptr<void> m_showingModelErrors;
    ServiceConnections<TranscriptionEngine> m_engine;
};
