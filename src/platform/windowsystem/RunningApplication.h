#pragma once

#include <QString>

// A running application as the window system shows it: the top-level window that was active,
// and the client behind it.
struct RunningApplication
{
    quint32 windowId = 0;
    qint64 processId = 0;
    QString windowClass; // the class part of WM_CLASS
    QString name; // the application's name, as the user knows it; never a window title
    QString instanceName = {}; // the instance part of WM_CLASS: some applications name their kind only there

    // Two handles name the same application when they name the same window of the same process.
    friend bool operator==(const RunningApplication &a, const RunningApplication &b)
    {
        return a.windowId == b.windowId && a.processId == b.processId;
    }
};
