#pragma once

#include "Clock.h"

#include <QList>
#include <QObject>
#include <QPointer>

// A clock that moves only when told to, for tests. `advance` fires every timer that falls due,
// in order of due time, and delivers the queued events between them so that coroutines
// resumed by one timer run before the next one fires.
class ManualClock : public QObject, public Clock
{
    Q_OBJECT
public:
    explicit ManualClock(QDateTime start = QDateTime(QDate(2026, 1, 1), QTime(9, 0), Qt::UTC));

    QDateTime now() const override;
    qint64 monotonicMs() const override;
    TimerId schedule(Duration delay, QObject *context, std::function<void()> callback) override;
    void cancelScheduled(TimerId timer) override;

    void advance(Duration by);
    // Delivers the queued events without moving the time.
    static void settle();
    int pendingTimers() const { return static_cast<int>(m_pending.size()); }

protected:
    QObject *dispatcher() override { return this; }

private:
    struct Pending
    {
        TimerId id;
        qint64 due;
        QPointer<QObject> context;
        std::function<void()> callback;
    };

    QDateTime m_start;
    qint64 m_elapsed = 0;
    QList<Pending> m_pending;
    TimerId m_nextId = 1;
};
