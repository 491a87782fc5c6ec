#pragma once

#include "platform/tasks/CancellationToken.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>

#include <chrono>
#include <coroutine>
#include <functional>
#include <memory>

// The one source of time and delays of the application. Every delay and deferral goes through
// the current clock, so that tests can replace it by a ManualClock and run in virtual time.
class Clock
{
public:
    using Duration = std::chrono::milliseconds;
    using TimerId = quint64;

    virtual ~Clock() = default;

    // The wall-clock time.
    virtual QDateTime now() const = 0;
    // A monotonic time in milliseconds, for measuring durations.
    virtual qint64 monotonicMs() const = 0;

    // Calls `callback` on the main thread once `delay` has passed, unless `context` has been
    // destroyed or the timer cancelled by then.
    virtual TimerId schedule(Duration delay, QObject *context, std::function<void()> callback) = 0;
    virtual void cancelScheduled(TimerId timer) = 0;

    // `co_await clock.sleep(d, token)`: true when `d` has passed, false at once when `token` is
    // (or becomes) cancelled.
    class SleepAwaiter;
    SleepAwaiter sleep(Duration delay, CancellationToken token = {});

    // The process-wide clock: the system clock unless a test installed another one.
    static Clock &current();
    static void setCurrent(Clock *clock);

protected:
    // The object on the main thread that delivers timers and cancellations.
    virtual QObject *dispatcher() = 0;
};

class Clock::SleepAwaiter
{
public:
    SleepAwaiter(Clock &clock, Duration delay, CancellationToken token);
    bool await_ready() const noexcept;
    void await_suspend(std::coroutine_handle<> waiter);
    bool await_resume() const noexcept;

private:
    struct Wait;
    Clock &m_clock;
    Duration m_delay;
    CancellationToken m_token;
    std::shared_ptr<Wait> m_wait;
};

// Installs `clock` as the current clock for the lifetime of the guard.
class ScopedClock
{
public:
    explicit ScopedClock(Clock &clock);
    ~ScopedClock();
    ScopedClock(const ScopedClock &) = delete;
    ScopedClock &operator=(const ScopedClock &) = delete;

private:
    Clock *m_previous;
};
