#include "SettingsPlatform.h"

#include "historywindow/FileSaveLocationDialog.h"
#include "platform/desktopsettings/LinuxDesktopSettings.h"
#include "platform/loginitem/XdgAutostartLoginItem.h"

// Assembles the real desktop pieces: an XDG autostart login item, Linux desktop settings, and a
// factory that builds a new save dialog on each call.
SettingsPlatform SettingsPlatform::desktop()
{
    SettingsPlatform platform;
    platform.loginItem = std::make_shared<XdgAutostartLoginItem>();
    platform.desktopSettings = std::make_shared<LinuxDesktopSettings>();
    platform.saveLocationDialog = [] { return std::make_unique<FileSaveLocationDialog>(); };
    return platform;
}
