#pragma once

#include <functional>
#include <memory>

class DesktopSettings;
class LoginItem;
class SaveLocationDialog;

// What the settings window needs of the desktop beyond the application state: the login item,
// the desktop's settings tool and the save dialog of the history export.
struct SettingsPlatform
{
    std::shared_ptr<LoginItem> loginItem;
    std::shared_ptr<DesktopSettings> desktopSettings;
    std::function<std::unique_ptr<SaveLocationDialog>()> saveLocationDialog;

    // The real desktop: XDG autostart, the desktop's settings tools, the desktop's save dialog.
    static SettingsPlatform desktop();
};
