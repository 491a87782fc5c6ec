#pragma once

#include <QObject>

#include <functional>
#include <memory>

// A cancellation flag shared by a task handle and the coroutine it runs. Copies share one
// flag. Cancelling is idempotent and may happen on any thread; observers are called on the
// thread of their context object, from the event loop.
class CancellationToken
{
public:
    CancellationToken();

    void cancel() const;
    bool isCancelled() const;

    // Calls `callback` once, queued on `context`'s thread, when the token is cancelled; at
    // once (queued) when it already is. Dropped when `context` is destroyed first.
    QMetaObject::Connection onCancelled(QObject *context, std::function<void()> callback) const;

    friend bool operator==(const CancellationToken &a, const CancellationToken &b) { return a.d == b.d; }

private:
    class State;
    std::shared_ptr<State> d;
};
