/*
 * Declares the real-time clock, which owns its pending QTimers as children and looks them up by
 * id.
 */
#pragma once

#include "Clock.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>

class QTimer;

// Real time, with delays on QTimer.
class SystemClock : public QObject, public Clock
{
    Q_OBJECT
public:
    SystemClock();

    QDateTime now() const override;
    qint64 monotonicMs() const override;
    TimerId schedule(Duration delay, QObject *context, std::function<void()> callback) override;
    void cancelScheduled(TimerId timer) override;

protected:
    QObject *dispatcher() override { return this; }

private:
    QElapsedTimer m_elapsed;
    // Timers neither fired nor cancelled yet, keyed by the id that schedule returned.
    QHash<TimerId, QTimer *> m_timers;
    TimerId m_nextId = 1;
};
