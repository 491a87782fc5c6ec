#pragma once

#include "platform/clock/Clock.h"

#include <QObject>

#include <functional>

// A timer on the current clock that fires every `interval` until it is invalidated or destroyed;
// the first time one interval after construction.
class RepeatingTimer : public QObject
{
    Q_OBJECT
public:
    RepeatingTimer(
        Clock::Duration interval, std::function<void(RepeatingTimer *timer)> onFire, QObject *parent = nullptr);
    ~RepeatingTimer() override;

    void invalidate();
    bool isValid() const { return m_valid; }

private:
    void arm();

    Clock &m_clock;
    Clock::Duration m_interval;
    std::function<void(RepeatingTimer *)> m_onFire;
    Clock::TimerId m_scheduled = 0;
    bool m_valid = true;
};
