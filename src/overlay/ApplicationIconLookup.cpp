/*
 * Finds an icon for a running application. The icon theme is tried first under the lowercased
 * window class; otherwise the window's _NET_WM_ICON property is read over the shared XCB
 * connection and every image in it becomes one size of a QIcon. Without a connection, a window,
 * the atom or a readable property, the result is a null icon.
 */
#include "ApplicationIconLookup.h"

#include "OverlayIcons.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/XcbReply.h"

#include <QImage>
#include <QPixmap>

#include <xcb/xcb.h>

namespace {

// Every size the window publishes, as one icon. The property holds, per image, its width and
// height followed by width × height ARGB pixels.
QIcon windowIcon(xcb_window_t window)
{
    xcb_connection_t *connection = X11Connection::connection();
    const xcb_atom_t property = X11Connection::atom("_NET_WM_ICON");
    if (!connection || window == XCB_NONE || property == XCB_NONE)
        return {};
    // The length is counted in 32-bit words, so this requests up to 1,048,576 words (4 MiB) of
    // property data.
    constexpr uint32_t maximumWords = 1 << 20;
    XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, XCB_ATOM_CARDINAL, 0, maximumWords), nullptr));
    // Anything not stored in 32-bit items cannot be read as width, height and ARGB words.
    if (!reply || reply->format != 32)
        return {};
    const auto *words = static_cast<const uint32_t *>(xcb_get_property_value(reply.get()));
    // The value length is in bytes here, so dividing by 4 gives the number of words.
    const qsizetype count = xcb_get_property_value_length(reply.get()) / 4;
    QIcon icon;
    qsizetype offset = 0;
    while (offset + 2 <= count) {
        const qsizetype width = words[offset];
        const qsizetype height = words[offset + 1];
        offset += 2;
        // Stops at the first entry that is empty, larger than 1024 on a side, or longer than the
        // remaining data; images read before it are kept. A 16 × 16 entry uses 2 + 256 words.
        if (width <= 0 || height <= 0 || width > 1024 || height > 1024 || offset + width * height > count)
            break;
        QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_ARGB32);
        // Copies row by row through scanLine, since each stored word already is a pixel in ARGB32
        // layout.
        for (qsizetype row = 0; row < height; ++row) {
            auto *line = reinterpret_cast<uint32_t *>(image.scanLine(static_cast<int>(row)));
            for (qsizetype column = 0; column < width; ++column)
                line[column] = words[offset + row * width + column];
        }
        icon.addPixmap(QPixmap::fromImage(image));
        offset += width * height;
    }
    return icon;
}

} // namespace

QIcon applicationIcon(const RunningApplication &application)
{
    if (!application.windowClass.isEmpty()) {
        // An empty window class goes straight to the window's own icon.
        const QIcon themed = OverlayIcons::themed(application.windowClass.toLower());
        if (!themed.isNull())
            return themed;
    }
    return windowIcon(application.windowId);
}
