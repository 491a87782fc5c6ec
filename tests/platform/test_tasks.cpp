/*
 * Tests the cooperative task layer: TaskHandle::start runs a coroutine body that is given a
 * CancellationToken, and Clock::current().sleep suspends the body until its due time or a
 * cancellation, yielding true only when the time elapsed. Most tests install a ManualClock through
 * ScopedClock, so time moves only when advance is called, which keeps the order of wake-ups exact
 * and the tests instant; one test uses SystemClock to wait for real. The tests cover wake order,
 * cancellation in its different forms, waiters on finished(), handle identity, how long captures
 * live, exceptions in a body and dropped scheduled callbacks.
 */
#include "TestMain.h"

#include "platform/clock/ManualClock.h"
#include "platform/clock/SystemClock.h"
#include "platform/logging/Logger.h"
#include "platform/tasks/TaskHandle.h"

#include <QThread>

using namespace std::chrono_literals;

class TestTasks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sleepsElapseInOrderOfDueTime()
    {
        ManualClock clock;
        // While this scope lasts, Clock::current() must return clock, so that advance below is
        // what wakes the sleeps.
        ScopedClock scoped(clock);
        QStringList events;
        const auto sleeper = [&events](QString name, Clock::Duration delay) {
            // The name and delay are copied into the body's captures, so each sleeper keeps its
            // own values after sleeper has returned.
            return TaskHandle::start([&events, name, delay](CancellationToken token) -> QCoro::Task<> {
                const bool elapsed = co_await Clock::current().sleep(delay, token);
                events << name + (elapsed ? QStringLiteral(":elapsed") : QStringLiteral(":cancelled"));
            });
        };
        // late is started first but must wake second: the order follows due time, not start order.
        auto late = sleeper(QStringLiteral("late"), 10s);
        auto early = sleeper(QStringLiteral("early"), 2s);
        // 1999 ms is one millisecond short of early's 2 s due time, so nothing may have woken yet.
        clock.advance(1999ms);
        QVERIFY(events.isEmpty());
        // The last millisecond brings the clock to exactly 2 s; a sleep wakes when its due time is
        // reached, not only once it is passed.
        clock.advance(1ms);
        QCOMPARE(events, QStringList {QStringLiteral("early:elapsed")});
        QVERIFY(early.isFinished());
        QVERIFY(!late.isFinished());
        // 2 s plus 8 s reaches late's 10 s due time exactly.
        clock.advance(8s);
        QCOMPARE(events, (QStringList {QStringLiteral("early:elapsed"), QStringLiteral("late:elapsed")}));
        // Both timers were used up on waking, so none is left queued.
        QCOMPARE(clock.pendingTimers(), 0);
    }

    void cancelledSleepWakesAtOnceAndCancelIsIdempotent()
    {
        ManualClock clock;
        ScopedClock scoped(clock);
        int wakes = 0;
        bool elapsed = true;
        auto task = TaskHandle::start([&](CancellationToken token) -> QCoro::Task<> {
            elapsed = co_await Clock::current().sleep(10s, token);
            ++wakes;
        });
        task.cancel();
        // A second cancel must neither wake the task again nor fail; wakes still being 1 below
        // shows this.
        task.cancel();
        // Time is never advanced in this test, so the wake can only come from the cancellation and
        // not from the 10 s passing.
        ManualClock::settle();
        QCOMPARE(wakes, 1);
        QVERIFY(!elapsed);
        QVERIFY(task.isFinished());
        QVERIFY(task.isCancelled());
        // The sleep's timer is gone with it.
        QCOMPARE(clock.pendingTimers(), 0);
    }

    void sleepOnCancelledTokenDoesNotSuspend()
    {
        ManualClock clock;
        ScopedClock scoped(clock);
        CancellationToken token;
        // The token is cancelled before the task starts, and the body ignores its own token and
        // sleeps on this one.
        token.cancel();
        bool reached = false;
        auto task = TaskHandle::start([&](CancellationToken) -> QCoro::Task<> {
            const bool elapsed = co_await Clock::current().sleep(5s, token);
            reached = !elapsed;
        });
        // reached is already true right after start returns: a sleep on a cancelled token finishes
        // without suspending, so the whole body ran inside start.
        QVERIFY(reached);
        QVERIFY(task.isFinished());
    }

    void cancelFromAnotherThreadIsSeen()
    {
        ManualClock clock;
        ScopedClock scoped(clock);
        bool elapsed = true;
        auto task = TaskHandle::start(
            [&](CancellationToken token) -> QCoro::Task<> { elapsed = co_await Clock::current().sleep(1h, token); });
        // The token is copied into the thread's lambda and cancelled there while the task sleeps
        // on the main thread.
        QThread *thread = QThread::create([token = task.token()] { token.cancel(); });
        thread->start();
        // The thread is joined before it is deleted.
        thread->wait();
        delete thread;
        QVERIFY(task.isCancelled());
        // The cancelled state is visible right after the join, but the resumption may need the
        // event loop, so finishing is polled.
        QTRY_VERIFY(task.isFinished());
        QVERIFY(!elapsed);
    }

    void waitersResumeInOrderAlsoAfterTheEnd()
    {
        ManualClock clock;
        ScopedClock scoped(clock);
        QStringList order;
        auto work = TaskHandle::start(
            [](CancellationToken token) -> QCoro::Task<> { co_await Clock::current().sleep(1s, token); });
        const auto waiter = [&order](TaskHandle target, QString name) {
            return TaskHandle::start([&order, target, name](CancellationToken) -> QCoro::Task<> {
                // The target is a copy of the handle captured by value, so it refers to the same
                // task as work.
                co_await target.finished();
                order << name;
            });
        };
        auto first = waiter(work, QStringLiteral("first"));
        auto second = waiter(work, QStringLiteral("second"));
        QVERIFY(order.isEmpty());
        // When work's 1 s sleep ends, both waiters resume in the order in which they began
        // waiting.
        clock.advance(1s);
        QCOMPARE(order, (QStringList {QStringLiteral("first"), QStringLiteral("second")}));
        // Awaiting a task that has already finished completes at once, so late has finished before
        // start returns.
        auto late = waiter(work, QStringLiteral("late"));
        QCOMPARE(order.last(), QStringLiteral("late"));
        QVERIFY(late.isFinished());
    }

    void handlesHaveIdentityAndDroppingOneDoesNotCancel()
    {
        ManualClock clock;
        ScopedClock scoped(clock);
        bool finished = false;
        std::optional<TaskHandle> handle = TaskHandle::start([&finished](CancellationToken token) -> QCoro::Task<> {
            co_await Clock::current().sleep(1s, token);
            finished = !token.isCancelled();
        });
        const TaskHandle copy = *handle;
        // A copy compares equal because it refers to the same task, while a separately started
        // task differs in both equality and id.
        QVERIFY(copy == *handle);
        auto other = TaskHandle::start([](CancellationToken) -> QCoro::Task<> { co_return; });
        QVERIFY(!(other == copy));
        QVERIFY(other.id() != copy.id());
        // Resetting the optional destroys one handle while copy still holds another; the sleep
        // must still end uncancelled.
        handle.reset();
        clock.advance(1s);
        // finished is true only if the token was not cancelled when the sleep returned.
        QVERIFY(finished);
    }

    void capturesOfTheBodySurviveSuspension()
    {
        ManualClock clock;
        ScopedClock scoped(clock);
        QString seen;
        auto task
            = TaskHandle::start([text = QStringLiteral("kept alive"), &seen](CancellationToken token) -> QCoro::Task<> {
                  co_await Clock::current().sleep(1s, token);
                  seen = text;
              });
        clock.advance(1s);
        QCOMPARE(seen, QStringLiteral("kept alive"));
    }

    void anExceptionEndsTheTaskAndIsLogged()
    {
        QStringList lines;
        // The capture lasts for the whole test, so it catches the line logged while the task
        // starts.
        Logger::Capture capture([&lines](const QString &line) { lines << line; });
        auto task = TaskHandle::start([](CancellationToken) -> QCoro::Task<> {
            throw std::runtime_error("boom");
            // This co_return is what makes the lambda a coroutine; it is never reached.
            co_return;
        });
        // The exception ends the task inside start and produces exactly one log line, which
        // carries the exception's message.
        QVERIFY(task.isFinished());
        QCOMPARE(lines.size(), 1);
        QVERIFY(lines.first().contains(QLatin1String("boom")));
    }

    void systemClockSleepsForReal()
    {
        SystemClock clock;
        bool elapsed = false;
        auto task = TaskHandle::start(
            [&](CancellationToken token) -> QCoro::Task<> { elapsed = co_await clock.sleep(20ms, token); });
        QTRY_VERIFY(task.isFinished());
        QVERIFY(elapsed);
    }

    void scheduledCallbackIsDroppedWithItsContext()
    {
        ManualClock clock;
        int calls = 0;
        auto *context = new QObject;
        // Two ways of dropping a callback: this one is tied to context, which gets deleted, and
        // the next one is cancelled by the id schedule returned.
        clock.schedule(1s, context, [&calls] { ++calls; });
        const auto cancelled = clock.schedule(1s, this, [&calls] { calls += 10; });
        clock.cancelScheduled(cancelled);
        delete context;
        // 2 s is past both 1 s due times; a call from either callback would raise calls to 1 or
        // 10.
        clock.advance(2s);
        QCOMPARE(calls, 0);
    }
};

QUILLVANE_TEST_MAIN(TestTasks)
#include "test_tasks.moc"
