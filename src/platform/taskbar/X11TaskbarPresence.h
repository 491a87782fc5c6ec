#pragma once

#include "TaskbarPresence.h"

#include <QObject>

class QWindow;

// Applies the policy to every top-level window of the application, now and when a window is
// shown later, through the EWMH states _NET_WM_STATE_SKIP_TASKBAR and _NET_WM_STATE_SKIP_PAGER.
// Does nothing outside an X11 session.
class X11TaskbarPresence : public QObject, public TaskbarPresence
{
    Q_OBJECT
public:
    X11TaskbarPresence();
    ~X11TaskbarPresence() override;

    void setActivationPolicy(ActivationPolicy policy) override;
    ActivationPolicy activationPolicy() const override { return m_policy; }

    // Whether the window carries the skip-taskbar state, read back from the X server.
    static bool skipsTaskbar(QWindow *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Mapping { unmapped, mapped };
    void apply(QWindow *window, Mapping mapping) const;

    ActivationPolicy m_policy = ActivationPolicy::regular;
};
