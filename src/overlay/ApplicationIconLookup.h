#pragma once

#include "platform/windowsystem/RunningApplication.h"

#include <QIcon>

// The icon of a running application: the icon theme's entry for its window class, else the
// icon its window publishes (_NET_WM_ICON). Null when neither exists or outside X11.
QIcon applicationIcon(const RunningApplication &application);
