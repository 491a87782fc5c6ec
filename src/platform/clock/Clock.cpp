/*
 * Holds the process-wide clock, falling back to a static SystemClock, and turns a delay into a
 * coroutine awaiter. The waiter resumes through the dispatcher from whichever comes first, the
 * timer or the cancellation. ScopedClock puts back whatever clock was installed before it.
 */
#include "Clock.h"

#include "SystemClock.h"

namespace {
Clock *installedClock = nullptr;
}

Clock &Clock::current()
{
    if (installedClock)
        return *installedClock;
    static SystemClock systemClock;
    return systemClock;
}

void Clock::setCurrent(Clock *clock)
{
    installedClock = clock;
}

Clock::SleepAwaiter Clock::sleep(Duration delay, CancellationToken token)
{
    return SleepAwaiter(*this, delay, std::move(token));
}

// Shared by both callbacks. Whichever fires second finds done set and does nothing, so the
// coroutine resumes only once.
struct Clock::SleepAwaiter::Wait
{
    std::coroutine_handle<> waiter;
    bool done = false;
    bool elapsed = false;
    TimerId timer = 0;
    QMetaObject::Connection cancelConnection;
};

Clock::SleepAwaiter::SleepAwaiter(Clock &clock, Duration delay, CancellationToken token)
    : m_clock(clock)
    , m_delay(delay)
    , m_token(std::move(token))
{ }

bool Clock::SleepAwaiter::await_ready() const noexcept
{
    // Already cancelled means no suspension, and await_resume returns false because no Wait
    // exists.
    return m_token.isCancelled();
}

void Clock::SleepAwaiter::await_suspend(std::coroutine_handle<> waiter)
{
    m_wait = std::make_shared<Wait>();
    m_wait->waiter = waiter;
    Clock *clock = &m_clock;
    auto finish = [wait = m_wait, clock](bool elapsed) {
        if (wait->done)
            return;
        wait->done = true;
        wait->elapsed = elapsed;
        clock->cancelScheduled(wait->timer);
        QObject::disconnect(wait->cancelConnection);
        wait->waiter.resume();
    };
    m_wait->timer = m_clock.schedule(m_delay, m_clock.dispatcher(), [finish] { finish(true); });
    m_wait->cancelConnection = m_token.onCancelled(m_clock.dispatcher(), [finish] { finish(false); });
}

bool Clock::SleepAwaiter::await_resume() const noexcept
{
    return m_wait && m_wait->elapsed;
}

// Nested guards restore in reverse order, each to the clock installed before it.
ScopedClock::ScopedClock(Clock &clock)
    : m_previous(installedClock)
{
    Clock::setCurrent(&clock);
}

ScopedClock::~ScopedClock()
{
    Clock::setCurrent(m_previous);
}
