/*
 * Calls the callback every interval on the clock that was current at construction, by rescheduling
 * itself on each firing; invalidate() cancels the pending firing only once, and the destructor
 * calls it so that a destroyed timer never fires.
 */
#include "RepeatingTimer.h"

RepeatingTimer::RepeatingTimer(Clock::Duration interval, std::function<void(RepeatingTimer *)> onFire, QObject *parent)
    : QObject(parent)
    , m_clock(Clock::current())
    , m_interval(interval)
    , m_onFire(std::move(onFire))
{
    arm();
}

RepeatingTimer::~RepeatingTimer()
{
    invalidate();
}

void RepeatingTimer::invalidate()
{
    if (!m_valid)
        return;
    m_valid = false;
    m_clock.cancelScheduled(m_scheduled);
}

void RepeatingTimer::arm()
{
    m_scheduled = m_clock.schedule(m_interval, this, [this] {
        // The next firing keeps its cadence whatever the callback does.
        arm();
        m_onFire(this);
    });
}
