/*
 * The shared State is a QObject whose atomic flag records cancellation and whose signal carries it
 * to observers. onCancelled queues each callback on its context's thread and wraps it so that it
 * runs at most once.
 */
#include "CancellationToken.h"

#include <QMetaObject>

#include <atomic>

class CancellationToken::State : public QObject
{
    Q_OBJECT
public:
    std::atomic_bool cancelled = false;

Q_SIGNALS:
    void cancelRequested();
};

CancellationToken::CancellationToken()
    : d(std::make_shared<State>())
{ }

void CancellationToken::cancel() const
{
    // exchange lets only the first cancel emit the signal, so later calls do nothing.
    if (!d->cancelled.exchange(true))
        Q_EMIT d->cancelRequested();
}

bool CancellationToken::isCancelled() const
{
    return d->cancelled.load();
}

QMetaObject::Connection CancellationToken::onCancelled(QObject *context, std::function<void()> callback) const
{
    auto once = std::make_shared<std::function<void()>>(std::move(callback));
    auto fire = [once]() {
        // Both the signal and the catch-up call may queue fire; emptying the function makes the
        // second of them do nothing.
        if (*once) {
            auto call = std::move(*once);
            *once = nullptr;
            call();
        }
    };
    const auto connection = QObject::connect(d.get(), &State::cancelRequested, context, fire, Qt::QueuedConnection);
    // A cancel that raced the connection above must still be seen.
    if (d->cancelled.load())
        QMetaObject::invokeMethod(context, fire, Qt::QueuedConnection);
    return connection;
}

#include "CancellationToken.moc"
