/*
 * Keeps the skip-taskbar and skip-pager states of the application's top-level X11 windows in line
 * with the policy. setActivationPolicy stores the policy and applies it to each existing window.
 * The event filter on the application catches each later top-level Show and applies the policy
 * both before and after Qt maps the window. apply writes the property directly while a window is
 * unmapped, and asks the window manager once it is mapped.
 */
#include "X11TaskbarPresence.h"

#include "platform/x11/X11Connection.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QWindow>

#include <xcb/xcb.h>

namespace {

// The action values of an EWMH _NET_WM_STATE client message: 0 removes the named states, 1 adds
// them.
constexpr uint32_t netWmStateRemove = 0;
constexpr uint32_t netWmStateAdd = 1;

} // namespace

X11TaskbarPresence::X11TaskbarPresence()
{
    if (qGuiApp)
        qGuiApp->installEventFilter(this);
}

X11TaskbarPresence::~X11TaskbarPresence()
{
    if (qGuiApp)
        qGuiApp->removeEventFilter(this);
}

void X11TaskbarPresence::setActivationPolicy(ActivationPolicy policy)
{
    m_policy = policy;
    // A visible window is taken as mapped, so its state goes through the window manager; a hidden
    // one has the property written.
    for (QWindow *window : QGuiApplication::topLevelWindows())
        apply(window, window->isVisible() ? Mapping::mapped : Mapping::unmapped);
}

bool X11TaskbarPresence::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show) {
        if (auto *window = qobject_cast<QWindow *>(watched); window && window->isTopLevel()) {
            // Qt maps the window after this event: the property is read when the window manager
            // takes the window, and the request that follows covers a manager that was quicker.
            apply(window, Mapping::unmapped);
            QMetaObject::invokeMethod(
                this,
                [this, guard = QPointer<QWindow>(window)] {
                    if (guard)
                        apply(guard, Mapping::mapped);
                },
                Qt::QueuedConnection);
        }
    }
    return QObject::eventFilter(watched, event);
}

void X11TaskbarPresence::apply(QWindow *window, Mapping mapping) const
{
    xcb_connection_t *connection = X11Connection::connection();
    // Without an X11 connection or a native window there is nothing to set; a window that gets its
    // handle later is handled by the event filter when it is shown.
    if (!connection || !window->handle())
        return;
    const xcb_window_t id = static_cast<xcb_window_t>(window->winId());
    const xcb_atom_t state = X11Connection::atom("_NET_WM_STATE");
    const xcb_atom_t skipTaskbar = X11Connection::atom("_NET_WM_STATE_SKIP_TASKBAR");
    const xcb_atom_t skipPager = X11Connection::atom("_NET_WM_STATE_SKIP_PAGER");
    const bool skip = m_policy == ActivationPolicy::accessory;

    // For accessory the message adds both skip states, otherwise it removes them; the trailing 1
    // is the EWMH source indication for a normal application.
    if (mapping == Mapping::mapped) {
        // A mapped window's state belongs to the window manager: ask it.
        X11Connection::sendToRootWindow(
            id, state, {skip ? netWmStateAdd : netWmStateRemove, skipTaskbar, skipPager, 1});
    } else {
        // The whole list is rewritten so the window's other states are kept, and the two skip
        // atoms appear at most once, only for accessory.
        QList<xcb_atom_t> atoms = X11Connection::atomListProperty(id, state);
        atoms.removeAll(skipTaskbar);
        atoms.removeAll(skipPager);
        if (skip)
            atoms << skipTaskbar << skipPager;
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32,
            static_cast<uint32_t>(atoms.size()), atoms.constData());
    }
    // Sends the buffered requests now, since nothing else here forces them out.
    xcb_flush(connection);
}

// Reads the state list back from the server; false without an X11 connection or a native window.
bool X11TaskbarPresence::skipsTaskbar(QWindow *window)
{
    if (!X11Connection::connection() || !window->handle())
        return false;
    return X11Connection::atomListProperty(
        static_cast<xcb_window_t>(window->winId()), X11Connection::atom("_NET_WM_STATE"))
        .contains(X11Connection::atom("_NET_WM_STATE_SKIP_TASKBAR"));
}
