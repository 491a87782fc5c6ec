#pragma once

// Opens the desktop's settings for the user.
class DesktopSettings
{
public:
    virtual ~DesktopSettings() = default;

    // Opens the accessibility page of the desktop's settings; false when no settings tool for
    // it could be started.
    virtual bool openAccessibilitySettings() = 0;
    // Opens the desktop's settings without choosing a page; false when none could be started.
    virtual bool openSettings() = 0;
    // Opens the sound settings at their input (microphone) section; false when no tool for it
    // could be started.
    virtual bool openSoundInputSettings() = 0;
};
