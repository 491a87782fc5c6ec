/*
 * Feeds one HUDView from AppState. Every AppState signal for a shown property triggers rebuild,
 * which reads all of them afresh, asks the shortcut label providers for their current text,
 * fetches the target application's icon through a one-entry cache, and hands the result to the
 * view as a single Inputs value. The view's stop, cancel, reset and copy requests are forwarded
 * unchanged as this widget's own signals.
 */
#include "HUDContentWrapper.h"

#include "HUDView.h"
#include "app/AppState.h"

HUDContentWrapper::HUDContentWrapper(
    AppState *appState, ShortcutLabels shortcutLabels, IconProvider applicationIcon, QWidget *parent)
    : QWidget(parent)
    , m_appState(appState)
    , m_shortcutLabels(std::move(shortcutLabels))
    , m_applicationIcon(std::move(applicationIcon))
    , m_view(new HUDView(this))
{
    // The wrapper is fixed at the card size, so it never resizes with its content.
    setFixedSize(HUDView::cardWidth, HUDView::cardHeight);
    connect(m_view, &HUDView::stopRequested, this, &HUDContentWrapper::stopRequested);
    connect(m_view, &HUDView::cancelRequested, this, &HUDContentWrapper::cancelRequested);
    connect(m_view, &HUDView::resetRequested, this, &HUDContentWrapper::resetRequested);
    connect(m_view, &HUDView::copyRequested, this, &HUDContentWrapper::copyRequested);
    // With no AppState no signals are connected, and rebuild does nothing since the guarded
    // pointer is null.
    if (appState) {
        for (const auto signal :
            {&AppState::isRecordingChanged, &AppState::isTranscribingChanged, &AppState::isDoneShowingResultChanged,
                &AppState::amplitudeHistoryChanged, &AppState::liveTranscriptionStableTextChanged,
                &AppState::liveTranscriptionNewTextChanged, &AppState::lastTranscribedTextChanged,
                &AppState::hudOverlayStyleChanged, &AppState::recordingTargetAppChanged})
            connect(appState, signal, this, &HUDContentWrapper::rebuild);
    }
    // Fills the view once at construction rather than waiting for the first change.
    rebuild();
}

void HUDContentWrapper::rebuild()
{
    const AppState *state = m_appState.data();
    // The guarded pointer turns null once AppState is destroyed, so later rebuilds leave the view
    // as it was.
    if (!state)
        return;
    HUDView::Inputs inputs;
    inputs.isRecording = state->isRecording();
    inputs.isTranscribing = state->isTranscribing();
    inputs.isDone = state->isDoneShowingResult();
    inputs.amplitudeHistory = state->amplitudeHistory();
    inputs.stableText = state->liveTranscriptionStableText();
    inputs.newText = state->liveTranscriptionNewText();
    inputs.finalText = state->lastTranscribedText();
    inputs.overlayStyle = state->hudOverlayStyle();
    // Without a cancel provider the label falls back to "Esc"; without a reset provider the reset
    // label keeps the value Inputs starts with.
    inputs.cancelShortcutLabel = m_shortcutLabels.cancel ? m_shortcutLabels.cancel() : QStringLiteral("Esc");
    if (m_shortcutLabels.reset)
        inputs.resetShortcutLabel = m_shortcutLabels.reset();
    inputs.targetApp = state->recordingTargetApp();
    inputs.targetAppIcon = targetIcon(inputs.targetApp);
    inputs.accent = HUDStyle::brandAccent();
    m_view->setInputs(inputs);
}

QIcon HUDContentWrapper::targetIcon(const std::optional<RunningApplication> &target)
{
    // The icon is looked up once per target application.
    if (target != m_iconOwner) {
        m_iconOwner = target;
        // A missing target or missing provider gives a null icon.
        m_icon = target && m_applicationIcon ? m_applicationIcon(*target) : QIcon();
    }
    return m_icon;
}
