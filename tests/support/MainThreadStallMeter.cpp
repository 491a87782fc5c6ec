/*
 * tick runs on a precise 5 ms timer, and both tick and longestStall measure gaps on one clock
 * started with that timer. The first gap counts from the clock's start.
 */
#include "MainThreadStallMeter.h"

#include <algorithm>

MainThreadStallMeter::MainThreadStallMeter()
{
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(5);
    connect(&m_timer, &QTimer::timeout, this, &MainThreadStallMeter::tick);
    m_clock.start();
    m_timer.start();
}

std::chrono::milliseconds MainThreadStallMeter::longestStall() const
{
    return std::chrono::milliseconds(std::max(m_longest, m_clock.elapsed() - m_lastTick));
}

void MainThreadStallMeter::tick()
{
    const qint64 now = m_clock.elapsed();
    m_longest = std::max(m_longest, now - m_lastTick);
    m_lastTick = now;
}
