#include "AboveStateDrop.h"

#include "platform/x11/X11Connection.h"

#include <QCoreApplication>
#include <QWidget>

namespace {

// A window manager that puts "above" back each time is not fought for ever.
constexpr int maxPushes = 3;
// The normal layer of the GNOME window manager hints.
constexpr uint32_t normalLayer = 4;

bool windowManagerSupports(const char *list, const char *name)
{
    return X11Connection::atomListProperty(X11Connection::rootWindow(), X11Connection::atom(list))
        .contains(X11Connection::atom(name));
}

} // namespace

AboveStateDrop::AboveStateDrop(const QWidget *window)
{
    m_connection = X11Connection::connection();
    if (!m_connection || !window || !window->windowHandle())
        return;
    m_window = xcb_window_t(window->winId());
    QCoreApplication::instance()->installNativeEventFilter(this);
    askWindowManagerToCatchUp();
}

AboveStateDrop::~AboveStateDrop()
{
    if (!m_connection)
        return;
    if (QCoreApplication *application = QCoreApplication::instance())
        application->removeNativeEventFilter(this);
    if (m_sentinel != XCB_NONE) {
        xcb_destroy_window(m_connection, m_sentinel);
        xcb_flush(m_connection);
    }
}

void AboveStateDrop::askWindowManagerToCatchUp()
{
    if (!windowManagerSupports("_NET_SUPPORTED", "_NET_REQUEST_FRAME_EXTENTS"))
        return;
    // An unmapped window of our own: the window manager answers the request by setting its
    // frame extents, after it handled every request and message that reached it earlier.
    m_sentinel = xcb_generate_id(m_connection);
    const uint32_t eventMask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_sentinel, X11Connection::rootWindow(), 0, 0, 1, 1, 0,
        XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &eventMask);
    X11Connection::sendToRootWindow(m_sentinel, X11Connection::atom("_NET_REQUEST_FRAME_EXTENTS"), {});
    xcb_flush(m_connection);
}

bool AboveStateDrop::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
        return false;
    const auto *notify = reinterpret_cast<const xcb_property_notify_event_t *>(event);
    if (notify->window == m_sentinel && notify->atom == X11Connection::atom("_NET_FRAME_EXTENTS")) {
        m_caughtUp = true;
        pushDownWhileAbove();
    } else if (m_caughtUp && notify->window == m_window && notify->atom == X11Connection::atom("_NET_WM_STATE")) {
        pushDownWhileAbove();
    }
    return false;
}

void AboveStateDrop::pushDownWhileAbove()
{
    const QList<xcb_atom_t> state = X11Connection::atomListProperty(m_window, X11Connection::atom("_NET_WM_STATE"));
    if (!state.contains(X11Connection::atom("_NET_WM_STATE_ABOVE")) || m_pushes >= maxPushes)
        return;
    ++m_pushes;
    if (windowManagerSupports("_WIN_PROTOCOLS", "_WIN_LAYER"))
        X11Connection::sendToRootWindow(m_window, X11Connection::atom("_WIN_LAYER"), {normalLayer, XCB_CURRENT_TIME});
    // Beneath the window opened meanwhile, which came to the top of the normal layer.
    const uint32_t below = XCB_STACK_MODE_BELOW;
    xcb_configure_window(m_connection, m_window, XCB_CONFIG_WINDOW_STACK_MODE, &below);
    xcb_flush(m_connection);
}
