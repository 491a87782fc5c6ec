#pragma once

#include "KeyMonitor.h"

// An application-wide event filter on key presses.
class QtKeyMonitor : public KeyMonitor
{
public:
    std::unique_ptr<Registration> addKeyDownMonitor(KeyMonitorHandlers handlers) override;
};
