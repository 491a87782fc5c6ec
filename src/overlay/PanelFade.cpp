/*
 * Fades a window's opacity by computing it from the clock at each moment: start records origin,
 * target, start time and duration, a 16 ms precise frame timer applies currentOpacity, and a
 * clock-scheduled timer ends the fade by setting the target and running the completion. Every new
 * fade and the destructor call stop first, which cancels both timers and the pending completion.
 */
#include "PanelFade.h"

#include <QEasingCurve>
#include <QTimerEvent>
#include <QWidget>

#include <algorithm>

namespace {

constexpr int frameIntervalMs = 16;

} // namespace

PanelFade::PanelFade(QWidget *window)
    : QObject(window)
    , m_window(window)
{ }

PanelFade::~PanelFade()
{
    stop();
}

void PanelFade::fadeIn()
{
    start(Phase::fadingIn, 0, 1, fadeInDuration, {});
}

void PanelFade::fadeOut(std::function<void()> completion)
{
    // Fading out starts from the current opacity, so an interrupted fade-in fades out without a
    // jump.
    start(Phase::fadingOut, currentOpacity(), 0, fadeOutDuration, std::move(completion));
}

qreal PanelFade::currentOpacity() const
{
    // Between fades the opacity is where the last fade ended, or where stop froze an interrupted
    // one.
    if (m_phase == Phase::idle || !m_clock)
        return m_to;
    // The duration is floored at 1 ms so a zero duration jumps to the end instead of dividing by
    // zero; 150 ms into a 300 ms fade-in gives progress 0.5, and OutQuad maps it to 0.75.
    const qreal progress = std::clamp(
        qreal(m_clock->monotonicMs() - m_startMs) / qreal(std::max<qint64>(1, m_duration.count())), 0.0, 1.0);
    const QEasingCurve curve(m_phase == Phase::fadingIn ? QEasingCurve::OutQuad : QEasingCurve::InQuad);
    return m_from + (m_to - m_from) * curve.valueForProgress(progress);
}

void PanelFade::start(Phase phase, qreal from, qreal to, Clock::Duration duration, std::function<void()> completion)
{
    stop();
    m_clock = &Clock::current();
    m_phase = phase;
    m_from = from;
    m_to = to;
    m_startMs = m_clock->monotonicMs();
    m_duration = duration;
    m_completion = std::move(completion);
    m_completionTimer = m_clock->schedule(duration, this, [this] {
        // Cleared before finish so a later stop does not cancel a timer that has already fired.
        m_completionTimer = 0;
        finish();
    });
    // The start opacity is applied at once rather than waiting for the first frame.
    apply(from);
    m_frameTimer.start(frameIntervalMs, Qt::PreciseTimer, this);
}

void PanelFade::finish()
{
    m_frameTimer.stop();
    m_phase = Phase::idle;
    apply(m_to);
    // The completion is taken out before it runs, so it runs at most once even if it starts
    // another fade.
    auto completion = std::exchange(m_completion, {});
    if (completion && m_window)
        completion();
}

void PanelFade::stop()
{
    m_frameTimer.stop();
    if (m_completionTimer != 0 && m_clock)
        m_clock->cancelScheduled(m_completionTimer);
    m_completionTimer = 0;
    m_completion = {};
    if (m_phase != Phase::idle) {
        // Computed while the phase is still active, then frozen as both ends so currentOpacity
        // keeps reporting it while idle.
        m_from = currentOpacity();
        m_to = m_from;
        m_phase = Phase::idle;
    }
}

void PanelFade::apply(qreal opacity)
{
    if (m_window)
        m_window->setWindowOpacity(opacity);
}

void PanelFade::timerEvent(QTimerEvent *event)
{
    // Timer events other than the frame timer's go to QObject.
    if (event->timerId() != m_frameTimer.timerId()) {
        QObject::timerEvent(event);
        return;
    }
    apply(currentOpacity());
}
