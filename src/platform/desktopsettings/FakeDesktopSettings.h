#pragma once

#include "DesktopSettings.h"

#include <QStringList>

// Records "accessibility", "settings" and "soundInput" for each call and answers with the configured results.
class FakeDesktopSettings : public DesktopSettings
{
public:
    bool openAccessibilitySettings() override
    {
        calls << QStringLiteral("accessibility");
        return accessibilityOpens;
    }
    bool openSettings() override
    {
        calls << QStringLiteral("settings");
        return settingsOpens;
    }
    bool openSoundInputSettings() override
    {
        calls << QStringLiteral("soundInput");
        return soundInputOpens;
    }

    bool accessibilityOpens = true;
    bool settingsOpens = true;
    bool soundInputOpens = true;
    QStringList calls;
};
