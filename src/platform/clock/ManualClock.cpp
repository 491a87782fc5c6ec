/*
 * Simulated time is a start instant plus an elapsed count in milliseconds. schedule queues
 * callbacks with absolute due times, and advance fires them earliest first, stepping elapsed to
 * each due time and delivering queued Qt events before, between and after them.
 */
#include "ManualClock.h"

#include <QCoreApplication>

ManualClock::ManualClock(QDateTime start)
    : m_start(std::move(start))
{ }

QDateTime ManualClock::now() const
{
    return m_start.addMSecs(m_elapsed);
}

qint64 ManualClock::monotonicMs() const
{
    return m_elapsed;
}

Clock::TimerId ManualClock::schedule(Duration delay, QObject *context, std::function<void()> callback)
{
    const TimerId id = m_nextId++;
    // A negative delay counts as zero, so at elapsed 500 a delay of -20 is due at 500 and fires
    // even on advance(0).
    m_pending.append({id, m_elapsed + std::max<qint64>(0, delay.count()), context, std::move(callback)});
    return id;
}

void ManualClock::cancelScheduled(TimerId timer)
{
    m_pending.removeIf([timer](const Pending &pending) { return pending.id == timer; });
}

void ManualClock::advance(Duration by)
{
    const qint64 target = m_elapsed + std::max<qint64>(0, by.count());
    settle();
    for (;;) {
        auto next = m_pending.end();
        for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
            // The list is rescanned after each firing because a callback may schedule or cancel
            // timers; a timer it adds that falls due by the target fires in this same advance.
            if (it->due <= target && (next == m_pending.end() || it->due < next->due))
                next = it;
        }
        if (next == m_pending.end())
            break;
        Pending firing = std::move(*next);
        m_pending.erase(next);
        m_elapsed = std::max(m_elapsed, firing.due);
        if (firing.context)
            firing.callback();
        settle();
    }
    m_elapsed = target;
    settle();
}

void ManualClock::settle()
{
    for (int round = 0; round < 10; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}
