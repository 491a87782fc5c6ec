/*
 * Shows the last onboarding step while the speech model downloads. A single set of widgets (icon,
 * texts, progress bar, status, failure reason, retry button and summary pills) changes with
 * AppState and the transcription engine. Every input leads to redraw, which picks one of three
 * states (ready, failed or preparing) from the engine's readiness and AppState's loading flag and
 * failure message. The pills summarise language, overlay style and insertion method, and are
 * rebuilt whenever one of those changes. Coming on screen starts a model load unless one is
 * running or done, and Try Again starts another only after a failure.
 */
#include "ReadyStep.h"

#include "StepLayout.h"
#include "SummaryPill.h"

#include "app/AppState.h"
#include "app/windows/InFrontOfUser.h"
#include "onboarding/widgets/StepIcon.h"
#include "onboarding/widgets/WizardIcons.h"
#include "onboarding/widgets/WizardMotion.h"
#include "onboarding/widgets/WizardProgressBar.h"
#include "onboarding/widgets/WizardStyle.h"
#include "platform/clock/Clock.h"
#include "platform/logging/Logger.h"
#include "platform/look/Look.h"
#include "services/transcription/TranscriptionEngine.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLayoutItem>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>

#include <algorithm>
#include <exception>

using namespace WizardStyle;
using namespace std::chrono_literals;

namespace {

// The summary pills come and go scaled from 0.9 about their centre as they fade.
constexpr TransitionEffect::Look pillsTransition {0.9, 0};

// How long a retry shows the download starting, however fast it fails: long enough to be seen.
constexpr Clock::Duration retryShownFor = 1s;

// The model this step downloads; its name is the one the tray and the Models page use.
constexpr WhisperModelSize wizardModel = WhisperModelSize::small;

const QString readyTitle = QStringLiteral("You're All Set!");
const QString preparingTitle = QStringLiteral("Preparing AI Model\u2026");
const QString readySubtitle
    = QStringLiteral("Quillvane is ready. Press your hotkey or click Record in the tray to start.");
const QString failedTitle = QStringLiteral("Download Failed");

// The size named here is the wizard's model, not the engine's current one.
QString preparingSubtitle()
{
    return QStringLiteral("Downloading the ") + modelDisplayName(wizardModel)
        + QStringLiteral(" model (~500 MB) in the background. This only happens once.");
}

QString failedSubtitle(WhisperModelSize size)
{
    return QStringLiteral("The ") + modelDisplayName(size)
        + QStringLiteral(
            " model could not be downloaded. Try again, or continue and download a model later in Settings.");
}

QString modelReadyText(WhisperModelSize size)
{
    return modelDisplayName(size) + QStringLiteral(" model ready");
}

const QString readySymbol = QStringLiteral("checkmark.circle.fill");
const QString preparingSymbol = QStringLiteral("arrow.down.circle.fill");
const QString failedSymbol = QStringLiteral("exclamationmark.triangle.fill");

// These symbols match OverlayCard::lookFor for each style, so the pill shows the same symbol as
// the chosen card.
QString overlayStyleSymbol(HUDOverlayStyle style)
{
    switch (style) {
    case HUDOverlayStyle::system:
        return QStringLiteral("circle.lefthalf.filled");
    case HUDOverlayStyle::dark:
        return QStringLiteral("moon.fill");
    case HUDOverlayStyle::light:
        return QStringLiteral("sun.max.fill");
    case HUDOverlayStyle::minimal:
        return QStringLiteral("square.dashed");
    }
    return {};
}

QString injectionMethodLabel(TextInjectionMethod method)
{
    switch (method) {
    case TextInjectionMethod::automatic:
        return QStringLiteral("Auto");
    case TextInjectionMethod::accessibility:
        return QStringLiteral("Accessibility");
    case TextInjectionMethod::clipboard:
        return QStringLiteral("Clipboard");
    }
    return {};
}

} // namespace

ReadyStep::ReadyStep(AppState &appState, const QColor &accent, const QColor &readyColor, QWidget *parent)
    : QWidget(parent)
    , m_appState(appState)
    , m_accent(accent)
    , m_readyColor(readyColor)
{
    setObjectName(QStringLiteral("readyStep"));
    StepLayout layout(this, 20, 44);
    m_icon = new StepIcon(QStringLiteral("arrow.down.circle.fill"), accent, 72, this);
    layout.addCentered(m_icon);

    // Starts in the preparing state; followEngine at the end of the constructor redraws it to the
    // real one.
    m_title = plainLabel(preparingTitle, 24, QFont::Bold, Tone::primary, this);
    m_title->setObjectName(QStringLiteral("title"));
    m_subtitle = markupLabel(
        preparingSubtitle(), Look::TextSize::body, QFont::Normal, Tone::secondary, 3, Qt::AlignHCenter, this);
    m_subtitle->setObjectName(QStringLiteral("subtitle"));
    layout.addTextStack(8, {m_title, m_subtitle});

    auto *progress = new QWidget(this);
    auto *progressLayout = new QVBoxLayout(progress);
    progressLayout->setContentsMargins(0, 0, 0, 0);
    progressLayout->setSpacing(6);
    m_bar = new WizardProgressBar(progress);
    m_bar->setMaximumWidth(300);
    progressLayout->addWidget(m_bar, 0, Qt::AlignHCenter);

    m_ready = new QWidget(progress);
    m_ready->setObjectName(QStringLiteral("readyLabel"));
    auto *readyRow = new QHBoxLayout(m_ready);
    readyRow->setContentsMargins(0, 0, 0, 0);
    readyRow->setSpacing(5);
    auto *readyIcon = new QLabel(m_ready);
    readyIcon->setPixmap(WizardIcons::checkmarkCircle(13, readyColor, devicePixelRatioF()));
    readyRow->addWidget(readyIcon);
    m_readyText
        = plainLabel(modelReadyText(wizardModel), Look::TextSize::callout, QFont::Medium, Tone::primary, m_ready);
    m_readyText->setObjectName(QStringLiteral("readyText"));
    setLabelColor(m_readyText, readyColor);
    readyRow->addWidget(m_readyText);
    progressLayout->addWidget(m_ready, 0, Qt::AlignHCenter);

    // Plain text: the status line keeps its double spaces.
    m_status = plainLabel(QString(), Look::TextSize::callout, QFont::Normal, Tone::secondary, progress);
    m_status->setObjectName(QStringLiteral("status"));
    m_status->setAlignment(Qt::AlignHCenter);
    progressLayout->addWidget(m_status);
    m_hint = markupLabel(QStringLiteral("You can continue — the model will finish in the background."),
        Look::TextSize::caption, QFont::Normal, Tone::tertiary, 0, Qt::AlignHCenter, progress);
    m_hint->setObjectName(QStringLiteral("hint"));
    progressLayout->addWidget(m_hint);

    // After a failed load: the whole reason, on as many lines as it needs, and the way to try
    // again.
    m_failureReason = plainLabel(QString(), Look::TextSize::callout, QFont::Normal, Tone::primary, progress);
    m_failureReason->setObjectName(QStringLiteral("failureReason"));
    m_failureReason->setWordWrap(true);
    m_failureReason->setAlignment(Qt::AlignHCenter);
    setLabelColor(m_failureReason, Look::alertRed());
    progressLayout->addWidget(m_failureReason);
    m_retry = prominentButton(QStringLiteral("Try Again"), accent, progress);
    m_retry->setObjectName(QStringLiteral("retryButton"));
    connect(m_retry, &QPushButton::clicked, this, &ReadyStep::retryLoad);
    progressLayout->addSpacing(4);
    progressLayout->addWidget(m_retry, 0, Qt::AlignHCenter);
    layout.addFull(progress);

    m_pills = new QWidget(this);
    m_pills->setObjectName(QStringLiteral("summaryPills"));
    m_pillsLayout = new QHBoxLayout(m_pills);
    m_pillsLayout->setContentsMargins(0, 4, 0, 0);
    m_pillsLayout->setSpacing(10);
    layout.addCentered(m_pills);
    // The pills start hidden, and redraw shows them only when readiness changes to true.
    m_pills->hide();
    layout.finish();

    // A replaced engine is rebound in followEngine; the loading and failure flags live in
    // AppState, so their signals redraw directly.
    connect(&appState, &AppState::transcriptionEngineChanged, this, &ReadyStep::followEngine);
    connect(&appState, &AppState::isModelLoadingChanged, this, &ReadyStep::redraw);
    connect(&appState, &AppState::modelLoadFailureChanged, this, &ReadyStep::redraw);
    connect(&appState, &AppState::selectedLanguageChanged, this, &ReadyStep::rebuildPills);
    connect(&appState, &AppState::hudOverlayStyleChanged, this, &ReadyStep::rebuildPills);
    connect(&appState, &AppState::textInjectionMethodChanged, this, &ReadyStep::rebuildPills);
    // The pills are built before followEngine's redraw, which may show them.
    rebuildPills();
    followEngine();
    // Adds a callback to AppState's model-error views that reports whether this step is in front
    // of the user, and keeps the returned value in m_showingModelErrors. The step is captured
    // through a QPointer, which reads null once the step is destroyed.
    m_showingModelErrors
        = appState.modelErrorViews().add([step = QPointer<ReadyStep>(this)] { return isInFrontOfUser(step); });
}

bool ReadyStep::isModelReady() const
{
    const auto &engine = m_appState.transcriptionEngine();
    return engine && engine->isReady();
}

bool ReadyStep::hasLoadFailed() const
{
    // A failure needs four things: no retry moment showing, no ready model, no load running, and a
    // stored failure message. While m_retryShowing is set, a failure that arrives at once stays
    // hidden.
    return !m_retryShowing && !isModelReady() && !m_appState.isModelLoading()
        && m_appState.modelLoadFailure().has_value();
}

// For example, loading at 0.437 gives "43%  ·  Downloading…", while not loading, or sitting at or
// below the download-start mark, gives "Starting download…".
QString ReadyStep::statusText(bool loading, double progress)
{
    // The engine is at its download-start mark until the first bytes arrive.
    if (!loading || progress <= TranscriptionEngine::downloadStartProgress)
        return QStringLiteral("Starting download\u2026");
    // The integer part of the percentage, truncated.
    const int percent = progress > 0 ? int(progress * 100) : 0;
    return QString::number(percent) + QStringLiteral("%  \u00B7  Downloading\u2026");
}

void ReadyStep::followEngine()
{
    // Follows the current engine's readiness, progress and model-size signals, all of which
    // redraw; the engine pointer may be null.
    m_engine.rebind(m_appState.transcriptionEngine().get(), this,
        {&TranscriptionEngine::isReadyChanged, &TranscriptionEngine::loadProgressChanged,
            &TranscriptionEngine::currentModelSizeChanged},
        [this] { redraw(); });
    redraw();
}

void ReadyStep::redraw()
{
    const bool ready = isModelReady();
    const bool failed = hasLoadFailed();
    const auto &engine = m_appState.transcriptionEngine();
    // Without an engine the progress reads as zero.
    const double progress = engine ? engine->loadProgress() : 0.0;

    if (failed) {
        m_icon->setSymbol(failedSymbol);
        m_icon->setColor(Look::alertRed());
        m_title->setText(failedTitle);
        // The engine keeps the size of a load that failed.
        setMarkupText(m_subtitle, failedSubtitle(engine ? engine->currentModelSize() : wizardModel), 3);
    } else {
        m_icon->setSymbol(ready ? readySymbol : preparingSymbol);
        m_icon->setColor(ready ? m_readyColor : m_accent);
        m_title->setText(ready ? readyTitle : preparingTitle);
        setMarkupText(m_subtitle, ready ? readySubtitle : preparingSubtitle(), 3);
    }
    if (ready)
        m_readyText->setText(modelReadyText(engine->loadedModelSize().value_or(engine->currentModelSize())));

    m_bar->setTint(ready ? m_readyColor : m_accent);
    // The bar never draws below 2%, so a download that has just started shows a sliver: 0.0 is
    // drawn as 0.02.
    m_bar->setValue(ready ? 1.0 : std::max(progress, 0.02), true);
    // A failed load is no progress: no bar, no status, no promise that it will finish.
    m_bar->setVisible(!failed);
    m_ready->setVisible(ready);
    m_status->setVisible(!ready && !failed);
    m_hint->setVisible(!ready && !failed);
    // The status text is set even while hidden, so it is current whenever it shows.
    m_status->setText(statusText(m_appState.isModelLoading(), progress));
    m_failureReason->setText(failed ? *m_appState.modelLoadFailure() : QString());
    m_failureReason->setVisible(failed);
    m_retry->setVisible(failed);
    m_retry->setEnabled(failed);
    // The title fade and pill animation run only when readiness flips, not on every progress
    // redraw.
    if (ready != m_shownReady) {
        m_shownReady = ready;
        if (ready) {
            // The title changes with a short fade; the pills grow from 0.9 as they fade in.
            m_pills->show();
            WizardMotion::fadeIn(m_title);
            WizardMotion::insert(m_pills, pillsTransition);
        } else {
            // Hides the pills once the fade-out ends; the guard skips the hide if the widget is
            // gone by then.
            WizardMotion::remove(m_pills, pillsTransition, [pills = QPointer<QWidget>(m_pills)] {
                if (pills)
                    pills->hide();
            });
        }
    }
}

void ReadyStep::rebuildPills()
{
    // Deletes every old pill widget and its layout item before adding three new pills.
    while (QLayoutItem *item = m_pillsLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const Language language = m_appState.selectedLanguage();
    const HUDOverlayStyle style = m_appState.hudOverlayStyle();
    // The language pill shows its flag and no symbol; the other two show a symbol instead.
    m_pillsLayout->addWidget(new SummaryPill(flag(language), std::nullopt, displayName(language), m_pills));
    m_pillsLayout->addWidget(new SummaryPill(std::nullopt, overlayStyleSymbol(style), displayName(style), m_pills));
    m_pillsLayout->addWidget(new SummaryPill(
        std::nullopt, QStringLiteral("text.cursor"), injectionMethodLabel(m_appState.textInjectionMethod()), m_pills));
}

void ReadyStep::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Starts a load only on program-made shows, while no model is ready and none is loading, so
    // returning to the step does not start a second load.
    if (event->spontaneous() || isModelReady() || m_appState.isModelLoading())
        return;
    startSmallModelLoad(m_appState);
}

void ReadyStep::retryLoad()
{
    // One load per failure: a click that arrives after the retry began starts nothing.
    if (!hasLoadFailed())
        return;
    // The new attempt is shown for a moment even when it fails at once, so that the click is
    // seen to have done something.
    m_retryShowing = true;
    // After one second the retry moment ends and redraw shows the failure if the new load has
    // already failed.
    Clock::current().schedule(retryShownFor, this, [this] {
        m_retryShowing = false;
        redraw();
    });
    // Redrawing before the load starts moves the step out of the failed state at once, since
    // hasLoadFailed is false while m_retryShowing is set.
    redraw();
    startSmallModelLoad(m_appState);
}

void ReadyStep::startSmallModelLoad(AppState &appState)
{
    // AppState is held through a QPointer, so a task that runs after AppState is gone does
    // nothing. Errors thrown by loadModel are only logged here; redraw takes any failure from
    // AppState.
    TaskHandle::start([state = QPointer<AppState>(&appState)](CancellationToken) -> QCoro::Task<> {
        try {
            if (state)
                co_await state->loadModel(WhisperModelSize::small, true);
        } catch (const std::exception &error) {
            Logger::log(QStringLiteral("[Onboarding] Model load failed: %1").arg(QString::fromUtf8(error.what())));
        }
    });
}
