#pragma once

#include "KeyMonitor.h"

#include <QList>

// A key monitor for tests: `press` plays a key press through the live monitors, in the order of
// their registration, as the application's event dispatch would.
class FakeKeyMonitor : public KeyMonitor
{
public:
    class Monitor : public Registration
    {
    public:
        Monitor(FakeKeyMonitor *owner, KeyMonitorHandlers handlers)
            : m_owner(owner)
            , handlers(std::move(handlers))
        {
            m_owner->m_monitors.append(this);
        }
        ~Monitor() override { m_owner->m_monitors.removeAll(this); }

    private:
        FakeKeyMonitor *m_owner;

    public:
        KeyMonitorHandlers handlers;
    };

    std::unique_ptr<Registration> addKeyDownMonitor(KeyMonitorHandlers handlers) override
    {
        if (!available)
            return nullptr;
        return std::make_unique<Monitor>(this, std::move(handlers));
    }

    // True when a monitor consumed the press.
    bool press(KeyChord chord)
    {
        for (Monitor *monitor : QList<Monitor *>(m_monitors)) {
            if (monitor->handlers.keyDown && monitor->handlers.keyDown(chord))
                return true;
        }
        return false;
    }
    int monitorCount() const { return static_cast<int>(m_monitors.size()); }

    bool available = true;

private:
    QList<Monitor *> m_monitors;
};
