#include "X11Sync.h"

#include "platform/x11/X11Connection.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QTest>

#include <xcb/xcb.h>

#include <functional>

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

// Makes `request` on Qt's connection for a fresh window of this process and waits until this
// process has dispatched the change of `property` on that window.
bool waitForPropertyChange(
    const char *property, const std::function<void(xcb_connection_t *, xcb_window_t, xcb_atom_t)> &request)
{
    xcb_connection_t *connection = X11Connection::connection();
    if (!connection)
        return false;
    const SentinelWindow window(connection);
    const xcb_atom_t atom = X11Connection::atom(property);
    const PropertyWatch watch(window.id(), atom);
    request(connection, window.id(), atom);
    xcb_flush(connection);
    return QTest::qWaitFor([&] { return watch.seen(); }, deadlineMs);
}

} // namespace

bool X11Sync::dispatchEarlierEvents()
{
    // The server sends each client its events in order: the notice of this change comes after
    // everything it sent before, and Qt dispatches them in that order.
    const bool dispatched = waitForPropertyChange(
        "QUILLVANE_TEST_SYNC", [](xcb_connection_t *connection, xcb_window_t window, xcb_atom_t property) {
            const char value = 1;
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, property, XCB_ATOM_CARDINAL, 8, 1, &value);
        });
    // What the dispatched events queued runs now.
    if (dispatched)
        QCoreApplication::sendPostedEvents();
    return dispatched;
}

bool X11Sync::windowManagerCaughtUp()
{
    return waitForPropertyChange(
        "_NET_FRAME_EXTENTS", [](xcb_connection_t *connection, xcb_window_t window, xcb_atom_t) {
            xcb_client_message_event_t request {};
            request.response_type = XCB_CLIENT_MESSAGE;
            request.format = 32;
            request.window = window;
            request.type = X11Connection::atom("_NET_REQUEST_FRAME_EXTENTS");
            xcb_send_event(connection, 0, X11Connection::rootWindow(),
                XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                reinterpret_cast<const char *>(&request));
        });
}
