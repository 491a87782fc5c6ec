#pragma once

#include "WindowSystem.h"

#include <QList>

// A window system whose active and frontmost applications a test sets; activation makes the
// application active and is recorded.
class FakeWindowSystem : public WindowSystem
{
public:
    std::optional<RunningApplication> activeApplication() const override { return active; }
    std::optional<QRect> activeWindowGeometry() const override { return activeGeometry; }
    std::optional<RunningApplication> frontmostApplication() const override { return frontmost ? frontmost : active; }
    bool activate(const RunningApplication &application) override
    {
        activations.append(application);
        if (!activationSucceeds)
            return false;
        active = application;
        frontmost.reset();
        return true;
    }
    void restoreFocusMode() override { ++focusRestores; }
    qint64 ownProcessId() const override { return ownPid; }

    std::optional<RunningApplication> active;
    std::optional<QRect> activeGeometry;
    // When set, the frontmost application differs from the active one (no window active).
    std::optional<RunningApplication> frontmost;
    qint64 ownPid = 4242;
    bool activationSucceeds = true;
    QList<RunningApplication> activations;
    int focusRestores = 0;
};
