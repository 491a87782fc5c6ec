#pragma once

#include "DesktopSettings.h"

#include <QList>
#include <QString>
#include <QStringList>

// Starts the settings tool of the running desktop (XDG_CURRENT_DESKTOP): GNOME, KDE Plasma, Xfce,
// MATE or Cinnamon. On another desktop every known tool is tried in turn.
class LinuxDesktopSettings : public DesktopSettings
{
public:
    bool openAccessibilitySettings() override;
    bool openSettings() override;
    bool openSoundInputSettings() override;

    // The commands tried, in order, for `desktops` (XDG_CURRENT_DESKTOP's entries).
    static QList<QStringList> accessibilityCommands(const QStringList &desktops);
    static QList<QStringList> settingsCommands(const QStringList &desktops);
    // The desktop's sound settings, then the PulseAudio volume control's input page.
    static QList<QStringList> soundInputCommands(const QStringList &desktops);

private:
    static bool startFirst(const QList<QStringList> &commands);
};
