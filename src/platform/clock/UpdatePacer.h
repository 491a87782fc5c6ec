#pragma once

#include "Clock.h"

#include <QObject>

#include <functional>
#include <optional>

// Passes on a stream of updates at a pace people can follow, timed by the current clock: the
// first at once, then at most one per interval, the latest one when the interval is over; the
// ones between are dropped. For values that change far more often than a view can show them,
// such as the progress of a download, which is reported for every read from the network.
// Main thread only.
class UpdatePacer : public QObject
{
public:
    using Update = std::function<void()>;

    explicit UpdatePacer(Clock::Duration interval, QObject *parent = nullptr);

    // Runs `update` now when an interval has passed since the last one ran, else keeps it, in
    // place of any kept before, for the end of the interval.
    void offer(Update update);
    // Runs `update` now and drops the kept one: the last of a stream, which nobody should wait for.
    void runNow(Update update);
    // Drops the kept update and forgets the interval, so that the next offer runs at once: a new
    // stream begins.
    void reset();

private:
    void run(Update update);
    // Schedules the kept update for the end of the interval that began with the last run.
    void arm();
    void runKept(quint64 stream);

    Clock::Duration m_interval;
    std::optional<qint64> m_lastRunMs;
    Update m_kept;
    bool m_armed = false;
    // Counts resets: a timer armed for an earlier stream does nothing.
    quint64 m_stream = 0;
};
