#pragma once

#include <QRect>

#include <memory>
#include <optional>

struct xcb_connection_t;

// Finds a process's icon in the system tray of the X display: a viewable window of that
// process (by _NET_WM_PID) docked inside a window of the client that owns the tray selection.
// Holds its own X
// connection, so it works without a GUI application and can be polled often.
class TrayIconFinder
{
public:
    TrayIconFinder();
    ~TrayIconFinder();
    TrayIconFinder(const TrayIconFinder &) = delete;
    TrayIconFinder &operator=(const TrayIconFinder &) = delete;

    struct Icon
    {
        quint32 window = 0;
        QRect geometry; // in root-window coordinates
    };

    // False when there is no display.
    bool isConnected() const;
    // Whether a tray is running (something owns _NET_SYSTEM_TRAY_S<screen>).
    bool hasTray() const;
    std::optional<Icon> find(qint64 processId) const;

private:
    struct Connection;
    std::unique_ptr<Connection> m_x;
};
