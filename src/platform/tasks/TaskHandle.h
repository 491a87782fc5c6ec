#pragma once

#include "CancellationToken.h"

#include <QCoroTask>

#include <coroutine>
#include <functional>
#include <memory>

// A handle to a coroutine running on the main thread. The handle shares the coroutine's
// cancellation token; copies of a handle name the same task and compare equal. Dropping every
// handle never cancels the task: it runs to its end.
class TaskHandle
{
public:
    using Body = std::function<QCoro::Task<>(CancellationToken)>;

    // Starts `body` at once (it runs synchronously up to its first suspension). The body object
    // is kept alive until the coroutine ends, so a capturing lambda may be passed.
    static TaskHandle start(Body body);

    void cancel() const;
    bool isCancelled() const;
    CancellationToken token() const;
    bool isFinished() const;
    quint64 id() const;

    // `co_await handle.finished()` resumes when the task has ended; at once when it already has.
    // Several waiters resume in the order in which they began to wait.
    class FinishedAwaiter;
    FinishedAwaiter finished() const;

    friend bool operator==(const TaskHandle &a, const TaskHandle &b) { return a.d == b.d; }

private:
    struct State;
    explicit TaskHandle(std::shared_ptr<State> state);
    static QCoro::Task<> run(std::shared_ptr<State> state);

    std::shared_ptr<State> d;
};

class TaskHandle::FinishedAwaiter
{
public:
    explicit FinishedAwaiter(std::shared_ptr<State> state)
        : d(std::move(state))
    { }
    bool await_ready() const noexcept;
    void await_suspend(std::coroutine_handle<> waiter) const;
    void await_resume() const noexcept { }

private:
    std::shared_ptr<State> d;
};
