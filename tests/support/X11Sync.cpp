#include "X11Sync.h"

#include "platform/x11/X11Connection.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QTest>

#include <xcb/xcb.h>

namespace {

constexpr int deadlineMs = 20000;

// An unmapped window of this process that reports its property changes.
class SentinelWindow
{
public:
    explicit SentinelWindow(xcb_connection_t *connection)
        : m_connection(connection)
        , m_window(xcb_generate_id(connection))
    {
        const uint32_t eventMask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, m_window, X11Connection::rootWindow(), 0, 0, 1, 1, 0,
            XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &eventMask);
    }
    ~SentinelWindow()
    {
        xcb_destroy_window(m_connection, m_window);
        xcb_flush(m_connection);
    }
    SentinelWindow(const SentinelWindow &) = delete;
    SentinelWindow &operator=(const SentinelWindow &) = delete;

    xcb_window_t id() const { return m_window; }

private:
    xcb_connection_t *m_connection;
    xcb_window_t m_window;
};

// Notes whether a PropertyNotify of `property` on `window` has been dispatched.
class PropertyWatch : public QAbstractNativeEventFilter
{
public:
    PropertyWatch(xcb_window_t window, xcb_atom_t property)
        : m_window(window)
        , m_property(property)
    {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~PropertyWatch() override { QCoreApplication::instance()->removeNativeEventFilter(this); }
    PropertyWatch(const PropertyWatch &) = delete;
    PropertyWatch &operator=(const PropertyWatch &) = delete;

    bool seen() const { return m_seen; }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if (type == "xcb_generic_event_t" && (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
            const auto *notify = reinterpret_cast<const xcb_property_notify_event_t *>(event);
            if (notify->window == m_window && notify->atom == m_property)
                m_seen = true;
        }
        return false;
    }

private:
    xcb_window_t m_window;
    xcb_atom_t m_property;
    bool m_seen = false;
};

} // namespace

bool X11Sync::dispatchEarlierEvents()
{
    xcb_connection_t *connection = X11Connection::connection();
    if (!connection)
        return false;
    // The server sends each client its events in order: the notice of this change comes after
    // everything it sent before, and Qt dispatches them in that order.
    const SentinelWindow window(connection);
    const xcb_atom_t property = X11Connection::atom("QUILLVANE_TEST_SYNC");
    const PropertyWatch watch(window.id(), property);
    const char value = 1;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window.id(), property, XCB_ATOM_CARDINAL, 8, 1, &value);
    xcb_flush(connection);
    if (!QTest::qWaitFor([&] { return watch.seen(); }, deadlineMs))
        return false;
    // What the dispatched events queued runs now.
    QCoreApplication::sendPostedEvents();
    return true;
}

bool X11Sync::windowManagerCaughtUp()
{
    xcb_connection_t *connection = X11Connection::connection();
    if (!connection)
        return false;
    const SentinelWindow window(connection);
    const xcb_atom_t extents = X11Connection::atom("_NET_FRAME_EXTENTS");
    const PropertyWatch watch(window.id(), extents);
    xcb_client_message_event_t request {};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = window.id();
    request.type = X11Connection::atom("_NET_REQUEST_FRAME_EXTENTS");
    xcb_send_event(connection, 0, X11Connection::rootWindow(),
        XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
        reinterpret_cast<const char *>(&request));
    xcb_flush(connection);
    return QTest::qWaitFor([&] { return watch.seen(); }, deadlineMs);
}
