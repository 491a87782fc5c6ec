#pragma once

#include "platform/clock/Clock.h"

#include <QBasicTimer>
#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

// Fades a window's opacity on the current clock: in over 0.3 s with an ease-out curve, out
// over 0.2 s with an ease-in curve followed by a completion. Starting a fade cancels the one
// in progress, together with its completion. Frames are drawn at the display's rate; the
// opacity at any moment follows from the clock alone.
class PanelFade : public QObject
{
    Q_OBJECT
public:
    enum class Phase { idle, fadingIn, fadingOut };

    static constexpr Clock::Duration fadeInDuration {300};
    static constexpr Clock::Duration fadeOutDuration {200};

    explicit PanelFade(QWidget *window);
    ~PanelFade() override;

    // From opacity 0 to 1.
    void fadeIn();
    // From the current opacity to 0, then `completion` (not called when another fade starts
    // first or the window is gone).
    void fadeOut(std::function<void()> completion);

    Phase phase() const { return m_phase; }
    // The opacity the window has, or is moving through, now.
    qreal currentOpacity() const;

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void start(Phase phase, qreal from, qreal to, Clock::Duration duration, std::function<void()> completion);
    void finish();
    void stop();
    void apply(qreal opacity);

    QPointer<QWidget> m_window;
    Phase m_phase = Phase::idle;
    qreal m_from = 1;
    qreal m_to = 1;
    qint64 m_startMs = 0;
    Clock::Duration m_duration {0};
    Clock *m_clock = nullptr;
    Clock::TimerId m_completionTimer = 0;
    std::function<void()> m_completion;
    QBasicTimer m_frameTimer;
};
