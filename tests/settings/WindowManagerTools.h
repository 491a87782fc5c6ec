#pragma once

#include "SettingsFixture.h"

#include "app/windows/WindowRouter.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/XcbReply.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QWidget>

#include <memory>

// What the window manager makes of the application's windows, read from the X server.
namespace WindowManagerTools {

// The root's children from bottom to top: the X server's own stacking order. (jwm lists
// _NET_CLIENT_LIST_STACKING layer by layer but each layer from its top down.)
inline QList<xcb_window_t> rootStacking()
{
    xcb_connection_t *connection = X11Connection::connection();
    const XcbReply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, X11Connection::rootWindow()), nullptr));
    if (!tree)
        return {};
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    return QList<xcb_window_t>(children, children + xcb_query_tree_children_length(tree.get()));
}

// Where the window manager's frame around `window` lies in the root's stacking order; -1 while
// the window is not framed yet.
inline qsizetype stackingIndex(const QWidget *window)
{
    xcb_connection_t *connection = X11Connection::connection();
    xcb_window_t current = xcb_window_t(window->winId());
    for (int depth = 0; depth < 8; ++depth) {
        const XcbReply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(connection, xcb_query_tree(connection, current), nullptr));
        if (!tree)
            return -1;
        if (tree->parent == X11Connection::rootWindow())
            return depth == 0 ? -1 : rootStacking().indexOf(current);
        current = tree->parent;
    }
    return -1;
}

// Whether the window manager shows `upper` in front of `lower`.
inline bool stackedAbove(const QWidget *upper, const QWidget *lower)
{
    return stackingIndex(upper) > stackingIndex(lower) && stackingIndex(lower) >= 0;
}

inline QString stackingText(const QWidget *upper, const QWidget *lower)
{
    return QStringLiteral("%1 at %2, %3 at %4")
        .arg(upper->windowTitle())
        .arg(stackingIndex(upper))
        .arg(lower->windowTitle())
        .arg(stackingIndex(lower));
}

// The _NET_WM_STATE atoms of `window`.
inline QList<xcb_atom_t> windowState(const QWidget *window)
{
    return X11Connection::atomListProperty(xcb_window_t(window->winId()), X11Connection::atom("_NET_WM_STATE"));
}

inline QMessageBox *shownBox(const QString &title)
{
    for (QWidget *widget : QApplication::allWidgets()) {
        auto *box = qobject_cast<QMessageBox *>(widget);
        if (box && box->windowTitle() == title && box->isVisible())
            return box;
    }
    return nullptr;
}

// Opens the settings window on `tab` through `router`, as the tray does.
inline QWidget *openSettingsWindow(WindowRouter &router, SettingsFixture &f, SettingsTab tab)
{
    router.registerFactory(QString::fromLatin1(WindowRouter::settingsId), [&f, tab] { return f.view(tab).release(); });
    return router.openWindow(QString::fromLatin1(WindowRouter::settingsId));
}

// The client window's size as the X server has it.
inline QSize serverSize(const QWidget *window)
{
    xcb_connection_t *connection = X11Connection::connection();
    const XcbReply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, xcb_window_t(window->winId())), nullptr));
    return geometry ? QSize(geometry->width, geometry->height) : QSize();
}

// Asks the window manager, as a pager or a title-bar button would (the user's own request), to
// add the states named `first` and `second` (the atoms' names) to `window`.
inline void requestState(const QWidget *window, const char *first, const char *second = nullptr)
{
    constexpr uint32_t add = 1;
    constexpr uint32_t fromPager = 2;
    X11Connection::sendToRootWindow(xcb_window_t(window->winId()), X11Connection::atom("_NET_WM_STATE"),
        {add, X11Connection::atom(first), second ? X11Connection::atom(second) : XCB_ATOM_NONE, fromPager});
    xcb_flush(X11Connection::connection());
}

} // namespace WindowManagerTools

// Stands in for the browser: maps a window of its own for every address it is handed.
class BrowserStandIn : public QObject
{
    Q_OBJECT
public:
    BrowserStandIn()
    {
        for (const char *scheme : {"http", "https", "mailto"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
    }
    ~BrowserStandIn() override
    {
        for (const char *scheme : {"http", "https", "mailto"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    Q_INVOKABLE void open(const QUrl &url)
    {
        window = std::make_unique<QWidget>();
        window->setWindowTitle(url.toString());
        window->resize(420, 320);
        window->show();
    }

    std::unique_ptr<QWidget> window;
};
