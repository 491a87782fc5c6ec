#include "UpdatePacer.h"

#include <utility>

UpdatePacer::UpdatePacer(Clock::Duration interval, QObject *parent)
    : QObject(parent)
    , m_interval(interval)
{ }

void UpdatePacer::offer(Update update)
{
    m_kept = std::move(update);
    if (!m_armed)
        arm();
}

void UpdatePacer::runNow(Update update)
{
    m_kept = {};
    run(std::move(update));
}

void UpdatePacer::reset()
{
    ++m_stream;
    m_armed = false;
    m_kept = {};
    m_lastRunMs.reset();
}

void UpdatePacer::run(Update update)
{
    m_lastRunMs = Clock::current().monotonicMs();
    // The update may offer the next one.
    update();
}

void UpdatePacer::arm()
{
    const qint64 since = m_lastRunMs ? Clock::current().monotonicMs() - *m_lastRunMs : -1;
    // Never run, or run by another clock (a test swapped it): nothing to wait for.
    if (since < 0 || since >= m_interval.count()) {
        run(std::exchange(m_kept, {}));
        return;
    }
    m_armed = true;
    const quint64 stream = m_stream;
    Clock::current().schedule(Clock::Duration(m_interval.count() - since), this, [this, stream] { runKept(stream); });
}

void UpdatePacer::runKept(quint64 stream)
{
    if (stream != m_stream)
        return;
    m_armed = false;
    // A runNow since the timer was armed began the interval again.
    if (m_kept)
        arm();
}
