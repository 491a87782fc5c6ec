#pragma once

#include <QAbstractNativeEventFilter>

#include <xcb/xcb.h>

class QWidget;

// Makes a window's drop of the window manager's "above" state hold. Some window managers ignore
// the EWMH request or undo it (IceWM keeps "above" on a window that was mapped with it). Once the
// window manager has handled everything sent before, a window that is still above is moved to
// the normal layer through the older GNOME layer hint where the window manager has it, and
// lowered beneath the other windows of its layer; the same happens when the window manager puts
// "above" back later. Does nothing outside X11. The drop holds as long as the object lives.
class AboveStateDrop : public QAbstractNativeEventFilter
{
public:
    explicit AboveStateDrop(const QWidget *window);
    ~AboveStateDrop() override;
    AboveStateDrop(const AboveStateDrop &) = delete;
    AboveStateDrop &operator=(const AboveStateDrop &) = delete;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    // Asks the window manager for something it answers only after it handled what came before.
    void askWindowManagerToCatchUp();
    void pushDownWhileAbove();

    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_window = XCB_NONE;
    xcb_window_t m_sentinel = XCB_NONE;
    bool m_caughtUp = false;
    int m_pushes = 0;
};
