/*
 * start makes a shared State, numbers it and launches run, which awaits the body with the state's
 * token, logs any exception and then marks the state finished. Handles, FinishedAwaiters and the
 * running coroutine share that State, so it lives until the last of them lets go. Waiters are
 * stored in the State and resumed by finish in the order they were added.
 */
#include "TaskHandle.h"

#include "platform/logging/Logger.h"

#include <QList>

#include <atomic>
#include <exception>

struct TaskHandle::State
{
    quint64 id = 0;
    CancellationToken token;
    Body body;
    bool finished = false;
    QList<std::coroutine_handle<>> waiters;

    void finish()
    {
        finished = true;
        // Dropping the body frees its captures as soon as the task ends, not when the last handle
        // goes.
        body = nullptr;
        // The list is swapped out before resuming, so a resumed coroutine that touches the State
        // cannot change the list being walked.
        const auto toResume = std::exchange(waiters, {});
        for (auto waiter : toResume)
            waiter.resume();
    }
};

namespace {
std::atomic<quint64> nextTaskId = 1;
}

TaskHandle::TaskHandle(std::shared_ptr<State> state)
    : d(std::move(state))
{ }

TaskHandle TaskHandle::start(Body body)
{
    auto state = std::make_shared<State>();
    // An atomic counter starting at 1 gives each task a distinct id.
    state->id = nextTaskId++;
    state->body = std::move(body);
    // The returned Task is discarded; run's by-value State parameter keeps the state alive while
    // the coroutine runs.
    run(state);
    return TaskHandle(state);
}

QCoro::Task<> TaskHandle::run(std::shared_ptr<State> state)
{
    try {
        co_await state->body(state->token);
    } catch (const std::exception &error) {
        Logger::log(QStringLiteral("[Task] ❌ Task %1 ended with an error: %2")
                        .arg(state->id)
                        .arg(QString::fromUtf8(error.what())));
    } catch (...) {
        Logger::log(QStringLiteral("[Task] ❌ Task %1 ended with an unknown error").arg(state->id));
    }
    // Reached after a normal end and after any exception, so waiters are resumed in both cases.
    state->finish();
}

void TaskHandle::cancel() const
{
    d->token.cancel();
}

bool TaskHandle::isCancelled() const
{
    return d->token.isCancelled();
}

CancellationToken TaskHandle::token() const
{
    return d->token;
}

bool TaskHandle::isFinished() const
{
    return d->finished;
}

quint64 TaskHandle::id() const
{
    return d->id;
}

TaskHandle::FinishedAwaiter TaskHandle::finished() const
{
    return FinishedAwaiter(d);
}

bool TaskHandle::FinishedAwaiter::await_ready() const noexcept
{
    return d->finished;
}

void TaskHandle::FinishedAwaiter::await_suspend(std::coroutine_handle<> waiter) const
{
    // Resumed later by State::finish, in append order.
    d->waiters.append(waiter);
}
