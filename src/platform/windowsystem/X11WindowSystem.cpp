#include "X11WindowSystem.h"

#include "platform/x11/X11Connection.h"
#include "platform/x11/XcbReply.h"

#include <QCoreApplication>

#include <utility>

namespace {

// Source indication of a _NET_ACTIVE_WINDOW request: 2 = a pager or other tool acting for the
// user, which window managers honour without focus-stealing prevention.
constexpr uint32_t sourceIndicationTool = 2;

bool windowExists(xcb_connection_t *connection, xcb_window_t window)
{
    XcbReply<xcb_get_window_attributes_reply_t> reply(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr));
    return reply != nullptr;
}

// WM_CLASS holds two NUL-terminated strings: the instance name, then the class name.
struct WindowClass
{
    QString instance;
    QString className;
};

WindowClass windowClassOf(const QByteArray &wmClass)
{
    const QList<QByteArray> parts = wmClass.split('\0');
    WindowClass result;
    if (!parts.isEmpty())
        result.instance = QString::fromLocal8Bit(parts.at(0));
    result.className
        = parts.size() >= 2 && !parts.at(1).isEmpty() ? QString::fromLocal8Bit(parts.at(1)) : result.instance;
    return result;
}

QList<xcb_window_t> windowListProperty(xcb_window_t window, xcb_atom_t property)
{
    xcb_connection_t *connection = X11Connection::connection();
    if (!connection || property == XCB_NONE)
        return {};
    XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, XCB_ATOM_WINDOW, 0, 4096), nullptr));
    if (!reply || reply->format != 32)
        return {};
    const auto *windows = static_cast<const xcb_window_t *>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    return QList<xcb_window_t>(windows, windows + count);
}

// The window that _NET_ACTIVE_WINDOW names while a window manager runs, XCB_NONE when it names
// no window; nothing when no running window manager publishes the active window.
std::optional<xcb_window_t> publishedActiveWindow()
{
    if (!X11WindowSystem::windowManagerRuns())
        return std::nullopt;
    const auto active = X11Connection::cardinalProperty(
        X11Connection::rootWindow(), X11Connection::atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW);
    if (!active)
        return std::nullopt;
    return static_cast<xcb_window_t>(*active);
}

xcb_window_t parentOf(xcb_connection_t *connection, xcb_window_t window)
{
    XcbReply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr));
    return tree ? tree->parent : XCB_NONE;
}

// The client window with the keyboard focus: the focus window, or the top-level window under the
// pointer while the focus follows the pointer, and up from there to the first window with a
// WM_CLASS (a toolkit may focus a child window of its own).
xcb_window_t focusedClientWindow()
{
    xcb_connection_t *connection = X11Connection::connection();
    const xcb_window_t root = X11Connection::rootWindow();
    if (!connection)
        return XCB_NONE;
    XcbReply<xcb_get_input_focus_reply_t> focus(
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    if (!focus || focus->focus == XCB_NONE)
        return XCB_NONE;
    xcb_window_t window = focus->focus;
    if (window == XCB_INPUT_FOCUS_POINTER_ROOT || window == root) {
        XcbReply<xcb_query_pointer_reply_t> pointer(
            xcb_query_pointer_reply(connection, xcb_query_pointer(connection, root), nullptr));
        window = pointer ? pointer->child : XCB_NONE;
    }
    while (window != XCB_NONE && window != root) {
        if (!X11Connection::byteProperty(window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING).isEmpty())
            return window;
        window = parentOf(connection, window);
    }
    return XCB_NONE;
}

// The active window: the one the window manager publishes, or, where none runs or it names no
// window that exists, the focused client window.
xcb_window_t activeWindow()
{
    const std::optional<xcb_window_t> published = publishedActiveWindow();
    xcb_connection_t *connection = X11Connection::connection();
    if (published && *published != XCB_NONE && connection && windowExists(connection, *published))
        return *published;
    return focusedClientWindow();
}

} // namespace

X11WindowSystem::X11WindowSystem()
{
    // An insertion still running when the application quits never resumes: the focus goes back
    // here.
    if (QCoreApplication *application = QCoreApplication::instance())
        QObject::connect(application, &QCoreApplication::aboutToQuit, &m_quitContext, [this] { restoreFocusMode(); });
}

std::optional<RunningApplication> X11WindowSystem::applicationOfWindow(xcb_window_t window)
{
    xcb_connection_t *connection = X11Connection::connection();
    if (!connection || window == XCB_NONE || !windowExists(connection, window))
        return std::nullopt;
    RunningApplication application;
    application.windowId = window;
    application.processId
        = X11Connection::cardinalProperty(window, X11Connection::atom("_NET_WM_PID"), XCB_ATOM_CARDINAL).value_or(0);
    const WindowClass windowClass
        = windowClassOf(X11Connection::byteProperty(window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING));
    application.windowClass = windowClass.className;
    application.instanceName = windowClass.instance;
    // The class names the application; the window's title would name a document or a mail.
    application.name = application.windowClass;
    return application;
}

std::optional<RunningApplication> X11WindowSystem::activeApplication() const
{
    const xcb_window_t active = activeWindow();
    if (active == XCB_NONE)
        return std::nullopt;
    return applicationOfWindow(active);
}

std::optional<QRect> X11WindowSystem::activeWindowGeometry() const
{
    xcb_connection_t *connection = X11Connection::connection();
    const xcb_window_t window = activeWindow();
    if (!connection || window == XCB_NONE)
        return std::nullopt;
    XcbReply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
    XcbReply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, window, X11Connection::rootWindow(), 0, 0), nullptr));
    if (!geometry || !origin)
        return std::nullopt;
    return QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
}

std::optional<RunningApplication> X11WindowSystem::frontmostApplication() const
{
    if (auto active = activeApplication())
        return active;
    if (!windowManagerRuns())
        return std::nullopt;
    // Bottom to top: the last window that still exists is in front.
    const QList<xcb_window_t> stacking
        = windowListProperty(X11Connection::rootWindow(), X11Connection::atom("_NET_CLIENT_LIST_STACKING"));
    for (auto it = stacking.crbegin(); it != stacking.crend(); ++it) {
        if (auto application = applicationOfWindow(*it))
            return application;
    }
    return std::nullopt;
}

bool X11WindowSystem::activate(const RunningApplication &application)
{
    xcb_connection_t *connection = X11Connection::connection();
    if (!connection || application.windowId == XCB_NONE || !windowExists(connection, application.windowId))
        return false;
    if (!windowManagerRuns()) {
        // No window manager to ask: give the window the focus directly. Where the focus follows the
        // pointer, lies on the root window (which hands keys to the window under the pointer just
        // the same) or nowhere, it goes back as found after the insertion; the window stays where
        // it is in the stack (raised, it could come to lie under the pointer and keep the focus).
        XcbReply<xcb_get_input_focus_reply_t> found(
            xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
        const bool followsPointer = found
            && (found->focus == XCB_INPUT_FOCUS_POINTER_ROOT || found->focus == XCB_NONE
                || found->focus == X11Connection::rootWindow());
        uint8_t revertTo = XCB_INPUT_FOCUS_PARENT;
        if (followsPointer) {
            m_replacedFocus = ReplacedFocus {found->focus, found->revert_to, application.windowId};
            // Should the window close meanwhile, the focus reverts to the same kind of place.
            revertTo = found->focus == XCB_NONE                ? XCB_INPUT_FOCUS_NONE
                : found->focus == XCB_INPUT_FOCUS_POINTER_ROOT ? XCB_INPUT_FOCUS_POINTER_ROOT
                                                               : XCB_INPUT_FOCUS_PARENT;
        } else {
            const uint32_t stackMode = XCB_STACK_MODE_ABOVE;
            xcb_configure_window(connection, application.windowId, XCB_CONFIG_WINDOW_STACK_MODE, &stackMode);
        }
        xcb_set_input_focus(connection, revertTo, application.windowId, XCB_CURRENT_TIME);
        xcb_flush(connection);
        return true;
    }
    X11Connection::sendToRootWindow(application.windowId, X11Connection::atom("_NET_ACTIVE_WINDOW"),
        {sourceIndicationTool, XCB_CURRENT_TIME, XCB_NONE});
    xcb_flush(connection);
    return true;
}

void X11WindowSystem::restoreFocusMode()
{
    const std::optional<ReplacedFocus> replaced = std::exchange(m_replacedFocus, std::nullopt);
    xcb_connection_t *connection = X11Connection::connection();
    if (!replaced || !connection)
        return;
    // Only while the focus is still where the activation put it (the application may have passed
    // it on to a window of its own), or where it reverted when that window closed: whoever moved
    // it elsewhere since meant to.
    XcbReply<xcb_get_input_focus_reply_t> current(
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    if (!current)
        return;
    const xcb_window_t root = X11Connection::rootWindow();
    const auto isRevertPlace = [root](xcb_window_t window) {
        return window == XCB_NONE || window == XCB_INPUT_FOCUS_POINTER_ROOT || window == root;
    };
    xcb_window_t window = current->focus;
    while (window != replaced->focusedWindow && !isRevertPlace(window))
        window = parentOf(connection, window);
    const bool reverted = isRevertPlace(current->focus) && !windowExists(connection, replaced->focusedWindow);
    if (window != replaced->focusedWindow && !reverted)
        return;
    xcb_set_input_focus(connection, replaced->revertTo, replaced->focus, XCB_CURRENT_TIME);
    xcb_flush(connection);
}

bool X11WindowSystem::windowManagerRuns()
{
    const xcb_atom_t check = X11Connection::atom("_NET_SUPPORTING_WM_CHECK");
    const auto checkWindow = X11Connection::cardinalProperty(X11Connection::rootWindow(), check, XCB_ATOM_WINDOW);
    if (!checkWindow || *checkWindow == XCB_NONE)
        return false;
    // A window that is gone has no properties, so this also finds a check window that no longer exists.
    return X11Connection::cardinalProperty(*checkWindow, check, XCB_ATOM_WINDOW) == checkWindow;
}

qint64 X11WindowSystem::ownProcessId() const
{
    return QCoreApplication::applicationPid();
}
