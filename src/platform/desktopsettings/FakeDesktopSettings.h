#pragma once

#include "DesktopSettings.h"

#include <QStringList>

// Records "accessibility" and "settings" for each call and answers with the configured results.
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

    bool accessibilityOpens = true;
    bool settingsOpens = true;
    QStringList calls;
};
