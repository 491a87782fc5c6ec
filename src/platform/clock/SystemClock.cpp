/*
 * Wall time comes from the system's UTC clock and monotonic time from an elapsed timer started at
 * construction; each scheduled callback gets its own single-shot precise QTimer, kept by id until
 * it fires or is cancelled.
 */
#include "SystemClock.h"

#include <QPointer>
#include <QTimer>

SystemClock::SystemClock()
{
    m_elapsed.start();
}

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTimeUtc();
}

qint64 SystemClock::monotonicMs() const
{
    return m_elapsed.elapsed();
}

Clock::TimerId SystemClock::schedule(Duration delay, QObject *context, std::function<void()> callback)
{
    const TimerId id = m_nextId++;
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    m_timers.insert(id, timer);
    QPointer<QObject> guard(context);
    connect(timer, &QTimer::timeout, this, [this, id, guard, callback = std::move(callback)] {
        // Taking the id out first makes a later cancelScheduled of this id do nothing; the
        // callback is skipped when its context is gone.
        if (QTimer *finished = m_timers.take(id))
            finished->deleteLater();
        if (guard)
            callback();
    });
    timer->start(static_cast<int>(std::max<qint64>(0, delay.count())));
    return id;
}

void SystemClock::cancelScheduled(TimerId timer)
{
    if (QTimer *pending = m_timers.take(timer)) {
        pending->stop();
        pending->deleteLater();
    }
}
