#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <chrono>

// Measures how long the main thread's event loop went without running, from construction on:
// a timer that should fire every few milliseconds notes the longest gap between its runs. Work
// that blocks the main thread shows up as a gap as long as the work.
class MainThreadStallMeter : public QObject
{
    Q_OBJECT
public:
    MainThreadStallMeter();

    // The longest gap so far, the one running now included.
    std::chrono::milliseconds longestStall() const;

private:
    void tick();

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_lastTick = 0;
    qint64 m_longest = 0;
};
