#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include <optional>

// The desktop tools the end-to-end tests drive the session with (xdotool, paplay, espeak-ng).
// xdotool's key and click commands go through XTest, so they reach every application the way a
// real keyboard and mouse do.
namespace DesktopTools {

// Runs `program` to its end; its exit code, or -1 when it could not run or timed out. The
// standard output goes to `output` when given. Its error output is shown, except for probes
// whose failure is an expected answer (`quiet`).
int run(const QString &program, const QStringList &arguments, QString *output = nullptr, int timeoutMs = 30000,
    bool quiet = false);

// The active window and the process that owns it (from _NET_WM_PID).
std::optional<quint32> activeWindow();
std::optional<qint64> activeWindowProcess();
bool activate(quint32 window);

bool pressKeys(const QString &keys);
bool click(const QPoint &point, int button = 1);

// Viewable windows of a process with their geometry in root coordinates.
QList<std::pair<quint32, QRect>> visibleWindows(qint64 processId);

} // namespace DesktopTools
